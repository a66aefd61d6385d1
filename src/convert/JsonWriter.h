// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BareValue.h"
#include "JsonKeys.h"
#include "JsonText.h"
#include "RawFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace tessaline {

// Writes standard JSON from the events of a splitter, behind HeaderThenRows: one compact object
// per record, members in the order of the fields, every value a string. As an array (`[` LF, the
// objects joined by `,` LF, LF `]` LF; `[]` LF without objects) or as JSON Lines (each object
// ended by LF; nothing without objects). An empty line gives no object; a short row leaves out
// the names it has no value for. Output is UTF-8 whatever the input: `char` units must be
// well-formed UTF-8 (pieces may cut a character: only ASCII is escaped), char16_t units are UTF-16.
// `Typed` writers write the values that BareValue.h allows bare; the others pay nothing for it.
template <typename Unit, bool Typed = false> class JsonWriter {
public:
    using View = std::basic_string_view<Unit>;

    // `step` is set as the layout sets it, so that a failure reports a comparable place.
    struct Steps {
        int object, member, close, end;
    };

    JsonWriter(BufferedWriter& out, bool lines, int& step, Steps steps, BareValues bare = {})
        : m_out(out), m_lines(lines), m_step(step), m_steps(steps), m_value(bare) {}

    void headerPiece(View text) {
        KeySink sink{m_keys};
        writeText(sink, text);
    }

    void endHeaderField() {
        KeySink sink{m_keys};
        FinishJsonString(sink, m_pending);
        m_keys.endField();
    }

    void endHeader() {
        m_keys.finish();
        if (m_keys.expanded()) {
            // Each row opens with one piece: what closes the row before it, `{`, and the first
            // member's opening.
            std::string first;
            if (m_keys.size() > 0)
                first = m_keys.openings()[0];
            else
                m_keys.extraMember(0, first);
            // Built by append() alone: GCC 12 warns falsely of replace() and of `+` at -O3 (-Wrestrict).
            const std::string_view member = std::string_view(first).substr(2);
            for (auto [open, rowFirst] : {std::pair{&m_firstRowOpen, true}, std::pair{&m_rowOpen, false}}) {
                open->assign(rowPrefix(rowFirst));
                open->append(1, '{');
                open->append(member);
            }
        }
        m_members = m_keys.expanded() ? m_keys.openings().size() : 0;
    }

    TESSALINE_INLINE void beginRow() {
        m_step = m_steps.object;
        m_field = 0;
        if (m_keys.expanded()) [[likely]]
            write(m_objects == 0 ? std::string_view(m_firstRowOpen) : std::string_view(m_rowOpen));
        else
            openWalkedRow();
        m_step = m_steps.member;
    }

    // A typed writer judges a field that comes in one piece (most do) when it ends, as it lies in
    // the buffer; only the units of a field in several pieces are held (BareValue.h).
    TESSALINE_INLINE void piece(View text) {
        if constexpr (Typed) {
            if (m_pieces == 0) [[likely]] {
                m_first = text;
                m_pieces = 1;
            } else {
                laterPiece(text);
            }
        } else {
            writeValue(text);
        }
    }

    // Told before each buffer that the splitter cuts (endChunk() after it), and whether a field
    // of it may hold a line end (the buffer goes on with a quoted value). When nothing in a
    // buffer of 8-bit units that a field may hold needs an escape, its fields are copied as they
    // are; else a piece is copied as it is when the buffer's escape masks show nothing to escape
    // in it.
    void beginChunk(View chunk, bool lineEndsInFields) {
        if constexpr (std::is_same_v<Unit, char>) {
            m_chunk = chunk;
            m_lastPadded = chunk.size() >= 16 ? std::uintptr_t(chunk.data() + chunk.size() - 16) : 0;
            m_escapes.reset();
            m_cleanChunk =
                lineEndsInFields ? FindJsonEscape(chunk, 0) == chunk.size() : OnlyLineEndsNeedEscapes(chunk);
        }
    }

    // Told after each buffer that beginChunk() announced, before its units are reused.
    void endChunk() {
        if constexpr (Typed) {
            if (m_pieces == 1)
                laterPiece(View()); // the field goes on in the next buffer: what it has is held
        }
    }

    TESSALINE_INLINE void nextField() { openNextMember(endValue()); }

    // The row's `"}` is written by what follows it: the next row's opening or the end.
    TESSALINE_INLINE void endRow() {
        m_step = m_steps.close;
        m_bare = endValue();
        finishString();
        ++m_objects;
    }

    // A field that came whole, then the delimiter or the end of the record (FieldEvents.h): a
    // typed writer judges it at once.
    TESSALINE_INLINE void fieldThenNext(View text) requires Typed { openNextMember(writeWhole(text)); }

    TESSALINE_INLINE void fieldThenEndRow(View text) requires Typed {
        m_step = m_steps.close;
        m_bare = writeWhole(text);
        finishString();
        ++m_objects;
    }

    void emptyRow() {}

    void end() {
        m_step = m_steps.end;
        if (m_objects > 0)
            write("\"}");
        if (m_lines)
            write(m_objects == 0 ? std::string_view() : std::string_view("\n"));
        else
            write(m_objects == 0 ? std::string_view("[]\n") : std::string_view("\n]\n"));
    }

private:
    // Writes the fixed text between values, such as what opens a member (which ends with the
    // quote that opens its value). `bytes` is never empty after a value.
    TESSALINE_INLINE void write(std::string_view bytes) {
        if constexpr (Typed) {
            // What follows a value starts with the quote that closes it, which a bare one has not.
            bytes.remove_prefix(std::exchange(m_bare, false) ? 1 : 0);
        }
        m_out.write(bytes.data(), bytes.size());
    }

    // Writes units of a string value.
    TESSALINE_INLINE void writeValue(View text) {
        if constexpr (std::is_same_v<Unit, char>) {
            if (m_cleanChunk || clean(text)) {
                m_out.write(text.data(), text.size());
                return;
            }
        }
        writeText(m_out, text);
    }

    // A piece after the first of a field: the field's pieces go through BareValue.
    void laterPiece(View text) {
        if (m_pieces == 1) {
            m_pieces = 2;
            laterPiece(m_first);
        }
        if (m_value.undecided()) {
            if (m_value.take(text))
                return;
            writeValue(m_value.held()); // the field is text: what was held, then the rest as it comes
        }
        writeValue(text);
    }

    // Writes a bare value in place of the string that the member's opening began: its quote,
    // the last byte written, goes. Then what follows the value must leave out its first byte,
    // the quote that would close the string.
    TESSALINE_INLINE void writeBare(View text) {
        m_out.dropLastByte();
        if constexpr (std::is_same_v<Unit, char>)
            m_out.write(text.data(), text.size());
        else
            writeText(m_out, text); // ASCII
    }

    // Writes the rest of the field's value; true when it is bare.
    TESSALINE_INLINE bool endValue() {
        if constexpr (Typed) {
            const bool bare = m_pieces < 2 ? writeWhole(m_pieces == 1 ? m_first : View()) // none: empty
                                           : endPieces();
            m_pieces = 0;
            return bare;
        }
        return false;
    }

    TESSALINE_INLINE bool writeWhole(View text) { return writeAs(m_value.whole(text, padded(text)), text); }

    // The end of a field that came in several pieces.
    bool endPieces() {
        const bool bare = m_value.undecided() && writeAs(m_value.ending(), m_value.held());
        m_value.reset();
        return bare;
    }

    // Writes the value `text` as `ending` says: true when it is bare.
    TESSALINE_INLINE bool writeAs(typename BareValue<Unit>::Ending ending, View text) {
        using Ending = typename BareValue<Unit>::Ending;
        switch (ending) {
        case Ending::Text:
            writeValue(text);
            return false;
        case Ending::Bare:
            writeBare(text);
            return true;
        case Ending::Null:
            writeBare(View(kNull));
            return true;
        }
        return false;
    }

    TESSALINE_INLINE void openNextMember(bool afterBare) {
        finishString();
        if (++m_field < m_members) [[likely]] {
            const std::string_view opening = m_keys.openings()[m_field];
            m_out.write(opening.data() + afterBare, opening.size() - afterBare);
        } else {
            m_bare = afterBare;
            laterMember();
        }
    }

    // Whether the 16 bytes from the start of `text`, a field of the current buffer, lie in it.
    TESSALINE_INLINE bool padded(View text) const noexcept {
        if constexpr (std::is_same_v<Unit, char>)
            return std::uintptr_t(text.data()) <= m_lastPadded;
        else
            return false;
    }

    template <typename Sink> void writeText(Sink& sink, View text) {
        if constexpr (std::is_same_v<Unit, char>)
            WriteJsonString(sink, text);
        else
            WriteJsonString(sink, text, m_pending);
    }

    TESSALINE_INLINE void finishString() {
        if constexpr (!std::is_same_v<Unit, char>)
            FinishJsonString(m_out, m_pending);
    }

    // What comes before a row's `{`: the close of the row before it, if any.
    std::string_view rowPrefix(bool first) const {
        if (first)
            return m_lines ? std::string_view() : std::string_view("[\n");
        return m_lines ? std::string_view("\"}\n") : std::string_view("\"},\n");
    }

    void openWalkedRow() {
        write(rowPrefix(m_objects == 0));
        m_keys.startWalk(m_walk);
        laterMember();
    }

    // The opening of a member that was not built ahead: a member of a header that is walked, or
    // one beyond the header. The first of a row opens the object.
    void laterMember() {
        if (m_field >= m_keys.size() || !m_keys.nextMember(m_walk, m_opening))
            m_keys.extraMember(m_field, m_opening);
        std::string_view opening = m_opening;
        if (m_field == 0) {
            write("{");
            opening.remove_prefix(2);
        }
        write(opening);
    }

    // Whether `text`, a stretch of the current buffer, holds nothing to escape.
    bool clean(std::string_view text) {
        const auto offset = std::uintptr_t(text.data()) - std::uintptr_t(m_chunk.data());
        return offset <= m_chunk.size() && text.size() <= m_chunk.size() - offset &&
               m_escapes.next(m_chunk, offset, offset + text.size()) == offset + text.size();
    }

    struct KeySink {
        JsonKeys& keys;
        void write(const char* data, std::size_t size) { keys.append(std::string_view(data, size)); }
    };

    BufferedWriter& m_out;
    const bool m_lines;
    int& m_step;
    const Steps m_steps;
    JsonKeys m_keys;
    JsonKeys::Walk m_walk;
    std::string m_firstRowOpen;
    std::string m_rowOpen;
    std::string m_opening;
    // Members whose openings are built: the header's when expanded, else none.
    std::size_t m_members = 0;
    std::size_t m_field = 0;
    std::size_t m_objects = 0;
    char16_t m_pending = 0;
    static constexpr Unit kNull[] = {Unit('n'), Unit('u'), Unit('l'), Unit('l'), Unit(0)};
    bool m_cleanChunk = false;
    std::string_view m_chunk;
    std::uintptr_t m_lastPadded = 0; // the last address of m_chunk with 16 bytes from it in m_chunk
    BlockCursor<char, JsonEscapes<>> m_escapes{JsonEscapes<>()};
    struct NoValues {
        explicit NoValues(BareValues) {}
    };
    [[no_unique_address]] std::conditional_t<Typed, BareValue<Unit>, NoValues> m_value;
    bool m_bare = false; // the last value was written bare, and write() has not yet written after it
    // Of the field being read, by a typed writer: how many pieces came (2: more than one), and
    // the first, which lies in the current buffer.
    int m_pieces = 0;
    View m_first;
};

} // namespace tessaline
