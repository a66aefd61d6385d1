// SPDX-License-Identifier: GPL-3.0-or-later
#include "JsonText.h"

#include <gtest/gtest.h>

#include <string>

using namespace tessaline;

namespace {

// Both scans test blocks of bytes at once: every byte that needs an escape must be found at every
// place in a block and in the tail behind the last whole block.
TEST(JsonText, ScansFindEveryEscapeAtEveryPlace) {
    const std::string clean(150, 'a');
    for (unsigned byte = 0; byte < 0x100; ++byte) {
        const bool needs = byte < 0x20 || byte == '"' || byte == '\\';
        const bool lineEnd = byte == '\r' || byte == '\n';
        for (std::size_t at = 0; at < clean.size(); at += 7) {
            std::string text = clean;
            text[at] = char(byte);
            SCOPED_TRACE(testing::Message() << "byte " << byte << " at " << at);
            EXPECT_EQ(FindJsonEscape(text, 0), needs ? at : text.size());
            EXPECT_EQ(FindJsonEscape(text, at + 1), text.size());
            EXPECT_EQ(OnlyLineEndsNeedEscapes(text), !needs || lineEnd);
        }
    }
}

TEST(JsonText, EscapesByNameOrInLowerCaseHex) {
    struct Sink {
        std::string text;
        void write(const char* data, std::size_t size) { text.append(data, size); }
    } sink;
    static constexpr char kText[] = "a\"\\\b\f\n\r\t\x01\x1f/\x7f\xC3\xA9\0";
    WriteJsonString(sink, std::string_view(kText, sizeof kText - 1));
    EXPECT_EQ(sink.text, "a\\\"\\\\\\b\\f\\n\\r\\t\\u0001\\u001f/\x7f\xC3\xA9\\u0000");
}

} // namespace
