#pragma once

#include "HeaderRecord.h"
#include "JsonKeys.h"
#include "JsonText.h"
#include "RawFile.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tessaline {

// Writes standard JSON from the events of a splitter (behind HeaderThenRows): one compact object
// per record, members in the order of the fields, every value a string. As an array (`[` LF, the
// objects joined by `,` LF, LF `]` LF; `[]` LF without objects) or as JSON Lines (each object
// ended by LF; nothing without objects). An empty line gives no object; a short row leaves out
// the names it has no value for. Output is UTF-8 whatever the input: `char` units must be
// well-formed UTF-8, char16_t units are UTF-16.
template <typename Unit> class JsonWriter {
public:
    using View = std::basic_string_view<Unit>;

    // `step` is set as the layout sets it, so that a failure reports a comparable place.
    struct Steps {
        int open, object, member, close, end;
    };

    JsonWriter(BufferedWriter& out, bool lines, int& step, Steps steps)
        : m_out(out), m_lines(lines), m_step(step), m_steps(steps) {}

    void setHeader(HeaderFields<Unit> header) {
        std::string name;
        for (std::size_t i = 0; i < header.size(); ++i) {
            name.clear();
            StringSink sink{name};
            writeText(sink, header.field(i));
            FinishJsonString(sink, m_pending);
            m_keys.add(name);
        }
        m_keys.finish();
        // Each member's opening, ready to copy: `{"name":"` for the first, `","name":"` after.
        for (std::size_t i = 0; i < m_keys.size(); ++i) {
            renderMember(i, m_keys.name(i), m_members);
            m_memberEnds.push_back(m_members.size());
        }
    }

    void beginRow() {
        m_step = m_steps.object;
        if (!m_lines)
            write(m_objects == 0 ? std::string_view("[\n") : std::string_view(",\n"));
        m_field = 0;
        startMember();
        m_step = m_steps.member;
    }

    void piece(View text) { writeText(m_out, text); }

    void nextField() {
        FinishJsonString(m_out, m_pending);
        ++m_field;
        startMember();
    }

    void endRow() {
        m_step = m_steps.close;
        FinishJsonString(m_out, m_pending);
        write(m_lines ? std::string_view("\"}\n") : std::string_view("\"}"));
        ++m_objects;
    }

    void emptyRow() {}

    void end() {
        m_step = m_steps.end;
        if (!m_lines)
            write(m_objects == 0 ? std::string_view("[]\n") : std::string_view("\n]\n"));
    }

private:
    void write(std::string_view bytes) { m_out.write(bytes.data(), bytes.size()); }

    template <typename Sink> void writeText(Sink& sink, View text) {
        if constexpr (std::is_same_v<Unit, char>)
            WriteJsonString(sink, text);
        else
            WriteJsonString(sink, text, m_pending);
    }

    static void renderMember(std::size_t field, std::string_view name, std::string& out) {
        out += field == 0 ? "{\"" : "\",\"";
        out += name;
        out += "\":\"";
    }

    void startMember() {
        if (m_field < m_keys.size()) {
            const std::size_t begin = m_field == 0 ? 0 : m_memberEnds[m_field - 1];
            m_out.write(m_members.data() + begin, m_memberEnds[m_field] - begin);
            return;
        }
        m_keys.extraName(m_field, m_extraName);
        m_extraMember.clear();
        renderMember(m_field, m_extraName, m_extraMember);
        write(m_extraMember);
    }

    BufferedWriter& m_out;
    const bool m_lines;
    int& m_step;
    const Steps m_steps;
    JsonKeys m_keys;
    std::string m_members;
    std::vector<std::size_t> m_memberEnds;
    std::string m_extraName;
    std::string m_extraMember;
    std::size_t m_field = 0;
    std::size_t m_objects = 0;
    char16_t m_pending = 0;
};

} // namespace tessaline
