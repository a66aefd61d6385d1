// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RawFile.h"
#include "UnitBuffer.h"
#include "Varint.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace tessaline {

// The fields of the header record, as the splitter gave them, read back in order for each row.
// Held as their units and their lengths, a byte for most, so that a header of any number of fields
// costs about its own text.
template <typename Unit> class HeaderFields {
public:
    using View = std::basic_string_view<Unit>;

    void append(View text) {
        m_text.grow(m_size + text.size());
        std::copy(text.begin(), text.end(), m_text.data() + m_size);
        m_size += text.size();
        m_length += text.size();
    }
    void endField() {
        PutVarint(m_lengths, m_length);
        m_length = 0;
        ++m_fields;
    }

    std::size_t size() const noexcept { return m_fields; }

    // Where a reading of the fields stands; a new one starts at the first field.
    struct Cursor {
        std::size_t text = 0;
        std::size_t length = 0;
    };
    // The next field; there must be one.
    View next(Cursor& cursor) const {
        const auto length = std::size_t(TakeVarint(m_lengths, cursor.length));
        const View field(m_text.data() + cursor.text, length);
        cursor.text += length;
        return field;
    }

private:
    UnitBuffer<Unit> m_text{16};
    std::size_t m_size = 0;
    std::size_t m_length = 0;
    std::string m_lengths;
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
