#include "JsonKeys.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace tessaline;

namespace {

struct KeysCase {
    const char* name;
    std::vector<std::string> header;
    // The unique names of the header's fields.
    std::vector<std::string> names;
    // 0-based columns beyond the header, and their names.
    std::vector<std::pair<std::size_t, std::string>> extras;
};

void PrintTo(const KeysCase& c, std::ostream* os) {
    *os << c.name;
}

std::string Opening(const std::string& name) {
    return std::string(JsonKeys::kMemberStart) + name + std::string(JsonKeys::kMemberEnd);
}

std::vector<std::string> Walked(JsonKeys& keys, std::size_t most = ~std::size_t{0}) {
    std::vector<std::string> openings;
    JsonKeys::Walk walk;
    keys.startWalk(walk);
    for (std::string opening; openings.size() < most && keys.nextMember(walk, opening);)
        openings.push_back(opening);
    return openings;
}

class KeysTable : public testing::TestWithParam<KeysCase> {};

// A header is either expanded once or walked for every row; both must give the same names, row
// after row, also after a short row.
TEST_P(KeysTable, ExpandedAndWalkedHeadersGiveTheSameNames) {
    const KeysCase& c = GetParam();
    std::vector<std::string> expected;
    for (const std::string& name : c.names)
        expected.push_back(Opening(name));
    for (const std::size_t limit : {JsonKeys::kExpandedLimit, std::size_t{0}}) {
        SCOPED_TRACE(limit);
        JsonKeys keys(limit);
        for (const std::string& name : c.header) {
            // In two stretches, as a splitter may give it.
            keys.append(std::string_view(name).substr(0, 1));
            keys.append(std::string_view(name).substr(std::min<std::size_t>(1, name.size())));
            keys.endField();
        }
        keys.finish();
        ASSERT_EQ(keys.size(), c.header.size());
        ASSERT_EQ(keys.expanded(), limit != 0 || c.header.empty());
        if (keys.expanded()) {
            EXPECT_EQ(std::vector<std::string>(keys.openings().begin(), keys.openings().end()), expected);
        } else {
            EXPECT_EQ(Walked(keys), expected);
            Walked(keys, 2);
            EXPECT_EQ(Walked(keys), expected);
        }
        for (const auto& [column, name] : c.extras) {
            std::string opening;
            keys.extraMember(column, opening);
            EXPECT_EQ(opening, Opening(name)) << "column " << column;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Headers, KeysTable,
    testing::Values(KeysCase{"Distinct", {"a", "b", "c"}, {"a", "b", "c"}, {{3, "4"}, {9, "10"}}},
                    KeysCase{"NoFields", {}, {}, {{0, "1"}, {1, "2"}}},
                    KeysCase{"Repeats", {"a", "a", "b", "a"}, {"a", "a_2", "b", "a_3"}, {}},
                    KeysCase{"EmptyNamesRepeat", {"", "", " ", ""}, {"", "_2", " ", "_3"}, {}},
                    KeysCase{"RepeatsSkipNamesHeldLater",
                             {"x", "x", "x_2", "x_3", "x", "x"},
                             {"x", "x_4", "x_2", "x_3", "x_5", "x_6"},
                             {}},
                    KeysCase{"HeldNameAheadOfItsBase", {"a_2", "a", "a"}, {"a_2", "a", "a_3"}, {}},
                    KeysCase{"ExtrasGoOnAfterTheRepeats",
                             {"5", "5", "5_3", "x"},
                             {"5", "5_2", "5_3", "x"},
                             {{4, "5_4"}, {5, "6"}}},
                    KeysCase{"ExtrasGoOnAfterPlainRepeats", {"3", "3"}, {"3", "3_2"}, {{2, "3_3"}, {3, "4"}}},
                    KeysCase{"ExtrasSkipHeldNames", {"3", "3_2"}, {"3", "3_2"}, {{2, "3_3"}, {3, "4"}}}),
    [](const auto& p) { return std::string(p.param.name); });

} // namespace
