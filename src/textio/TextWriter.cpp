// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextWriter.h"

namespace tessaline {

// FF FE is the little-endian UTF-16 mark and EF BB BF the UTF-8 mark. Ansi leaves the switch and
// gets the empty view.
QByteArrayView OutputByteOrderMark(TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Utf16:
        return QByteArrayView("\xFF\xFE", 2);
    case TextEncoding::Utf8:
        return QByteArrayView("\xEF\xBB\xBF", 3);
    case TextEncoding::Ansi:
        break;
    }
    return {};
}

} // namespace tessaline
