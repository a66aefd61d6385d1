// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <ostream>

// Failed comparisons of texts and lists of texts show the texts, not their bytes. gtest finds
// this by argument-dependent lookup, so it lives in QString's namespace.
static inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
