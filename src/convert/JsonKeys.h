// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HeaderRecord.h"
#include "NameTable.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessaline {

// The member names of the JSON objects: the header's fields made unique, and names for the
// values beyond them. Names are given and kept as escaped JSON string content (JsonText.h), which
// differs exactly where the texts differ.
//
// Numbering: the first field of a name keeps it. Each later field of the same name (the empty one
// too) becomes name_2, name_3 … in order of appearance, skipping every number whose name the
// header holds as one of its fields. The value in column N (1-based) beyond the header is named
// "N"; when the header holds "N", it becomes N_k, k going on from where the repeats of "N" in the
// header stopped (from 2 when none), skipping names the header holds in the same way.
//
// The names are held once, in the store of the header's fields (HeaderFields), each marked as its
// field's own name or a repeat; the numbers of the few repeats that skip a name are kept in field
// order. For an ordinary header the opening of every member (`","name":"`) is then built once,
// and a row copies them whole. A header too long for that is walked for each row instead, the
// numbers of its repeats counted again as the walk goes: built openings would take several times
// the header (the quotes, the colon, the number and a view for every field), while a walk costs
// about the header's own text and a table of its distinct names, however many fields repeat a
// name. The table is made once the header is complete, for the number of distinct names that a
// first pass estimates, so that it takes about 6 bytes a name, and a name that repeats 12 more.
// The names together may take up to 2 GiB; a longer header fails with std::length_error.
class JsonKeys {
public:
    // Openings of at most this many bytes in all are built once; a longer header is walked.
    static constexpr std::size_t kExpandedLimit = std::size_t{1} << 20;

    explicit JsonKeys(std::size_t expandedLimit = kExpandedLimit) : m_expandedLimit(expandedLimit) {}

    // Adds a stretch of the header's current field.
    void append(std::string_view escaped);
    // Ends the current field (an empty one when nothing was appended).
    void endField();
    // Makes the names unique; call once, after the last field.
    void finish();

    std::size_t size() const noexcept { return m_names.size(); }

    // The bytes that the names, their table and the counts of their repeats take.
    std::size_t footprint() const noexcept;

    // True when the openings of all the header's members are built (after finish()).
    bool expanded() const noexcept { return m_expanded; }
    // `","name":"` for each field of the header, when expanded().
    const std::vector<std::string_view>& openings() const noexcept { return m_openings; }

    // Where a walk of the header's members stands: the next field in the store, and the next of
    // the numbers that skip a name.
    struct Walk {
        std::size_t name = 0;
        std::size_t skip = 0;
    };
    // Starts a walk for a row.
    void startWalk(Walk& walk);
    // Sets `out` to the opening of the walk's next member; false after the last one.
    bool nextMember(Walk& walk, std::string& out);

    // The opening for the value in 0-based column `column`, at or beyond size(), into `out`.
    void extraMember(std::size_t column, std::string& out) const;

    // The opening and closing of every member, around its name.
    static constexpr std::string_view kMemberStart = "\",\"";
    static constexpr std::string_view kMemberEnd = "\":\"";

private:
    static constexpr std::size_t kNotFound = NameTable::kNotFound;

    // What the numbering knows of a name that the header repeats.
    struct Repeated {
        // The number that its next repeat would take after the header's fields.
        std::uint32_t afterHeader = 0;
        // In a walk: the row in which its repeats were last counted, and the number that its
        // next repeat in that row takes.
        std::uint32_t row = 0;
        std::uint32_t next = 0;
    };

    // The slot of `name` in the table of distinct names, or kNotFound.
    std::size_t slotOf(std::string_view name) const noexcept;
    std::size_t slotOf(std::string_view name, std::uint64_t hash) const noexcept;
    // How many distinct names the header holds, about (a little more, rarely less).
    std::size_t estimateDistinct() const;
    // Fills the table of distinct names and marks each repeat.
    void collect();
    void markRepeated(std::size_t slot);
    // What is known of the name in `slot` when the header repeats it, else nullptr.
    Repeated* repeatedAt(std::size_t slot) noexcept;
    const Repeated* repeatedAt(std::size_t slot) const noexcept;
    // The first of base_next, base_(next + 1) … that the header does not hold; `next` moves past it.
    std::uint32_t firstFree(std::string_view base, std::uint32_t& next) const;
    void expand();

    const std::size_t m_expandedLimit;
    // The names, each marked (JsonKeys.cpp) as its field's own or a repeat.
    HeaderFields<char> m_names;
    // The numbers of the repeats that skip a name of the header, in the order of the fields.
    std::vector<std::uint32_t> m_skips;
    // The distinct names of the header, by the offset of their first field in m_names.
    NameTable m_table;
    // Which slots of the table hold a name that repeats: a bit per slot, and per word of bits the
    // number set in the words before it, which gives a name its place in m_repeats.
    std::vector<std::uint64_t> m_repeatedSlots;
    std::vector<std::uint32_t> m_repeatedBefore;
    std::vector<Repeated> m_repeats;
    // Whether some name of the header has the form of a repeat's name.
    bool m_numbered = false;
    // The row of the walk under way, counted from 1.
    std::uint32_t m_row = 0;

    bool m_expanded = false;
    std::string m_openingText;
    std::vector<std::string_view> m_openings;
};

} // namespace tessaline
