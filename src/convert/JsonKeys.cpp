// SPDX-License-Identifier: GPL-3.0-or-later
#include "JsonKeys.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <utility>

namespace tessaline {
namespace {

// The mark of each name in the store.
constexpr unsigned kOwn = 0;      // the field's own name
constexpr unsigned kRepeat = 1;   // a repeat, numbered one past the last repeat of the same name
constexpr unsigned kSkipping = 2; // a repeat whose number skips a name of the header (in m_skips)

constexpr std::size_t kMaxText = std::size_t{1} << 31;

// True for a name that a repeat could be given: one that ends in "_" and a number from 2 on.
bool endsInNumber(std::string_view name) noexcept {
    const std::size_t digits = name.size() - 1 - name.find_last_not_of("0123456789");
    return digits > 0 && digits < name.size() && name[name.size() - digits - 1] == '_' &&
           name[name.size() - digits] != '0';
}

void appendNumber(std::string& out, std::uint64_t number) {
    char digits[20];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, number);
    out.append(digits, end);
}

std::uint64_t hashOf(std::string_view name) noexcept {
    return std::hash<std::string_view>{}(name);
}

} // namespace

void JsonKeys::append(std::string_view escaped) {
    if (m_names.units() + escaped.size() > kMaxText)
        throw std::length_error("the header's names are too long");
    m_names.append(escaped);
}

void JsonKeys::endField() {
    // Which names repeat is known once the table is made, by finish().
    m_numbered = m_numbered || endsInNumber(m_names.pending());
    m_names.endField();
    if (m_names.units() > kMaxText)
        throw std::length_error("the header's names are too long");
}

