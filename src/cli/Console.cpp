// SPDX-License-Identifier: GPL-3.0-or-later
#include "Console.h"

#include <cerrno>

namespace tessaline {

int Print(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    // errno is cleared first so that a write or flush failing without setting an error number is
    // reported as EIO, not as a value left over from an earlier call.
    errno = 0;
    const bool written =
        std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream) == std::size_t(bytes.size()) &&
        std::fflush(stream) == 0;
    return written ? 0 : (errno != 0 ? errno : EIO);
}

} // namespace tessaline
