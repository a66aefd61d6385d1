// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tessaline {

// A set of names held elsewhere, each known by its offset there. Open addressing over groups of 16
// slots; a slot is a tag byte (7 bits of the name's hash, or empty) and the offset, so that a
// lookup mostly reads one group and compares only the names whose tags match. Sized once for its
// names, at most 7/8 full: about 6 bytes a name.
class NameTable {
public:
    static constexpr std::size_t kNotFound = ~std::size_t{0};

    // Empties the table and makes room for `names` names.
    void reset(std::size_t names) {
        m_groups = (names + kMostInGroup - 1) / kMostInGroup + 1;
        m_tags.assign(m_groups * kGroup, kEmpty);
        m_offsets.assign(m_groups * kGroup, 0);
        m_room = m_groups * kMostInGroup;
        m_size = 0;
    }

    std::size_t slotCount() const noexcept { return m_tags.size(); }
    std::uint32_t offset(std::size_t slot) const noexcept { return m_offsets[slot]; }

    // The slot of the name with `hash` for whose offset `equal(offset)` is true, or kNotFound.
    template <typename Equal> std::size_t find(std::uint64_t hash, Equal&& equal) const {
        const std::uint8_t tag = tagOf(hash);
        std::size_t group = groupOf(hash);
        for (std::size_t probed = 0; probed < m_groups; ++probed) {
            const std::size_t first = group * kGroup;
            for (std::uint32_t hits = matching(first, tag); hits != 0; hits &= hits - 1) {
                const std::size_t slot = first + std::size_t(std::countr_zero(hits));
                if (equal(m_offsets[slot]))
                    return slot;
            }
            if (matching(first, kEmpty) != 0)
                return kNotFound;
            group = group + 1 == m_groups ? 0 : group + 1;
        }
        return kNotFound;
    }

    // Adds a name that the table does not hold; returns its slot, or kNotFound when the table is
    // as full as it may be.
    std::size_t insert(std::uint64_t hash, std::uint32_t offset) {
        if (m_size == m_room)
            return kNotFound;
        for (std::size_t group = groupOf(hash);; group = group + 1 == m_groups ? 0 : group + 1) {
            const std::size_t first = group * kGroup;
            if (const std::uint32_t free = matching(first, kEmpty); free != 0) {
                const std::size_t slot = first + std::size_t(std::countr_zero(free));
                m_tags[slot] = tagOf(hash);
                m_offsets[slot] = offset;
                ++m_size;
                return slot;
            }
        }
    }

private:
    static constexpr std::size_t kGroup = 16;
    static constexpr std::size_t kMostInGroup = 14;
    static constexpr std::uint8_t kEmpty = 0x80;

    // The high half of the hash picks the group, the low bits the tag.
    std::size_t groupOf(std::uint64_t hash) const noexcept {
        return std::size_t(((hash >> 32) * m_groups) >> 32);
    }
    static std::uint8_t tagOf(std::uint64_t hash) noexcept { return std::uint8_t(hash & 0x7F); }

    // Bit i set where slot i of the group at `first` holds `tag`.
    std::uint32_t matching(std::size_t first, std::uint8_t tag) const noexcept {
#if defined(__SSE2__)
        const __m128i tags = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_tags.data() + first));
        return std::uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(tags, _mm_set1_epi8(char(tag)))));
#else
        std::uint32_t hits = 0;
        for (std::size_t i = 0; i < kGroup; ++i)
            hits |= std::uint32_t(m_tags[first + i] == tag) << i;
        return hits;
#endif
    }

    std::vector<std::uint8_t> m_tags;
    std::vector<std::uint32_t> m_offsets;
    std::size_t m_groups = 0;
    std::size_t m_room = 0;
    std::size_t m_size = 0;
};

} // namespace tessaline
