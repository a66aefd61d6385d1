// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "HeaderRecord.h"
#include "RawFile.h"
#include "TextDecoder.h"

#include <QtEndian>

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tessaline {

// The numbered statements of the transform that a failure reports (RecordTransform.h).
namespace steps {
inline constexpr int kRead = 170;
inline constexpr int kOpenBrace = 174;
inline constexpr int kSplitHeader = 176;
inline constexpr int kHeaderOnly = 178;
inline constexpr int kNextLine = 180;
inline constexpr int kObjectOpen = 182;
inline constexpr int kMember = 196;
inline constexpr int kObjectClose = 200;
inline constexpr int kCloseBrace = 208;
} // namespace steps

// Writes units as the output's bytes: 8-bit and UTF-8 units as they are, UTF-16 little-endian.
template <typename Unit> TESSALINE_INLINE void put(BufferedWriter& out, std::basic_string_view<Unit> text) {
    if constexpr (sizeof(Unit) == 1) {
        out.write(text.data(), text.size());
    } else if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        out.write(reinterpret_cast<const char*>(text.data()), text.size() * 2);
    } else {
        for (char16_t unit : text) {
            char le[2];
            qToLittleEndian<char16_t>(unit, le);
            out.write(le, 2);
        }
    }
}

// The fixed pieces of the layout in the units of the input.
template <typename Unit> struct Pieces {
    using Text = std::basic_string<Unit>;
    static Text widen(std::string_view ascii) { return Text(ascii.begin(), ascii.end()); }

    Text openBrace = widen("{\r\n");
    Text closeBrace = widen("}");
    Text openObject = widen("\t{\r\n");
    Text emptyObject = widen("\t{\r\n\t}\r\n");
    Text closeObject = widen("\"\r\n\t}\r\n");
    Text joint = widen("\", \r\n");
    Text keyStart = widen("\t\"");
    Text keyEnd = widen("\" : \"");
    Text valueStart = widen("\"");
};

