// SPDX-License-Identifier: GPL-3.0-or-later
#include "CsvGenerator.h"

#include <array>
#include <charconv>
#include <stdexcept>
#include <string_view>

namespace tessaline::bench {
namespace {

// Header keys in column order: appendHeader writes kKeys[0..m_columns-1], and the table's twelve
// entries set the constructor's upper bound on columns.
constexpr std::array<std::string_view, 12> kKeys = {"id",    "name",     "amount", "city",
                                                    "date",  "quantity", "email",  "status",
                                                    "ratio", "country",  "code",   "note"};

// Value pools for pick; every entry is plain ASCII letters with no comma or quote, so an unquoted
// field built from them never needs escaping.
constexpr std::string_view kNames[] = {"Alice", "Bruno", "Chiara", "Dmitri", "Eve",   "Farida", "Goran",
                                       "Hana",  "Ivo",   "Jana",   "Kofi",   "Lucia", "Mateo",  "Nadia",
                                       "Oskar", "Petra", "Quinn",  "Rosa",   "Sven",  "Tomasz"};
constexpr std::string_view kCities[] = {"Lisbon", "Oslo",  "Tallinn", "Porto",  "Ghent",
                                        "Brno",   "Turku", "Bergen",  "Aarhus", "Graz"};
constexpr std::string_view kStatus[] = {"open", "closed", "pending", "shipped"};
constexpr std::string_view kCountries[] = {"PT", "NO", "EE", "BE", "CZ", "FI", "DK", "AT"};
constexpr std::string_view kWords[] = {"alpha", "bravo",  "delta", "echo",   "kilo", "lima",
                                       "oscar", "sierra", "tango", "victor", "xray", "zulu"};

// Writes value in decimal, first padding with zeros up to minDigits; for example, value 7 with
// minDigits 2 gives "07", and 1234 with minDigits 2 gives "1234" unchanged.
void appendNumber(std::string& out, std::uint64_t value, int minDigits = 1) {
    // 24 chars hold the largest 64-bit value, which has 20 digits, so to_chars cannot run out of
    // room here.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    for (auto n = end - digits; n < minDigits; ++n)
        out.push_back('0');
    out.append(digits, end);
}

// Reduces the draw modulo the table's length N; for example, a draw of 25 on the 20 names gives
// index 5, "Farida".
template <std::size_t N> std::string_view pick(const std::string_view (&table)[N], std::uint64_t draw) {
    return table[draw % N];
}

} // namespace

// m_state starts as the seed itself, so two generators with the same seed and column count make
// the same calls to next() and the same bytes.
CsvGenerator::CsvGenerator(int columns, std::uint64_t seed, int quoteOneIn)
    : m_columns(columns), m_quoteOneIn(quoteOneIn), m_state(seed) {
    if (columns < 1 || columns > int(kKeys.size()))
        throw std::invalid_argument("columns must be from 1 to 12");
    if (quoteOneIn < 0)
        throw std::invalid_argument("quoteOneIn must not be negative");
}

// splitmix64: small, fast and the same everywhere.
std::uint64_t CsvGenerator::next() {
    // Each call adds a fixed step to the state and mixes the sum; m_state is all that carries
    // over, so the order of draws decides every later value.
    std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

void CsvGenerator::appendHeader(std::string& out) const {
    for (int c = 0; c < m_columns; ++c) {
        if (c > 0)
            out.push_back(',');
        out.append(kKeys[std::size_t(c)]);
    }
    out.push_back('\n');
}

void CsvGenerator::appendRow(std::string& out) {
    // The row counter rises before any field is written, so the first row's id is 1.
    ++m_row;
    for (int c = 0; c < m_columns; ++c) {
        if (c > 0)
            out.push_back(',');
        // The quoting draw happens only when m_quoteOneIn > 0, so with 0 no extra next() calls
        // occur and the unquoted byte stream is unchanged; with 4, below(4) is 0 about one time in
        // four.
        if (m_quoteOneIn > 0 && below(std::uint64_t(m_quoteOneIn)) == 0)
            appendQuotedField(out, c);
        else
            appendField(out, c);
    }
    out.push_back('\n');
}

void CsvGenerator::appendField(std::string& out, int column) {
    switch (column) {
    case 0:
        appendNumber(out, m_row);
        break;
    case 1:
        out.append(pick(kNames, next()));
        break;
    case 2:
        // Amount from 0.00 to 99999.99; cents are padded, so 1234 and 5 give "1234.05".
        appendNumber(out, below(100000));
        out.push_back('.');
        appendNumber(out, below(100), 2);
        break;
    case 3:
        out.append(pick(kCities, next()));
        break;
    case 4:
        // Year 2000 to 2024, month 01 to 12, day 01 to 28, so every date exists in every month.
        appendNumber(out, 2000 + below(25));
        out.push_back('-');
        appendNumber(out, 1 + below(12), 2);
        out.push_back('-');
        appendNumber(out, 1 + below(28), 2);
        break;
    case 5:
        appendNumber(out, below(1000));
        break;
    case 6:
        out.append(pick(kWords, next()));
        out.push_back('.');
        appendNumber(out, below(10000));
        out.append("@example.org");
        break;
    case 7:
        out.append(pick(kStatus, next()));
        break;
    case 8:
        out.append("0.");
        // Six padded digits after "0.": a draw of 42 gives "0.000042".
        appendNumber(out, below(1000000), 6);
        break;
    case 9:
        out.append(pick(kCountries, next()));
        break;
    case 10: {
        // One draw feeds the whole code: letters from the low bits and from bits 8 and up, the
        // number from bits 16 and up, padded to five digits, e.g. "QK-00317".
        const std::uint64_t draw = next();
        out.push_back(char('A' + draw % 26));
        out.push_back(char('A' + (draw >> 8) % 26));
        out.push_back('-');
        appendNumber(out, (draw >> 16) % 100000, 5);
        break;
    }
    default: {
        // Column 11 and any other index beyond 10: one to four words joined by single spaces.
        const std::uint64_t words = 1 + below(4);
        for (std::uint64_t w = 0; w < words; ++w) {
            if (w > 0)
                out.push_back(' ');
            out.append(pick(kWords, next()));
        }
        break;
    }
    }
}

// The field between quotes; one in eight of them also holds a comma and more text, one in
// sixteen a doubled quote, one in sixty-four a line break.
void CsvGenerator::appendQuotedField(std::string& out, int column) {
    out.push_back('"');
    appendField(out, column);
    // A single draw decides all three extras from separate bit ranges, so a field can get a comma,
    // a doubled quote and a line break together.
    const std::uint64_t draw = next();
    if (draw % 8 == 0) {
        out.append(", ");
        out.append(pick(kWords, draw >> 8));
    }
    if ((draw >> 16) % 16 == 0)
        out.append(" \"\"quoted\"\"");
    if ((draw >> 24) % 64 == 0) {
        out.append("\r\n");
        out.append(pick(kWords, draw >> 32));
    }
    out.push_back('"');
}

// out.size() counts what out already held, and the loop stops only after a whole row, so the
// result can pass `bytes` by up to one row.
void CsvGenerator::appendFile(std::string& out, std::size_t bytes) {
    appendHeader(out);
    while (out.size() < bytes)
        appendRow(out);
}

} // namespace tessaline::bench
