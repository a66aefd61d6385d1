#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tessaline {

// The member names of the JSON objects: the header's fields made unique, and names for the
// values beyond them. Names are given and kept as escaped JSON string content (JsonText.h), which
// differs exactly where the texts differ.
//
// A repeated name (the empty one too) becomes name_2, name_3 … in order of appearance, skipping
// every name that the header holds or that was given before. The value in column N (1-based)
// beyond the header is named "N", made unique the same way.
//
// Memory: the names' text once, plus about 20 bytes per field, in a few flat arrays.
class JsonKeys {
public:
    // Adds the header's next field.
    void add(std::string_view name);
    // Makes the names unique; call once, after the last add().
    void finish();

    std::size_t size() const noexcept { return m_names.size(); }
    // The unique name of field `index` (< size()).
    std::string_view name(std::size_t index) const noexcept { return entry(m_names[index]); }
    // The name of the value in 0-based column `column`, at or beyond size(), into `out`.
    void extraName(std::size_t column, std::string& out) const;

private:
    static constexpr std::uint32_t kNone = ~std::uint32_t{0};

    std::string_view entry(std::uint32_t e) const noexcept {
        const std::size_t begin = e == 0 ? 0 : m_ends[e - 1];
        return std::string_view(m_text).substr(begin, m_ends[e] - begin);
    }
    std::uint32_t addEntry(std::string_view text);
    std::uint32_t find(std::string_view text) const;
    void insert(std::uint32_t e);
    void place(std::uint32_t e);
    // The first of base, base_2, base_3 … from `next` on that no entry holds.
    std::string firstFree(std::string_view base, std::uint32_t& next) const;

    // Entries: the header's fields as given, then the names made for repeats.
    std::string m_text;
    std::vector<std::size_t> m_ends;
    // Open addressing: entry number + 1 of each distinct text, 0 for a free slot.
    std::vector<std::uint32_t> m_slots;
    std::size_t m_inserted = 0;
    // For each field, the entry of its unique name.
    std::vector<std::uint32_t> m_names;
    // For each name repeated, the next suffix to try.
    std::unordered_map<std::uint32_t, std::uint32_t> m_nextSuffix;
};

} // namespace tessaline
