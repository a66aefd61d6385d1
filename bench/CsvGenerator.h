// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

namespace tessaline::bench {

// Deterministic CSV rows for the benchmarks: ASCII only, LF line ends, no quotes and no commas
// inside fields, so that every converter reads the same records. The same seed and column count
// give the same bytes on every platform (own random source, no std:: distributions).
//
// With `quoteOneIn` N > 0, about one field in N is quoted the RFC 4180 way, as a spreadsheet
// exports it; some of those hold a comma, a doubled quote or a CR LF. Without, the rows are as
// before, byte for byte.
class CsvGenerator {
public:
    // `columns` from 1 to 12; the first columns are an id, a name and an amount.
    CsvGenerator(int columns, std::uint64_t seed, int quoteOneIn = 0);

    void appendHeader(std::string& out) const;
    void appendRow(std::string& out);

    // The header and then rows until `out` holds at least `bytes` bytes.
    void appendFile(std::string& out, std::size_t bytes);

private:
    std::uint64_t next();
    std::uint64_t below(std::uint64_t bound) { return next() % bound; }
    void appendField(std::string& out, int column);

    void appendQuotedField(std::string& out, int column);

    int m_columns;
    int m_quoteOneIn;
    std::uint64_t m_state;
    std::uint64_t m_row = 0;
};

} // namespace tessaline::bench