void JsonKeys::finish() {
    collect();
    if (!m_repeats.empty()) {
        // Repeats are numbered only now that every name of the header is known. Where no name of
        // the header ends in "_" and a number, no repeat skips one: the repeats of a name take 2,
        // 3 … as they come. A name made for a repeat needs no place in the table: it ends in "_"
        // and a number, so it can equal only another name made from the same repeated name, and
        // those take the numbers one after another.
        std::string_view last;
        Repeated* lastRepeated = nullptr;
        for (std::size_t pos = 0; !m_names.atEnd(pos);) {
            const auto field = m_names.at(pos);
            if (field.mark == kRepeat) {
                // Runs of one name (empty ones most of all) are looked up once.
                if (lastRepeated == nullptr || field.text != last) {
                    lastRepeated = repeatedAt(slotOf(field.text));
                    last = field.text;
                }
                std::uint32_t& next = lastRepeated->afterHeader;
                next = std::max<std::uint32_t>(next, 2);
                const std::uint32_t natural = next;
                const std::uint32_t number = m_numbered ? firstFree(field.text, next) : next++;
                if (number != natural) {
                    m_names.setMark(pos, kSkipping);
                    m_skips.push_back(number);
                }
            }
            pos = field.next;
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
    for (std::size_t pos = 0; !m_names.atEnd(pos);) {
        const auto field = m_names.at(pos);
        if (pos == 0 || field.text != last) {
            const std::uint64_t hash = hashOf(field.text);
            const auto rank = std::uint8_t(std::countl_zero((hash << kIndexBits) | 1) + 1);
            std::uint8_t& reg = registers[hash >> (64 - kIndexBits)];
            reg = std::max(reg, rank);
            last = field.text;
        }
        pos = field.next;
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
    const std::size_t fields = m_names.size();
    std::size_t names = fields <= kCountedFields ? fields : std::min(fields, estimateDistinct());
    for (bool complete = false; !complete; names += names / 4 + 1) {
        m_table.reset(names);
        m_repeatedSlots.assign((m_table.slotCount() + 63) / 64, 0);
        complete = true;
        std::string_view last;
        std::size_t lastSlot = kNotFound;
        for (std::size_t pos = 0; !m_names.atEnd(pos);) {
            const auto field = m_names.at(pos);
            std::uint64_t hash = 0;
            const std::size_t slot = lastSlot != kNotFound && field.text == last
                                         ? lastSlot
                                         : slotOf(field.text, hash = hashOf(field.text));
            if (slot != kNotFound) {
                // The first of equal names keeps it; finish() numbers the later ones.
                m_names.setMark(pos, kRepeat);
                markRepeated(slot);
                lastSlot = slot;
            } else if (lastSlot = m_table.insert(hash, std::uint32_t(pos)); lastSlot != kNotFound) {
                m_names.setMark(pos, kOwn);
            } else {
                complete = false;
                break;
            }
            last = field.text;
            pos = field.next;
        }
    }
    m_repeatedBefore.resize(m_repeatedSlots.size() + 1);
    std::uint32_t before = 0;
    for (std::size_t word = 0; word < m_repeatedSlots.size(); ++word) {
        m_repeatedBefore[word] = before;
        before += std::uint32_t(std::popcount(m_repeatedSlots[word]));
    }
    m_repeatedBefore.back() = before;
    m_repeats.assign(before, Repeated{});
}

void JsonKeys::markRepeated(std::size_t slot) {
    m_repeatedSlots[slot / 64] |= std::uint64_t{1} << (slot % 64);
}

const JsonKeys::Repeated* JsonKeys::repeatedAt(std::size_t slot) const noexcept {
    if (slot == kNotFound)
        return nullptr;
    const std::uint64_t word = m_repeatedSlots[slot / 64];
    const std::uint64_t bit = std::uint64_t{1} << (slot % 64);
    if ((word & bit) == 0)
        return nullptr;
    return &m_repeats[m_repeatedBefore[slot / 64] + std::size_t(std::popcount(word & (bit - 1)))];
}

JsonKeys::Repeated* JsonKeys::repeatedAt(std::size_t slot) noexcept {
    return const_cast<Repeated*>(std::as_const(*this).repeatedAt(slot));
}

std::size_t JsonKeys::footprint() const noexcept {
    // The names grow by remapping their pages: those beyond their size are never touched.
    return m_names.units() + m_skips.capacity() * sizeof(std::uint32_t) +
           m_table.slotCount() * (1 + sizeof(std::uint32_t)) +
           m_repeatedSlots.capacity() * sizeof(std::uint64_t) +
           m_repeatedBefore.capacity() * sizeof(std::uint32_t) + m_repeats.capacity() * sizeof(Repeated) +
           m_openingText.capacity() + m_openings.capacity() * sizeof(std::string_view);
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
    m_expanded = true;
}

void JsonKeys::startWalk(Walk& walk) {
    walk = {};
    if (++m_row == 0) {
        // Every count is stale again after 2^32 rows.
        for (Repeated& repeated : m_repeats)
            repeated.row = 0;
        m_row = 1;
    }
}

bool JsonKeys::nextMember(Walk& walk, std::string& out) {
    if (m_names.atEnd(walk.name))
        return false;
    const auto field = m_names.at(walk.name);
    walk.name = field.next;
    out.assign(kMemberStart).append(field.text);
    if (field.mark != kOwn) {
        Repeated& repeated = *repeatedAt(slotOf(field.text));
        const std::uint32_t next = repeated.row == m_row ? repeated.next : 2;
        const std::uint32_t number = field.mark == kRepeat ? next : m_skips[walk.skip++];
        repeated.row = m_row;
        repeated.next = number + 1;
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
        const Repeated* repeated = repeatedAt(slot);
        std::uint32_t next = std::max<std::uint32_t>(repeated == nullptr ? 0 : repeated->afterHeader, 2);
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

std::size_t JsonKeys::slotOf(std::string_view name) const noexcept {
    return slotOf(name, hashOf(name));
}

std::size_t JsonKeys::slotOf(std::string_view name, std::uint64_t hash) const noexcept {
    return m_table.find(hash, [&](std::size_t offset) { return m_names.at(offset).text == name; });
}

} // namespace tessaline
