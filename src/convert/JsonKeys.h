#pragma once

#include "RawFile.h"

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
// Each name is held once, already written as the opening of its member (`","name":"`), so that
// a row copies it whole. Memory: the header's escaped text, the names made for repeats, and
// about 20 bytes per field. The
// names together may take up to 4 GiB; a longer header fails with std::length_error.
class JsonKeys {
public:
    // Adds a stretch of the header's current field.
    void append(std::string_view escaped);
    // Ends the current field (an empty one when nothing was appended).
    void endField();
    // Makes the names unique; call once, after the last field.
    void finish();

    std::size_t size() const noexcept { return m_names.size(); }
    // `","name":"` for field `index` (< size()).
    std::string_view member(std::size_t index) const noexcept { return entry(m_names[index]); }
    // The same for the value in 0-based column `column`, at or beyond size(), into `out`.
    void extraMember(std::size_t column, std::string& out) const;

    // The opening and closing of every member, around its name.
    static constexpr std::string_view kMemberStart = "\",\"";
    static constexpr std::string_view kMemberEnd = "\":\"";

private:
    static constexpr std::uint32_t kNone = ~std::uint32_t{0};

    TESSALINE_INLINE std::string_view entry(std::uint32_t e) const noexcept {
        const std::size_t begin = e == 0 ? 0 : m_ends[e - 1];
        return std::string_view(m_text).substr(begin, m_ends[e] - begin);
    }
    std::string_view name(std::uint32_t e) const noexcept {
        const std::string_view opening = entry(e);
        return opening.substr(kMemberStart.size(), opening.size() - kMemberStart.size() - kMemberEnd.size());
    }
    std::uint32_t addEntry(std::string_view text);
    std::uint32_t find(std::string_view text) const;
    void insert(std::uint32_t e);
    void place(std::uint32_t e);
    // The first of base_next, base_(next + 1) … that the header does not hold.
    std::string firstFree(std::string_view base, std::uint32_t& next) const;

    // Entries: the header's fields as given, then the names made for repeats, each as its member's
    // opening.
    std::string m_text;
    std::vector<std::uint32_t> m_ends;
    bool m_inField = false;
    // Open addressing: entry number + 1 of each distinct name of the header, 0 for a free slot.
    std::vector<std::uint32_t> m_slots;
    std::size_t m_inserted = 0;
    // For each field, the entry of its unique name.
    std::vector<std::uint32_t> m_names;
    // For each name repeated, the next suffix to try.
    std::unordered_map<std::uint32_t, std::uint32_t> m_nextSuffix;
};

} // namespace tessaline
