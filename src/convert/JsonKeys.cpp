#include "JsonKeys.h"

#include "Varint.h"

#include <algorithm>
#include <charconv>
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
    m_text.data()[m_size++] = kOwn;
    // The first of equal names keeps it; the later ones are counted here and numbered by finish().
    if (const std::size_t slot = slotOf(name); slot != kNotFound) {
        m_text.data()[m_size - 1] = kRepeat;
        ++m_next[slot];
    } else {
        insert(std::uint32_t(m_nameStart));
    }
    m_numbered = m_numbered || endsInNumber(name);
    m_nameStart = m_size;
    ++m_fields;
}

void JsonKeys::finish() {
    if (!m_numbered) {
        // No name of the header ends in "_" and a number, so no repeat skips one: the repeats of
        // a name take 2, 3 … as they come.
        for (std::uint32_t& next : m_next)
            next = next == 0 ? 0 : next + 2;
        expand();
        return;
    }
    // The repeats are numbered only now that every name of the header is known. A name made for a
    // repeat needs no place in the table: it ends in "_" and a number, so it can equal only another
    // name made from the same repeated name, and those take the numbers one after another.
    std::fill(m_next.begin(), m_next.end(), 0);
    for (std::size_t pos = 0; pos < m_size;) {
        const std::string_view name = nameAt(pos);
        char& mark = m_text.data()[pos + name.size()];
        if (mark == kRepeat) {
            std::uint32_t& next = m_next[slotOf(name)];
            next = std::max<std::uint32_t>(next, 2);
            const std::uint32_t natural = next;
            const std::uint32_t number = firstFree(name, next);
            if (number != natural) {
                mark = kSkipping;
                PutVarint(m_skips, number);
            }
        }
        pos += name.size() + 1;
    }
    expand();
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
    if (m_rowNext.empty())
        m_rowNext.assign(m_slots.size(), 0);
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
        std::uint64_t& counted = m_rowNext[slotOf(name)];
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
        std::uint32_t next = std::max<std::uint32_t>(m_next[slot], 2);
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
    if (m_slots.empty())
        return kNotFound;
    const std::size_t mask = m_slots.size() - 1;
    const char* text = m_text.data();
    for (std::size_t i = std::hash<std::string_view>{}(name)&mask;; i = (i + 1) & mask) {
        const std::uint32_t slot = m_slots[i];
        if (slot == 0)
            return kNotFound;
        // Held names are all marked: one of the same length ends where `name` does.
        const std::size_t offset = slot - 1;
        if (offset + name.size() < m_size && isMark(text[offset + name.size()]) &&
            std::memcmp(text + offset, name.data(), name.size()) == 0)
            return i;
    }
}

void JsonKeys::insert(std::uint32_t offset) {
    // At most three quarters full: probes stay short, and the table small.
    if (4 * (m_inserted + 1) > 3 * m_slots.size()) {
        std::vector<std::uint32_t> slots(std::max<std::size_t>(16, 2 * m_slots.size()), 0);
        std::vector<std::uint32_t> next(slots.size(), 0);
        slots.swap(m_slots);
        next.swap(m_next);
        for (std::size_t i = 0; i < slots.size(); ++i) {
            if (slots[i] != 0)
                place(slots[i] - 1, next[i]);
        }
    }
    place(offset, 0);
    ++m_inserted;
}

void JsonKeys::place(std::uint32_t offset, std::uint32_t next) {
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = std::hash<std::string_view>{}(nameAt(offset)) & mask;
    while (m_slots[i] != 0)
        i = (i + 1) & mask;
    m_slots[i] = offset + 1;
    m_next[i] = next;
}

} // namespace tessaline
