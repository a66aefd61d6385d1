// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RawFile.h"
#include "UnitBuffer.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <type_traits>

namespace tessaline {

// The header's fields, as a splitter gives them: the one store of keys that every writer reads,
// whether the header was split plainly or the RFC 4180 way, or its keys were given. Writers build
// their key text from it once for an ordinary header, and walk it for each row when the header
// is huge.
//
// Each field is held as a prefix, then its units. The prefix holds the field's length and a mark
// of two bits that its reader may set (JsonKeys marks repeated names with it), seven bits to a
// byte (fifteen to a UTF-16 unit), low bits first, so that a field of fewer than 32 bytes (8192
// UTF-16 units) costs one unit more than its text, as a delimiter would. A field is known by the
// offset of its prefix.
template <typename Unit> class HeaderFields {
public:
    using View = std::basic_string_view<Unit>;

    // Adds a stretch of the current field.
    void append(View text) {
        m_text.grow(m_write + text.size());
        std::copy(text.begin(), text.end(), m_text.data() + m_write);
        m_write += text.size();
    }
    // Ends the current field (an empty one when nothing was appended), with mark 0.
    void endField() {
        // One unit of prefix was left before the field; a longer field moves to make room.
        const std::size_t length = m_write - m_fieldStart - 1;
        m_text.grow(m_write);
        if (length < kOneUnitLength) [[likely]]
            m_text.data()[m_fieldStart] = Unit(length << 2);
        else
            putLongPrefix(length);
        m_size = m_write;
        m_fieldStart = m_size;
        m_write = m_size + 1;
        ++m_fields;
    }

    // What the current field holds so far.
    View pending() const noexcept {
        return View(m_text.data() + m_fieldStart + 1, m_write - m_fieldStart - 1);
    }

    std::size_t size() const noexcept { return m_fields; }
    // The units that the fields and their prefixes take.
    std::size_t units() const noexcept { return m_size; }

    // A field read at `offset`: its text, its mark and the offset of the field after it.
    struct Field {
        View text;
        unsigned mark;
        std::size_t next;
    };
    // The field at `offset`, which must be one's.
    Field at(std::size_t offset) const noexcept {
        const Unit* const text = m_text.data();
        std::size_t value = 0;
        std::size_t pos = offset;
        for (int shift = 0;; shift += kBits) {
            const auto unit = std::size_t(static_cast<Unsigned>(text[pos++]));
            value |= (unit & kLow) << shift;
            if ((unit & kMore) == 0)
                break;
        }
        const std::size_t length = value >> 2;
        return {View(text + pos, length), unsigned(value & 3), pos + length};
    }
    // Whether `offset` is past the last field.
    bool atEnd(std::size_t offset) const noexcept { return offset >= m_size; }

    // Sets the mark of the field at `offset` (0 to 3).
    void setMark(std::size_t offset, unsigned mark) noexcept {
        Unit& first = m_text.data()[offset];
        first = Unit((static_cast<Unsigned>(first) & ~Unsigned(3)) | mark);
    }

private:
    using Unsigned = std::make_unsigned_t<Unit>;
    static constexpr int kBits = int(8 * sizeof(Unit)) - 1;
    static constexpr std::size_t kLow = (std::size_t{1} << kBits) - 1;
    static constexpr std::size_t kMore = std::size_t{1} << kBits;
    // The lengths that fit one unit of prefix beside the mark.
    static constexpr std::size_t kOneUnitLength = kMore >> 2;

    void putLongPrefix(std::size_t length) {
        std::size_t prefix = 1;
        for (std::size_t rest = (length << 2) >> kBits; rest != 0; rest >>= kBits)
            ++prefix;
        m_text.grow(m_write + prefix - 1);
        Unit* const start = m_text.data() + m_fieldStart;
        std::copy_backward(start + 1, start + 1 + length, start + prefix + length);
        std::size_t value = length << 2;
        for (std::size_t i = 0; i < prefix; ++i, value >>= kBits)
            start[i] = Unit((value & kLow) | (i + 1 < prefix ? kMore : 0));
        m_write += prefix - 1;
    }

    UnitBuffer<Unit> m_text{16};
    // The fields end at m_size; the current one's prefix goes at m_fieldStart, and its text so far
    // ends at m_write.
    std::size_t m_size = 0;
    std::size_t m_fieldStart = 0;
    std::size_t m_write = 1;
    std::size_t m_fields = 0;
};

// Between a splitter and a writer of rows: the first record's fields go to the writer as the
// header (headerPiece() for each stretch, endHeaderField() after each field, endHeader() once),
// every later record as rows. An empty first line is a header without fields; a text without
// records never ends its header.
template <typename Unit, typename Rows> class HeaderThenRows {
public:
    using View = std::basic_string_view<Unit>;

    explicit HeaderThenRows(Rows& rows) : m_rows(rows) {}

    // Gives the writer `keys` as the header's fields instead: the first record is a row too.
    template <typename Keys> void giveHeader(const Keys& keys) {
        for (const auto& key : keys) {
            m_rows.headerPiece(View(key));
            m_rows.endHeaderField();
        }
        startRows();
    }

    TESSALINE_INLINE void beginRow() {
        if (m_inRows)
            m_rows.beginRow();
    }
    TESSALINE_INLINE void piece(View text) {
        if (m_inRows)
            m_rows.piece(text);
        else
            m_rows.headerPiece(text);
    }
    TESSALINE_INLINE void nextField() {
        if (m_inRows)
            m_rows.nextField();
        else
            m_rows.endHeaderField();
    }
    TESSALINE_INLINE void fieldThenNext(View text) requires requires(Rows& rows) { rows.fieldThenNext(text); }
    {
        if (m_inRows) {
            m_rows.fieldThenNext(text);
        } else {
            m_rows.headerPiece(text);
            m_rows.endHeaderField();
        }
    }
    TESSALINE_INLINE void fieldThenEndRow(View text) requires requires(Rows& rows) {
        rows.fieldThenEndRow(text);
    }
    {
        if (m_inRows) {
            m_rows.fieldThenEndRow(text);
        } else {
            m_rows.headerPiece(text);
            endRow();
        }
    }
    TESSALINE_INLINE void endRow() {
        if (m_inRows) {
            m_rows.endRow();
            return;
        }
        m_rows.endHeaderField();
        startRows();
    }
    void emptyRow() {
        if (m_inRows)
            m_rows.emptyRow();
        else
            startRows();
    }

private:
    void startRows() {
        m_inRows = true;
        m_rows.endHeader();
    }

    Rows& m_rows;
    bool m_inRows = false;
};

} // namespace tessaline
