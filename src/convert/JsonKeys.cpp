// SPDX-License-Identifier: GPL-3.0-or-later
#include "JsonKeys.h"

#include "Varint.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <stdexcept>

namespace tessaline {
namespace {

// The mark after each name. Escaped text holds no byte below 20 hex, so a mark ends its name.
constexpr char kOwn = 0;      // the field's own name
constexpr char kRepeat = 1;   // a repeat, numbered one past the last repeat of the same name
constexpr char kSkipping = 2; // a repeat whose number skips a name of the header (in m_skips)

constexpr std::size_t kMaxText = std::size_t{1} << 31;

// True for a name that a repeat could be given: one that ends in "_" and a number from 2 on.
bool endsInNumber(std::string_view name) noexcept {
    const std::size_t digits = name.size() - 1 - name.find_last_not_of("0123456789");
    return digits > 0 && digits < name.size() && name[name.size() - digits - 1] == '_' &&
           name[name.size() - digits] != '0';
}

bool isMark(char c) noexcept {
    return static_cast<unsigned char>(c) < 0x20;
}

void appendNumber(std::string& out, std::uint64_t number) {
    char digits[20];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, number);
    out.append(digits, end);
}

} // namespace

void JsonKeys::reserve(std::size_t size) {
    if (size > kMaxText)
        throw std::length_error("the header's names are too long");
    m_text.grow(size);
}

void JsonKeys::append(std::string_view escaped) {
    reserve(m_size + escaped.size());
    std::memcpy(m_text.data() + m_size, escaped.data(), escaped.size());
    m_size += escaped.size();
}

void JsonKeys::endField() {
    reserve(m_size + 1);
    const std::string_view name(m_text.data() + m_nameStart, m_size - m_nameStart);
    // Which names repeat is known once the table is made, by finish().
    m_text.data()[m_size++] = kOwn;
    m_numbered = m_numbered || endsInNumber(name);
    m_nameStart = m_size;
    ++m_fields;
}

void JsonKeys::finish() {
    collect();
    m_next.assign(m_repeatedBefore.empty() ? 0 : m_repeatedBefore.back(), 0);
    if (!m_next.empty()) {
        // Repeats are numbered only now that every name of the header is known. Where no name of
        // the header ends in "_" and a number, no repeat skips one: the repeats of a name take 2,
        // 3 … as they come. A name made for a repeat needs no place in the table: it ends in "_"
        // and a number, so it can equal only another name made from the same repeated name, and
        // those take the numbers one after another.
        std::string_view last;
        std::size_t lastRepeat = kNotFound;
        for (std::size_t pos = 0; pos < m_size;) {
            const std::string_view name = nameAt(pos);
            char& mark = m_text.data()[pos + name.size()];
            if (mark == kRepeat) {
                // Runs of one name (empty ones most of all) are looked up once.
                if (lastRepeat == kNotFound || name != last) {
                    lastRepeat = repeatOf(slotOf(name));
                    last = name;
                }
                std::uint32_t& next = m_next[lastRepeat];
                next = std::max<std::uint32_t>(next, 2);
                const std::uint32_t natural = next;
                const std::uint32_t number = m_numbered ? firstFree(name, next) : next++;
                if (number != natural) {
                    mark = kSkipping;
                    PutVarint(m_skips, number);
                }
            }
            pos += name.size() + 1;
        }
    }
    expand();
}

std::size_t JsonKeys::estimateDistinct() const {
    // HyperLogLog: each name's hash sets a register to at least the position of the first one
    // bit after the register's index; the harmonic mean of the registers tells how many distinct
    // hashes set them, within about 1%.
    constexpr int kIndexBits = 14;
    constexpr std::size_t kRegisters = std::size_t{1} << kIndexBits;
    std::vector<std::uint8_t> registers(kRegisters, 0);
    std::string_view last;
    for (std::size_t pos = 0; pos < m_size;) {
        const std::string_view name = nameAt(pos);
        if (pos == 0 || name != last) {
            const std::uint64_t hash = std::hash<std::string_view>{}(name);
            const auto rank = std::uint8_t(std::countl_zero((hash << kIndexBits) | 1) + 1);
            std::uint8_t& reg = registers[hash >> (64 - kIndexBits)];
            reg = std::max(reg, rank);
            last = name;
        }
        pos += name.size() + 1;
    }
    double sum = 0;
    std::size_t zeros = 0;
    for (const std::uint8_t reg : registers) {
        sum += std::ldexp(1.0, -reg);
        zeros += reg == 0;
    }
    const double m = double(kRegisters);
    double estimate = 0.7213 / (1 + 1.079 / m) * m * m / sum;
    if (estimate <= 2.5 * m && zeros > 0)
        estimate = m * std::log(m / double(zeros));
    // Six standard errors of room: the table is made again only when the estimate falls short.
    return std::size_t(estimate * 1.05) + 64;
}

