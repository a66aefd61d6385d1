// SPDX-License-Identifier: GPL-3.0-or-later
#include "JsonKeys.h"
#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace tessaline;

namespace {

using tessaline::test::PrintTo;

// One header, split into fields, with the names the keys must give and the names of columns past
// its end.
struct KeysCase {
    const char* name;
    std::vector<std::string> header;
    // The unique names of the header's fields.
    std::vector<std::string> names;
    // 0-based columns beyond the header, and their names.
    std::vector<std::pair<std::size_t, std::string>> extras;
};

// An opening is kMemberStart, the name and kMemberEnd; the tests compare whole openings, not bare
// names.
std::string Opening(const std::string& name) {
    return std::string(JsonKeys::kMemberStart) + name + std::string(JsonKeys::kMemberEnd);
}

// Collects openings from nextMember until it returns false or most have been taken, so a small
// most leaves a walk unfinished.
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
    // Each case runs twice: with kExpandedLimit the openings are built once, with limit 0 they are
    // walked; an empty header counts as expanded either way.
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
            // A walk dropped after two members must not change the next full walk.
            Walked(keys, 2);
            EXPECT_EQ(Walked(keys), expected);
        }
        // A column past the header is named by its 1-based number, unless that name is taken.
        for (const auto& [column, name] : c.extras) {
            std::string opening;
            keys.extraMember(column, opening);
            EXPECT_EQ(opening, Opening(name)) << "column " << column;
        }
    }
}

// A repeat takes its name plus the next free suffix from _2 on, skipping names held anywhere in
// the header: with x_2 and x_3 held later, the second x becomes x_4. Extras follow the same rule:
// in "ExtrasGoOnAfterTheRepeats" column 4 would be "5", which is taken, and 5_2 and 5_3 are taken
// too, so it is 5_4, while column 5 is plainly "6".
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

// Headers too long to count by their fields: the table is made for an estimate of their distinct
// names. It must still make every name unique, and take about 6 bytes a distinct name and 12
// more a name that repeats, whatever the number of fields.
TEST(LongHeaders, NamesStayUniqueAndTheTableFitsTheDistinctNames) {
    // Short names: every string of one to three characters of `kAlphabet`, in order.
    const std::string kAlphabet = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // Every name of one to three characters in alphabet order: 62 + 3844 + 238328 = 242234 names.
    std::vector<std::string> shortNames;
    for (std::size_t length = 1; length <= 3; ++length) {
        std::string name(length, kAlphabet[0]);
        for (bool more = true; more;) {
            shortNames.push_back(name);
            std::size_t i = length;
            // Counts like an odometer: trailing last characters wrap to the first one and the
            // character before them steps up; when all wrap, that length is done.
            for (; i > 0 && name[i - 1] == kAlphabet.back(); --i)
                name[i - 1] = kAlphabet[0];
            more = i > 0;
            if (more)
                name[i - 1] = kAlphabet[kAlphabet.find(name[i - 1]) + 1];
        }
    }
    // Each case gives the header, the names it must walk to, and how many names are distinct and
    // how many repeat.
    const struct {
        const char* name;
        std::vector<std::string> header;
        std::vector<std::string> names;
        std::size_t distinct;
        std::size_t repeating;
    } cases[] = {
        {"distinct short names", shortNames, shortNames, shortNames.size(), 0},
        {"one empty name", std::vector<std::string>(300000), {}, 1, 1},
        {"every name twice", {}, {}, shortNames.size(), shortNames.size()},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        // The third case is built here: each short name followed by a copy, renamed with _2.
        if (c.header.empty()) {
            for (const std::string& name : shortNames) {
                c.header.insert(c.header.end(), {name, name});
                c.names.insert(c.names.end(), {name, name + "_2"});
            }
        } else if (c.names.empty()) {
            for (std::size_t k = 0; k < c.header.size(); ++k)
                c.names.push_back(k == 0 ? std::string() : "_" + std::to_string(k + 1));
        }
        // Each case has more than 65536 fields.
        ASSERT_GT(c.header.size(), std::size_t{1} << 16);
        JsonKeys keys(0);
        std::size_t text = 0;
        for (const std::string& name : c.header) {
            keys.append(name);
            keys.endField();
            text += name.size() + 1;
        }
        keys.finish();
        // The table may take the header text plus 7 bytes a distinct name, 13 more a repeating
        // one, and 64 KiB; for 300000 empty names that is 300000 + 7 + 13 + 65536 bytes.
        EXPECT_LE(keys.footprint(), text + 7 * c.distinct + 13 * c.repeating + (std::size_t{64} << 10));
        const std::vector<std::string> walked = Walked(keys);
        ASSERT_EQ(walked.size(), c.names.size());
        for (std::size_t k = 0; k < walked.size(); ++k)
            ASSERT_EQ(walked[k], Opening(c.names[k])) << "field " << k;
        std::string extra;
        keys.extraMember(c.header.size(), extra);
        // The first column past the header is named by its count plus one; 300000 fields give
        // "300001".
        EXPECT_EQ(extra, Opening(std::to_string(c.header.size() + 1)));
    }
}

// A table reset for n names must hold at least n and have at most n * 8 / 7 + 32 slots; for 1000
// that is at most 1174.
TEST(NameTable, HoldsAsManyNamesAsItWasMadeFor) {
    for (const std::size_t names :
         {std::size_t{0}, std::size_t{13}, std::size_t{1000}, std::size_t{100000}}) {
        SCOPED_TRACE(names);
        NameTable table;
        table.reset(names);
        EXPECT_LE(table.slotCount(), names * 8 / 7 + 32);
        // Hashes that share their tag, so that only the names tell slots apart, spread over the
        // groups; offsets stand for the names.
        const auto hashOf = [](std::size_t offset) {
            // Shifting left by 7 leaves the low 7 bits zero in every hash.
            return std::uint64_t(offset) * 0x9E3779B97F4A7C15u << 7;
        };
        std::size_t added = 0;
        // Inserts offsets 0, 1, 2 and so on until insert returns kNotFound, the table being full.
        while (table.insert(hashOf(added), std::uint32_t(added)) != NameTable::kNotFound)
            ++added;
        EXPECT_GE(added, names);
        // Every inserted offset must be found in a slot holding it, and the offset `added`, never
        // inserted, must not be found.
        for (std::size_t offset = 0; offset <= added; ++offset) {
            const std::size_t slot =
                table.find(hashOf(offset), [&](std::size_t held) { return held == offset; });
            if (offset < added)
                ASSERT_TRUE(slot != NameTable::kNotFound && table.offset(slot) == offset) << offset;
            else
                EXPECT_EQ(slot, NameTable::kNotFound);
        }
    }
}

} // namespace
