#pragma once

#include "RawFile.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tessaline {

// The fields of the header record, as the splitter gave them, held in one buffer of units.
template <typename Unit> class HeaderFields {
public:
    using View = std::basic_string_view<Unit>;

    void append(View text) { m_text.append(text); }
    void endField() { m_ends.push_back(m_text.size()); }

    std::size_t size() const noexcept { return m_ends.size(); }
    View field(std::size_t index) const noexcept {
        const std::size_t begin = index == 0 ? 0 : m_ends[index - 1];
        return View(m_text).substr(begin, m_ends[index] - begin);
    }

private:
    std::basic_string<Unit> m_text;
    std::vector<std::size_t> m_ends;
};

// Between a splitter and a writer of rows: the first record's fields go to the writer as the
// header (headerPiece() for each stretch, endHeaderField() after each field, endHeader() once),
// every later record as rows. An empty first line is a header without fields; a text without
// records never ends its header.
template <typename Unit, typename Rows> class HeaderThenRows {
public:
    using View = std::basic_string_view<Unit>;

    explicit HeaderThenRows(Rows& rows) : m_rows(rows) {}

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
