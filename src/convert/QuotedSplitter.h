// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BlockScan.h"
#include "Failure.h"
#include "FieldEvents.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace tessaline {

// Cuts records into fields the RFC 4180 way, as their units arrive in chunks cut anywhere, and
// tells the writer what Splitter tells it: beginRow(), piece() for each stretch of a field,
// nextField() at each delimiter, endRow(); emptyRow() for an empty line; and an unquoted field
// that comes whole as FieldEvents.h says.
//
// A field that begins with `"` runs to the next `"` that is not doubled; `""` inside it is one
// `"`, and delimiters, CR and LF inside it belong to the value, so a record may span lines. The
// quotes themselves are not part of the value; text between the closing quote and the next
// delimiter is. A `"` inside a field that did not begin with one is an ordinary character. At the
// start of a field a quote wins over a delimiter that begins with one. Outside quotes, CR LF, a
// lone LF and a lone CR end a record, and a line end at the very end adds none. An empty
// delimiter (the caller passes one for a delimiter that can never match) splits nothing.
//
// A quote still open at the end throws UnclosedQuote "line N: unclosed quote", N being the
// physical line (1-based, counted at CR LF, lone LF and lone CR) on which it opened.
class UnclosedQuote final : public Failure {
public:
    using Failure::Failure;
};

