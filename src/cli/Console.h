// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cstdio>

namespace tessaline {

// Writes `text` to `stream` as UTF-8 and flushes it. Returns 0 when the text was written whole, or
// the error number of the write that failed.
int Print(std::FILE* stream, const QString& text);

} // namespace tessaline
