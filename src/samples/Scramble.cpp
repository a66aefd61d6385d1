// SPDX-License-Identifier: GPL-3.0-or-later
#include "Scramble.h"

#include "Failure.h"
#include "Windows1252.h"

#include <QByteArray>

namespace tessaline {
namespace {

// `shift` maps a text code and a key code to the result code; both walks are otherwise the same.
template <typename Shift>
QString shiftCodes(QStringView text, QStringView key, const YieldToEvents& yield, Shift shift) {
    // Length is counted after encoding, and the limit is checked before the empty case, so an
    // over-long text throws without any yield.
    const QByteArray codes = EncodeWindows1252(text);
    if (codes.size() > kMaxScrambleLength)
        throw Failure(QStringLiteral("Overflow"));
    // An empty text returns before the key is encoded, so an empty key fails only for non-empty
    // text.
    if (codes.isEmpty())
        return {};
    const QByteArray keyCodes = EncodeWindows1252(key);
    if (keyCodes.isEmpty())
        throw Failure(QStringLiteral("Invalid procedure call or argument"));

    // Uninitialized storage is fine because the loop writes every byte.
    QByteArray result(codes.size(), Qt::Uninitialized);
    qsizetype keyPos = 0;
    for (qsizetype i = 0; i < codes.size(); ++i) {
        if (yield)
            yield();
        const int c = static_cast<unsigned char>(codes[i]);
        const int k = static_cast<unsigned char>(keyCodes[keyPos]);
        // The key wraps: a 3-code key against 5 text codes uses key indices 0, 1, 2, 0, 1.
        if (++keyPos == keyCodes.size())
            keyPos = 0;
        result[i] = static_cast<char>(shift(c, k));
    }
    return DecodeWindows1252(result);
}

} // namespace

QString ScrambleText(QStringView text, QStringView key, const YieldToEvents& yield) {
    // Example: 200 + 100 = 300, which gives 45. With both codes in 1..255, the result stays in
    // 1..255 (255 + 255 gives 255).
    return shiftCodes(text, key, yield, [](int c, int k) {
        const int v = c + k;
        return v > 255 ? v - 255 : v;
    });
}

QString UnscrambleText(QStringView text, QStringView key, const YieldToEvents& yield) {
    // Example: 45 − 100 = −55, which gives 200, undoing the scramble example.
    return shiftCodes(text, key, yield, [](int c, int k) {
        const int v = c - k;
        return v < 1 ? v + 255 : v;
    });
}

} // namespace tessaline