template <typename Unit, typename Writer> class QuotedSplitter {
public:
    using View = std::basic_string_view<Unit>;

    QuotedSplitter(View delimiter, Writer& writer)
        : m_delimiter(delimiter), m_writer(writer), m_delimiterStart(delimiter.empty() ? kCr : delimiter[0]),
          m_stops(UnitsOf<Unit>(m_delimiterStart, kQuote, kCr, kLf)) {}

    // Takes what it can of `data`; returns how many units it took. Units it leaves may begin a
    // delimiter, or be a quote whose meaning the next unit decides; `atEnd` says that no chunk
    // follows.
    std::size_t feed(View data, bool atEnd) {
        const std::size_t size = data.size();
        std::size_t pos = 0;
        bool fieldBegins = false; // the field at pos begins there, or its value after the quote
        m_stops.reset();
        if (m_pendingCr && size > 0) {
            m_pendingCr = false;
            if (data[0] == kLf)
                pos = 1;
        }
        while (pos < size) {
            switch (m_state) {
            case State::BetweenRecords:
                if (data[pos] == kLf || data[pos] == kCr) {
                    m_writer.emptyRow();
                    pos = afterLineEnd(data, pos, atEnd);
                    continue;
                }
                m_writer.beginRow();
                m_state = State::FieldStart;
                continue;
            case State::FieldStart:
                if (data[pos] == kQuote) {
                    m_quoteLine = m_line;
                    m_state = State::Quoted;
                    ++pos;
                } else {
                    m_state = State::Unquoted;
                }
                fieldBegins = true;
                continue;
            case State::Unquoted:
            case State::Quoted: {
                bool wait = false;
                pos = m_state == State::Quoted
                          ? quoted(data, pos, atEnd, std::exchange(fieldBegins, false), wait)
                          : unquoted(data, pos, atEnd, std::exchange(fieldBegins, false), wait);
                if (wait && pos < size)
                    return pos;
                continue;
            }
            }
        }
        if (atEnd) {
            if (m_state == State::Quoted)
                throw UnclosedQuote(QStringLiteral("line %1: unclosed quote").arg(m_quoteLine));
            if (m_state != State::BetweenRecords) {
                m_writer.endRow();
                m_state = State::BetweenRecords;
            }
        }
        return pos;
    }

    // Whether the next chunk goes on with a quoted value, whose stretches may hold line ends.
    bool inQuotedValue() const noexcept { return m_state == State::Quoted; }

private:
    enum class State { BetweenRecords, FieldStart, Unquoted, Quoted };
    static constexpr Unit kCr = Unit('\r');
    static constexpr Unit kLf = Unit('\n');
    static constexpr Unit kQuote = Unit('"');

    // A stretch of `data`, known to lie within it.
    static View slice(View data, std::size_t from, std::size_t length) noexcept {
        return View(data.data() + from, length);
    }

    // Past the line end at `at`, counting it; a CR at the end of the chunk may pair with an LF
    // at the start of the next.
    std::size_t afterLineEnd(View data, std::size_t at, bool atEnd) {
        ++m_line;
        if (data[at] == kCr) {
            if (at + 1 < data.size())
                return at + (data[at + 1] == kLf ? 2 : 1);
            m_pendingCr = !atEnd;
        }
        return at + 1;
    }

    // unquoted() and quoted() are inlined whatever the writer: a run of quoted fields goes back and
    // forth between them and feed() at every field.
    //
    // The rest of an unquoted field from `pos` (all of it when `begins`), and of the unquoted
    // fields and records that follow it in one go: returns where to go on, in the state it leaves.
    // Sets `wait` when the chunk ended inside a field; then the units from the returned position
    // on may begin a delimiter, and are left for the next chunk.
    TESSALINE_INLINE std::size_t unquoted(View data, std::size_t pos, bool atEnd, bool begins, bool& wait) {
        const std::size_t size = data.size();
        const std::size_t length = m_delimiter.size();
        // Whether the field at `at` is read here too: one that opens with a quote is not.
        const auto unquotedFieldAt = [&](std::size_t at) { return at < size && data[at] != kQuote; };
        for (std::size_t from = pos;;) {
            const std::size_t hit = m_stops.next(data, from);
            if (hit == size) {
                const std::size_t keep = atEnd || length == 0 ? 0 : std::min(length - 1, size - pos);
                m_writer.piece(slice(data, pos, size - keep - pos));
                wait = true;
                return size - keep;
            }
            if (data[hit] == kCr || data[hit] == kLf) {
                EndFieldThenEndRow(m_writer, slice(data, pos, hit - pos), begins);
                m_state = State::BetweenRecords;
                pos = from = afterLineEnd(data, hit, atEnd);
                if (!unquotedFieldAt(pos) || data[pos] == kCr || data[pos] == kLf)
                    return pos;
                m_writer.beginRow();
                m_state = State::Unquoted;
                begins = true;
                continue;
            }
            if (data[hit] != m_delimiterStart) {
                // A quote inside a field that did not open with one.
                from = hit + 1;
                continue;
            }
            if (length == 1 ||
                (size - hit >= length &&
                 std::char_traits<Unit>::compare(data.data() + hit, m_delimiter.data(), length) == 0)) {
                EndFieldThenNext(m_writer, slice(data, pos, hit - pos), begins);
                pos = from = hit + length;
                if (!unquotedFieldAt(pos)) {
                    m_state = State::FieldStart;
                    return pos;
                }
                begins = true;
                continue;
            }
            from = hit + 1;
        }
    }

    // The rest of a quoted field from `pos` (all of its value when `begins`): returns where to go
    // on. Sets `wait` when the chunk ended inside the field, or with a quote whose meaning the
    // next unit decides (then left for the next chunk).
    TESSALINE_INLINE std::size_t quoted(View data, std::size_t pos, bool atEnd, bool begins, bool& wait) {
        const std::size_t size = data.size();
        for (std::size_t from = pos;;) {
            const std::size_t hit = m_stops.next(data, from);
            if (hit == size) {
                m_writer.piece(slice(data, pos, size - pos));
                m_crBeforeChunk = size > 0 && data[size - 1] == kCr;
                wait = true;
                return size;
            }
            if (data[hit] != kQuote && data[hit] != kCr && data[hit] != kLf) {
                // A delimiter inside the value.
                from = hit + 1;
                continue;
            }
            if (data[hit] != kQuote) {
                // A line end inside the value: counted, CR LF once.
                const bool afterCr = hit > 0 ? data[hit - 1] == kCr : m_crBeforeChunk;
                if (!(data[hit] == kLf && afterCr))
                    ++m_line;
                from = hit + 1;
                continue;
            }
            m_crBeforeChunk = false;
            if (hit + 1 == size && !atEnd) {
                m_writer.piece(slice(data, pos, hit - pos));
                wait = true;
                return hit;
            }
            if (hit + 1 < size && data[hit + 1] == kQuote) {
                m_writer.piece(slice(data, pos, hit + 1 - pos)); // one quote of the pair
                begins = false;
                pos = from = hit + 2;
                continue;
            }
            if (m_delimiter.size() == 1 && hit + 1 < size && data[hit + 1] == m_delimiter[0]) {
                // The usual end of a quoted field: the delimiter right after its closing quote.
                EndFieldThenNext(m_writer, slice(data, pos, hit - pos), begins);
                m_state = State::FieldStart;
                return hit + 2;
            }
            m_writer.piece(slice(data, pos, hit - pos));
            m_state = State::Unquoted;
            return hit + 1;
        }
    }

    View m_delimiter;
    Writer& m_writer;
    State m_state = State::BetweenRecords;
    bool m_pendingCr = false;
    bool m_crBeforeChunk = false;
    qsizetype m_line = 1;
    qsizetype m_quoteLine = 1;
    // What either kind of field stops at: where a delimiter may start (an unquoted field ends
    // there), a quote (a quoted field ends there) and the line ends; each skips the others' stops.
    // One cursor for both, so that each block of the text is masked once.
    Unit m_delimiterStart;
    BlockCursor<Unit, UnitsOf<Unit>> m_stops;
};

} // namespace tessaline
