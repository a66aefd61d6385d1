#include "JsonKeys.h"

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace tessaline {

void JsonKeys::add(std::string_view name) {
    addEntry(name);
}

void JsonKeys::finish() {
    const auto fields = std::uint32_t(m_ends.size());
    // Every name that the header holds is taken before any repeat is renamed.
    for (std::uint32_t e = 0; e < fields; ++e) {
        if (find(entry(e)) == kNone)
            insert(e);
    }
    m_names.resize(fields);
    for (std::uint32_t field = 0; field < fields; ++field) {
        const std::uint32_t first = find(entry(field));
        if (first == field) {
            m_names[field] = field;
            continue;
        }
        const auto [next, added] = m_nextSuffix.try_emplace(first, 2);
        const std::string unique = firstFree(entry(field), next->second);
        const std::uint32_t e = addEntry(unique);
        insert(e);
        m_names[field] = e;
    }
}

void JsonKeys::extraName(std::size_t column, std::string& out) const {
    out = std::to_string(column + 1);
    if (find(out) == kNone)
        return;
    std::uint32_t next = 2;
    out = firstFree(std::string(out), next);
}

std::string JsonKeys::firstFree(std::string_view base, std::uint32_t& next) const {
    std::string candidate;
    do {
        candidate.assign(base).append(1, '_').append(std::to_string(next++));
    } while (find(candidate) != kNone);
    return candidate;
}

std::uint32_t JsonKeys::addEntry(std::string_view text) {
    if (m_ends.size() >= kNone - 1)
        throw std::length_error("too many fields in the header");
    m_text.append(text);
    m_ends.push_back(m_text.size());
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
        if (entry(slot - 1) == text)
            return slot - 1;
    }
}

void JsonKeys::insert(std::uint32_t e) {
    // At most half full, so that a probe ends soon.
    if (2 * (m_inserted + 1) > m_slots.size()) {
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
    std::size_t i = std::hash<std::string_view>{}(entry(e)) & mask;
    while (m_slots[i] != 0)
        i = (i + 1) & mask;
    m_slots[i] = e + 1;
}

} // namespace tessaline
