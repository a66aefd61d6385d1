// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TextDecoder.h"

#include <QByteArrayView>

namespace tessaline {

// The encoding of a layout output follows its input: UTF-16 or UTF-32 in gives UTF-16LE out with
// the mark FF FE, UTF-8 with its mark gives UTF-8 with its mark, and everything else the 8-bit
// code page without a mark (a character that the page lacks is written as "?").

// The mark that starts a new output file of `encoding` (empty for the 8-bit code page).
QByteArrayView OutputByteOrderMark(TextEncoding encoding);

} // namespace tessaline
