#include "JsonKeys.h"

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace tessaline {

void JsonKeys::append(std::string_view escaped) {
    if (!m_inField) {
        m_text += kMemberStart;
        m_inField = true;
    }
    m_text += escaped;
}

void JsonKeys::endField() {
    append({});
    m_text += kMemberEnd;
    if (m_text.size() > kNone || m_ends.size() >= kNone - 1)
        throw std::length_error("the header's names are too long");
    m_ends.push_back(std::uint32_t(m_text.size()));
    m_inField = false;
}

void JsonKeys::finish() {
    const auto fields = std::uint32_t(m_ends.size());
    // Only the header's own names go into the table. A name made for a repeat needs no place
    // there: it ends in "_" and a number, so it can equal only another name made from the same
    // repeated name, and those take the numbers one after another.
    for (std::uint32_t e = 0; e < fields; ++e) {
        if (find(name(e)) == kNone)
            insert(e);
    }
    m_names.resize(fields);
    for (std::uint32_t field = 0; field < fields; ++field) {
        const std::uint32_t first = find(name(field));
        if (first == field) {
            m_names[field] = field;
            continue;
        }
        const auto [next, added] = m_nextSuffix.try_emplace(first, 2);
        m_names[field] = addEntry(firstFree(name(field), next->second));
    }
}

void JsonKeys::extraMember(std::size_t column, std::string& out) const {
    std::string number = std::to_string(column + 1);
    if (const std::uint32_t held = find(number); held != kNone) {
        // Go on where the repeats of this name in the header stopped.
        const auto repeated = m_nextSuffix.find(held);
        std::uint32_t next = repeated == m_nextSuffix.end() ? 2 : repeated->second;
        number = firstFree(number, next);
    }
    out.assign(kMemberStart).append(number).append(kMemberEnd);
}

std::string JsonKeys::firstFree(std::string_view base, std::uint32_t& next) const {
    std::string candidate;
    do {
        candidate.assign(base).append(1, '_').append(std::to_string(next++));
    } while (find(candidate) != kNone);
    return candidate;
}

std::uint32_t JsonKeys::addEntry(std::string_view text) {
    append(text);
    endField();
    return std::uint32_t(m_ends.size() - 1);
}

std::uint32_t JsonKeys::find(std::string_view text) const {
    if (m_slots.empty())
        return kNone;
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = std::hash<std::string_view>{}(text)&mask;; i = (i + 1) & mask) {
        const std::uint32_t slot = m_slots[i];
        if (slot == 0)
            return kNone;
        if (name(slot - 1) == text)
            return slot - 1;
    }
}

void JsonKeys::insert(std::uint32_t e) {
    // At most three quarters full: probes stay short, and the table small.
    if (4 * (m_inserted + 1) > 3 * m_slots.size()) {
        std::vector<std::uint32_t> old(std::max<std::size_t>(16, 2 * m_slots.size()), 0);
        old.swap(m_slots);
        for (std::uint32_t slot : old) {
            if (slot != 0)
                place(slot - 1);
        }
    }
    place(e);
    ++m_inserted;
}

void JsonKeys::place(std::uint32_t e) {
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = std::hash<std::string_view>{}(name(e)) & mask;
    while (m_slots[i] != 0)
        i = (i + 1) & mask;
    m_slots[i] = e + 1;
}

} // namespace tessaline
