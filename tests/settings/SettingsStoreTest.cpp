// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingsStore.h"

#include "Failure.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace tessaline {
namespace {

// Each test gets a settings file path in its own temporary folder. dir is declared first, so file
// can be built from it.
class SettingsStoreTest : public testing::Test {
protected:
    test::TempDir dir;
    QString file = dir.path(QStringLiteral("Tessaline.conf"));
};

TEST_F(SettingsStoreTest, AbsentKeyGivesTheDefaultAndWritesNothing) {
    SettingsStore store(file);
    EXPECT_EQ(store.ReadSetting(QStringLiteral("Other"), QStringLiteral("|")), QStringLiteral("|"));
    // With no default given, an absent key reads as an empty QString.
    EXPECT_EQ(store.ReadSetting(QStringLiteral("LastFolder")), QString());
    // Reading a missing key creates no file.
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(SettingsStoreTest, EveryTextRoundTripsThroughAFreshStore) {
    // The texts cover what INI files treat specially (comment and section markers, "=", a leading
    // "@", backslashes, line breaks), plus non-ASCII text and empty text. All must come back
    // exactly.
    const QString texts[] = {
        QString(),
        QStringLiteral(","),
        QStringLiteral("a, b, c"),
        QStringLiteral("  leading and trailing  "),
        QStringLiteral("\ttab\tinside\t"),
        QStringLiteral("\"quoted\" and 'single'"),
        QStringLiteral("C:\\out\\"),
        QStringLiteral("\\\\server\\share\\"),
        QStringLiteral("/home/user/Desktop/"),
        QStringLiteral("@String(x)"),
        QStringLiteral("@"),
        QStringLiteral("True"),
        QStringLiteral("1"),
        QStringLiteral("; not a comment"),
        QStringLiteral("# not a comment"),
        QStringLiteral("key=value"),
        QStringLiteral("[Section]"),
        QStringLiteral("line\nbreak\r\nand\rreturn"),
        QStringLiteral("Łódź, Ελληνικά, 日本語, עברית"),
        QStringLiteral("|"),
        QStringLiteral("emoji \U0001F600"),
    };
    {
        // The store lives in its own scope, so it is destroyed before reopening and each value
        // must come from the file.
        SettingsStore store(file);
        int i = 0;
        for (const QString& text : texts)
            store.WriteSetting(QStringLiteral("Key%1").arg(i++), text);
    }
    SettingsStore reopened(file);
    int i = 0;
    for (const QString& text : texts) {
        const QString read =
            reopened.ReadSetting(QStringLiteral("Key%1").arg(i++), QStringLiteral("<absent>"));
        EXPECT_EQ(read, text) << text.toStdString();
    }
}

TEST_F(SettingsStoreTest, ValuesLiveInTheTessalineGroup) {
    SettingsStore(file).WriteSetting(QStringLiteral("Text1"), QStringLiteral("/tmp/"));
    // A plain INI QSettings sees the value under one group and no other group.
    QSettings raw(file, QSettings::IniFormat);
    EXPECT_EQ(raw.value(QStringLiteral("Tessaline/Text1")).toString(), QStringLiteral("/tmp/"));
    EXPECT_EQ(raw.childGroups(), QStringList{QStringLiteral("Tessaline")});
}

TEST_F(SettingsStoreTest, AWriteReachesTheFileBeforeTheStoreIsDestroyed) {
    SettingsStore store(file);
    store.WriteSetting(QStringLiteral("Option4"), QStringLiteral("True"));
    // There is no sync call and the store is still alive, so WriteSetting must write to the file
    // by itself.
    EXPECT_TRUE(test::TempDir::read(file).contains("Option4=True"));
}

TEST_F(SettingsStoreTest, ReplacingAValueKeepsOnlyTheLatest) {
    SettingsStore store(file);
    store.WriteSetting(QStringLiteral("Other"), QStringLiteral("first"));
    store.WriteSetting(QStringLiteral("Other"), QString());
    // Reading with "|" as default gives empty text, so the key remains and holds the latest value.
    EXPECT_EQ(SettingsStore(file).ReadSetting(QStringLiteral("Other"), QStringLiteral("|")), QString());
}

TEST_F(SettingsStoreTest, DefaultStoreIsTheUsersNativeOne) {
    // Only the location is asked for; nothing is read or written.
    const QString location = SettingsStore().fileName();
    EXPECT_TRUE(location.contains(QStringLiteral("Quillmere"))) << location.toStdString();
    EXPECT_TRUE(location.contains(QStringLiteral("Tessaline"))) << location.toStdString();
}

struct BooleanCase {
    const char* text;
    bool value;
};

// Prints the text in quotes so the whitespace cases stay visible in failure messages.
void PrintTo(const BooleanCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class BooleanSettingTest : public testing::TestWithParam<BooleanCase> {};

TEST_P(BooleanSettingTest, ReadsAsBoolean) {
    EXPECT_EQ(ReadBooleanSetting(QString::fromUtf8(GetParam().text)), GetParam().value);
}

// "True" or "False" in any letter case, or any number with spaces around it: zero is false and
// every other number is true, e.g. "-1", "2.5", "1e3".
INSTANTIATE_TEST_SUITE_P(Texts, BooleanSettingTest,
                         testing::Values(BooleanCase{"True", true}, BooleanCase{"False", false},
                                         BooleanCase{"true", true}, BooleanCase{"FALSE", false},
                                         BooleanCase{"tRuE", true}, BooleanCase{" True ", true},
                                         BooleanCase{"1", true}, BooleanCase{"0", false},
                                         BooleanCase{"-1", true}, BooleanCase{"2.5", true},
                                         BooleanCase{"0.0", false}, BooleanCase{" 0 ", false},
                                         BooleanCase{"1e3", true}));

TEST(BooleanSettingMismatch, AnyOtherTextIsATypeMismatch) {
    // Empty text, spaces, words, partial numbers, "inf" and "nan" all throw Failure.
    for (const char* text : {"", " ", "yes", "no", "Truee", "1x", "x1", "inf", "nan", "True False"}) {
        try {
            ReadBooleanSetting(QString::fromUtf8(text));
            ADD_FAILURE() << "no failure for \"" << text << "\"";
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.description(), QStringLiteral("Type mismatch")) << text;
        }
    }
}

TEST(BooleanSettingText, WritesTrueAndFalseInThisLetterCase) {
    EXPECT_EQ(BooleanSettingText(true), QStringLiteral("True"));
    EXPECT_EQ(BooleanSettingText(false), QStringLiteral("False"));
    // The written forms read back as the values they came from.
    EXPECT_TRUE(ReadBooleanSetting(BooleanSettingText(true)));
    EXPECT_FALSE(ReadBooleanSetting(BooleanSettingText(false)));
}

} // namespace
} // namespace tessaline
