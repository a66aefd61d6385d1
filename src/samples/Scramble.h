// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

#include <functional>

namespace tessaline {

// The key under which the sample list is stored; recording and loading must use the same one.
inline constexpr QStringView kSampleListKey = u"marigold";

// Called before each character, so that a long text does not freeze the window. The core knows
// no event loop: the window passes one that lets pending events run, tests pass their own or none.
using YieldToEvents = std::function<void()>;

// The longest text the scrambling routines take. Longer texts throw Failure("Overflow") before
// any character is touched or any yield made.
inline constexpr qsizetype kMaxScrambleLength = 32767;

// A light disguise for the stored sample list (not encryption). Both routines work on character
// codes of the 8-bit code page (Windows1252.h): a character the page lacks counts as "?", as
// anywhere else text crosses into 8-bit. Each text character is paired with the next key
// character, the key starting over when it runs out.
//
// ScrambleText: code plus key code, less 255 when past 255.
// UnscrambleText: code minus key code, plus 255 when below 1.
// For every text whose codes lie in 1 to 255, UnscrambleText(ScrambleText(t, k), k) == t, and both
// return as many characters as the code page counts in the input.
//
// Throw Failure with "Overflow" for a text longer than kMaxScrambleLength and with "Invalid
// procedure call or argument" for a non-empty text with an empty key.
QString ScrambleText(QStringView text, QStringView key, const YieldToEvents& yield = {});
QString UnscrambleText(QStringView text, QStringView key, const YieldToEvents& yield = {});

} // namespace tessaline