// Writes the layout from the events of a splitter, behind HeaderThenRows: the header's fields
// arrive in its store of keys (HeaderFields), then the rows. A field beyond the keys has no key,
// or with `numbered` its column number, counted from 1.
//
// For an ordinary header, the joint between two members (the end of one, the key of the next) is
// built once per key, so a row is written as: joint 0 (which opens the object), value 0, joint 1,
// value 1, …, close. A header with very many keys is not expanded that way; its store is walked
// as a row's fields go by, so that a header of any size costs no more than its own text.
template <typename Unit> class LayoutWriter {
public:
    using View = std::basic_string_view<Unit>;
    using Text = std::basic_string<Unit>;

    LayoutWriter(BufferedWriter& out, int& step, bool numbered = false)
        : m_out(out), m_step(step), m_numbered(numbered) {}

    void begin() {
        m_step = steps::kOpenBrace;
        put(m_out, View(m_pieces.openBrace));
    }

    void headerPiece(View text) { m_keys.append(text); }
    void endHeaderField() { m_keys.endField(); }
    void endHeader() {
        m_step = steps::kSplitHeader;
        if (m_keys.units() <= kExpandedHeaderLimit)
            expandJoints();
        m_step = steps::kHeaderOnly;
    }

    TESSALINE_INLINE void beginRow() {
        m_step = steps::kObjectOpen;
        m_field = 0;
        if (!m_jointEnds.empty()) [[likely]] {
            put(m_out, joint(0));
        } else {
            put(m_out, View(m_pieces.openObject));
            m_key = 0;
            startMember();
        }
        m_step = steps::kMember;
    }

    TESSALINE_INLINE void piece(View text) { put(m_out, text); }

    TESSALINE_INLINE void nextField() {
        if (++m_field < m_jointEnds.size()) [[likely]]
            put(m_out, joint(m_field));
        else
            laterMember();
    }

    void endRow() {
        m_step = steps::kObjectClose;
        put(m_out, View(m_pieces.closeObject));
        m_step = steps::kNextLine;
    }

    void emptyRow() {
        m_step = steps::kObjectOpen;
        put(m_out, View(m_pieces.emptyObject));
        m_step = steps::kNextLine;
    }

    void end() {
        m_step = steps::kCloseBrace;
        put(m_out, View(m_pieces.closeBrace));
    }

private:
    // Keys of at most this many units in all are expanded into joints; so are numbered keys, as
    // rows reach them, until the joints take this many units.
    static constexpr std::size_t kExpandedHeaderLimit = std::size_t{1} << 16;

    // Joint 0 opens an object and starts its first member; joint k ends member k - 1 and starts
    // member k. Without numbered keys, one joint more serves every member beyond the keys.
    void expandJoints() {
        const std::size_t keys = m_keys.size();
        std::size_t key = 0;
        for (std::size_t k = 0;
             k < keys || (!m_numbered && k <= std::max<std::size_t>(keys, 1)) || (m_numbered && k == 0);
             ++k) {
            m_joints += k == 0 ? m_pieces.openObject : m_pieces.joint;
            appendMemberStart(k, key);
            m_jointEnds.push_back(m_joints.size());
        }
    }

    // The opening of member k (after its joint) onto the joints; `key` is where the store's next
    // key is.
    void appendMemberStart(std::size_t k, std::size_t& key) {
        if (k < m_keys.size()) {
            const auto field = m_keys.at(key);
            key = field.next;
            m_joints += m_pieces.keyStart;
            m_joints += field.text;
            m_joints += m_pieces.keyEnd;
        } else if (m_numbered) {
            m_joints += m_pieces.keyStart;
            m_joints += columnNumber(k);
            m_joints += m_pieces.keyEnd;
        } else {
            m_joints += m_pieces.valueStart;
        }
    }

    View joint(std::size_t k) const {
        const std::size_t start = k == 0 ? 0 : m_jointEnds[k - 1];
        return View(m_joints.data() + start, m_jointEnds[k] - start);
    }

    // A member whose joint is not built: beyond the keys, or of a header that is walked.
    void laterMember() {
        if (!m_numbered && !m_jointEnds.empty()) {
            m_field = m_jointEnds.size() - 1;
            put(m_out, joint(m_field));
            return;
        }
        if (m_numbered && !m_jointEnds.empty() && m_joints.size() < kExpandedHeaderLimit) {
            std::size_t key = 0;
            m_joints += m_pieces.joint;
            appendMemberStart(m_field, key);
            m_jointEnds.push_back(m_joints.size());
            put(m_out, joint(m_field));
            return;
        }
        put(m_out, View(m_pieces.joint));
        startMember();
    }

    // Writes the opening of member m_field; m_key is where its key is in the store, if it has one.
    void startMember() {
        if (m_field < m_keys.size()) {
            const auto field = m_keys.at(m_key);
            m_key = field.next;
            put(m_out, View(m_pieces.keyStart));
            put(m_out, field.text);
            put(m_out, View(m_pieces.keyEnd));
        } else if (m_numbered) {
            put(m_out, View(m_pieces.keyStart));
            put(m_out, View(columnNumber(m_field)));
            put(m_out, View(m_pieces.keyEnd));
        } else {
            put(m_out, View(m_pieces.valueStart));
        }
    }

    // The column number of member k, counted from 1, in units.
    const Text& columnNumber(std::size_t k) {
        char digits[24];
        char* const end = std::to_chars(digits, digits + sizeof digits, k + 1).ptr;
        m_number.assign(digits + 0, end);
        return m_number;
    }

    BufferedWriter& m_out;
    int& m_step;
    const bool m_numbered;
    const Pieces<Unit> m_pieces;
    HeaderFields<Unit> m_keys;
    // The expanded form: the joints one after another, and where each ends.
    Text m_joints;
    std::vector<std::size_t> m_jointEnds;
    std::size_t m_field = 0;
    // The walking form: where the next key is in the store.
    std::size_t m_key = 0;
    Text m_number;
};

} // namespace tessaline
