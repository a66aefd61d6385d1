// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <cstdio>

namespace tessaline::test {

// What a run of tessaline-convert gave: its status (for a program ended by a signal, 128 + the
// signal, as a shell reports it) and what it wrote to standard output and standard error.
struct CommandResult {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// Everything written so far to `file`, a std::tmpfile() that stood in for a stream.
inline QByteArray ReadBack(std::FILE* file) {
    QByteArray bytes;
    std::rewind(file);
    char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        bytes.append(buffer, qsizetype(n));
    return bytes;
}

} // namespace tessaline::test