void JsonKeys::collect() {
    // An ordinary header is counted by its fields; a long one is first estimated, as a table for
    // all its fields could take many times what it holds when its names repeat.
    constexpr std::size_t kCountedFields = std::size_t{1} << 16;
    std::size_t names = m_fields <= kCountedFields ? m_fields : std::min(m_fields, estimateDistinct());
    for (bool complete = false; !complete; names += names / 4 + 1) {
        m_table.reset(names);
        m_repeated.assign((m_table.slotCount() + 63) / 64, 0);
        complete = true;
        std::string_view last;
        std::size_t lastSlot = kNotFound;
        for (std::size_t pos = 0; pos < m_size;) {
            const std::string_view name = nameAt(pos);
            char& mark = m_text.data()[pos + name.size()];
            std::uint64_t hash = 0;
            const std::size_t slot = lastSlot != kNotFound && name == last
                                         ? lastSlot
                                         : slotOf(name, hash = std::hash<std::string_view>{}(name));
            if (slot != kNotFound) {
                // The first of equal names keeps it; finish() numbers the later ones.
                mark = kRepeat;
                markRepeated(slot);
                lastSlot = slot;
            } else if (lastSlot = m_table.insert(hash, std::uint32_t(pos)); lastSlot != kNotFound) {
                mark = kOwn;
            } else {
                complete = false;
                break;
            }
            last = name;
            pos += name.size() + 1;
        }
    }
    m_repeatedBefore.resize(m_repeated.size() + 1);
    std::uint32_t before = 0;
    for (std::size_t word = 0; word < m_repeated.size(); ++word) {
        m_repeatedBefore[word] = before;
        before += std::uint32_t(std::popcount(m_repeated[word]));
    }
    m_repeatedBefore.back() = before;
}

void JsonKeys::markRepeated(std::size_t slot) {
    m_repeated[slot / 64] |= std::uint64_t{1} << (slot % 64);
}

std::size_t JsonKeys::repeatOf(std::size_t slot) const noexcept {
    const std::uint64_t word = m_repeated[slot / 64];
    const std::uint64_t bit = std::uint64_t{1} << (slot % 64);
    if ((word & bit) == 0)
        return kNotFound;
    return m_repeatedBefore[slot / 64] + std::size_t(std::popcount(word & (bit - 1)));
}

std::size_t JsonKeys::footprint() const noexcept {
    // The text grows by remapping its pages: those beyond its size are never touched.
    return m_size + m_skips.capacity() + m_table.slotCount() * (1 + sizeof(std::uint32_t)) +
           m_repeated.capacity() * sizeof(std::uint64_t) +
           m_repeatedBefore.capacity() * sizeof(std::uint32_t) + m_next.capacity() * sizeof(std::uint32_t) +
           m_rowNext.capacity() * sizeof(std::uint64_t) + m_openingText.capacity() +
           m_openings.capacity() * sizeof(std::string_view);
}

void JsonKeys::expand() {
    std::string text;
    std::vector<std::size_t> ends;
    Walk walk;
    startWalk(walk);
    for (std::string opening; nextMember(walk, opening);) {
        if (text.size() + opening.size() > m_expandedLimit)
            return;
        text += opening;
        ends.push_back(text.size());
    }
    m_openingText = std::move(text);
    m_openings.reserve(ends.size());
    std::size_t begin = 0;
    for (std::size_t end : ends) {
        m_openings.emplace_back(m_openingText.data() + begin, end - begin);
        begin = end;
    }
    m_rowNext = {};
    m_expanded = true;
}

void JsonKeys::startWalk(Walk& walk) {
    walk = {};
    if (m_rowNext.size() != m_next.size())
        m_rowNext.assign(m_next.size(), 0);
    if (++m_row == 0) {
        // Every count is stale again after 2^32 rows.
        std::fill(m_rowNext.begin(), m_rowNext.end(), 0);
        m_row = 1;
    }
}

bool JsonKeys::nextMember(Walk& walk, std::string& out) {
    if (walk.name >= m_size)
        return false;
    const std::string_view name = nameAt(walk.name);
    const char mark = m_text.data()[walk.name + name.size()];
    walk.name += name.size() + 1;
    out.assign(kMemberStart).append(name);
    if (mark != kOwn) {
        std::uint64_t& counted = m_rowNext[repeatOf(slotOf(name))];
        const std::uint32_t next = counted >> 32 == m_row ? std::uint32_t(counted) : 2;
        const std::uint32_t number = mark == kRepeat ? next : std::uint32_t(TakeVarint(m_skips, walk.skip));
        counted = std::uint64_t{m_row} << 32 | (number + 1);
        out.append(1, '_');
        appendNumber(out, number);
    }
    out.append(kMemberEnd);
    return true;
}

void JsonKeys::extraMember(std::size_t column, std::string& out) const {
    out.assign(kMemberStart);
    std::string number;
    appendNumber(number, column + 1);
    if (const std::size_t slot = slotOf(number); slot != kNotFound) {
        // Go on where the repeats of this name in the header stopped.
        const std::size_t repeat = repeatOf(slot);
        std::uint32_t next = std::max<std::uint32_t>(repeat == kNotFound ? 0 : m_next[repeat], 2);
        const std::uint32_t suffix = firstFree(number, next);
        number.append(1, '_');
        appendNumber(number, suffix);
    }
    out.append(number).append(kMemberEnd);
}

std::uint32_t JsonKeys::firstFree(std::string_view base, std::uint32_t& next) const {
    std::string candidate;
    for (;;) {
        const std::uint32_t number = next++;
        candidate.assign(base).append(1, '_');
        appendNumber(candidate, number);
        if (slotOf(candidate) == kNotFound)
            return number;
    }
}

std::string_view JsonKeys::nameAt(std::size_t offset) const noexcept {
    const char* text = m_text.data();
    std::size_t end = offset;
    while (!isMark(text[end]))
        ++end;
    return std::string_view(text + offset, end - offset);
}

std::size_t JsonKeys::slotOf(std::string_view name) const noexcept {
    return slotOf(name, std::hash<std::string_view>{}(name));
}

std::size_t JsonKeys::slotOf(std::string_view name, std::uint64_t hash) const noexcept {
    const char* text = m_text.data();
    return m_table.find(hash, [&](std::size_t offset) {
        // Held names are all marked: one of the same length ends where `name` does.
        return offset + name.size() < m_size && isMark(text[offset + name.size()]) &&
               std::memcmp(text + offset, name.data(), name.size()) == 0;
    });
}

} // namespace tessaline
