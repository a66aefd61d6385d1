// SPDX-License-Identifier: GPL-3.0-or-later
#include "HeaderRecord.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

using namespace tessaline;

namespace {

// Fields around the lengths where the prefix takes one unit more, given in stretches as a
// splitter gives them, must read back whole and in order, and keep their lengths when a mark is
// set on them.
template <typename Unit> void FieldsReadBackWithTheirMarks() {
    using Text = std::basic_string<Unit>;
    const std::size_t lengths[] = {0, 1, 31, 32, 8191, 8192, 1u << 20, 0, 3};
    std::vector<Text> fields;
    HeaderFields<Unit> store;
    for (std::size_t k = 0; k < std::size(lengths); ++k) {
        Text field(lengths[k], Unit('a' + k));
        if (!field.empty())
            field.back() = Unit(0x7F + k); // units with the high bit of a byte set
        fields.push_back(field);
        for (std::size_t at = 0; at < field.size(); at += 5000)
            store.append(std::basic_string_view<Unit>(field).substr(at, 5000));
        EXPECT_EQ(store.pending(), field);
        store.endField();
    }
    ASSERT_EQ(store.size(), fields.size());
    std::vector<std::size_t> offsets;
    for (std::size_t offset = 0; !store.atEnd(offset); offset = store.at(offset).next)
        offsets.push_back(offset);
    ASSERT_EQ(offsets.size(), fields.size());
    for (std::size_t k = 0; k < offsets.size(); ++k)
        store.setMark(offsets[k], unsigned(k % 4));
    for (std::size_t k = 0; k < offsets.size(); ++k) {
        SCOPED_TRACE(k);
        const auto field = store.at(offsets[k]);
        EXPECT_TRUE(field.text == fields[k]);
        EXPECT_EQ(field.mark, k % 4);
        EXPECT_EQ(field.next, k + 1 < offsets.size() ? offsets[k + 1] : store.units());
    }
}

TEST(HeaderFields, FieldsReadBackWithTheirMarks8Bit) {
    FieldsReadBackWithTheirMarks<char>();
}

TEST(HeaderFields, FieldsReadBackWithTheirMarksUtf16) {
    FieldsReadBackWithTheirMarks<char16_t>();
}

} // namespace
