// SPDX-License-Identifier: GPL-3.0-or-later
// Recording the sample list and reading it back, on real folders and a settings file of the
// test's own.

#include "Failure.h"
#include "SampleFiles.h"
#include "Scramble.h"
#include "SettingsStore.h"
#include "support/CaseNames.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QString>
#include <QStringList>

namespace tessaline {
namespace {

using test::PrintTo;

using test::TempDir;

// Each test gets its own temporary folder holding a settings file and a program folder. Members
// initialise in declaration order, so dir must stay first: settingsFile and programFolder are
// built from dir.path.
class RecordSampleFilesTest : public testing::Test {
protected:
    // A sample of the program folder's Samples folder.
    QString sample(const QString& name) {
        // Writes a one-byte file under program/Samples and returns its path in native separators.
        // Tests compare the recorded paths with these values directly.
        return QDir::toNativeSeparators(dir.write(QStringLiteral("program/Samples/") + name, "x"));
    }
    // Each call opens a fresh SettingsStore on the file, and an empty yield callable is the
    // default.
    void record(const YieldToEvents& yield = {}) {
        SettingsStore settings(settingsFile);
        RecordSampleFiles(fs, settings, programFolder, yield);
    }
    // Reads through a new store, so the test sees what another store finds in the file. The
    // "<absent>" default tells a missing setting apart from an empty one.
    QString storedSnapshot() const {
        return SettingsStore(settingsFile)
            .ReadSetting(kSnapshotSetting.toString(), QStringLiteral("<absent>"));
    }
    // Undoes the scramble with the same key the recording uses, giving the joined paths.
    QString plainSnapshot() const { return UnscrambleText(storedSnapshot(), kSampleListKey); }

    TempDir dir;
    QString settingsFile = dir.path(QStringLiteral("Tessaline.conf"));
    // The Samples folder need not exist; recording with it missing is a tested case.
    QString programFolder = QDir::toNativeSeparators(dir.path(QStringLiteral("program")));
    LocalFileSystem fs;
};

TEST_F(RecordSampleFilesTest, StoresTheFilesInListingOrderJoinedAndScrambled) {
    // Created out of order and in mixed letter case: the listing orders the names, hidden files
    // count as files, folders do not.
    const QString c = sample(QStringLiteral("c.json"));
    const QString a = sample(QStringLiteral("a.csv"));
    const QString b = sample(QStringLiteral("B.txt"));
    const QString hidden = sample(QStringLiteral(".notes"));
    // This folder's name looks like a sample, but it must still be left out of the list.
    QDir().mkpath(dir.path(QStringLiteral("program/Samples/folder.csv")));

    record();

    // The expected order is ".notes", "a.csv", "B.txt", "c.json", so letter case does not decide
    // the order. Paths are joined with "|" and have no trailing bar.
    const QString expected = QStringList{hidden, a, b, c}.join(QLatin1Char('|'));
    EXPECT_EQ(plainSnapshot(), expected);
    // Scrambling keeps the length: one stored character for each plain character.
    EXPECT_EQ(storedSnapshot().size(), expected.size());
    EXPECT_NE(storedSnapshot(), expected) << "stored scrambled, not as plain paths";
    // Reading back splits at the bars and gives the same paths in the same order.
    EXPECT_EQ(RecordedSampleFiles(SettingsStore(settingsFile)), (QStringList{hidden, a, b, c}));
}

TEST_F(RecordSampleFilesTest, ASamplePathIsTheProgramFolderSamplesAndTheNameUnnormalised) {
    // The "../" and the trailing separator are kept as given. The expected path is programFolder,
    // then another separator, then "Samples", so the separator appears twice after "program/".
    programFolder = QDir::toNativeSeparators(dir.path(QStringLiteral("program/../program/")));
    sample(QStringLiteral("a.csv"));
    record();
    const QChar sep = QDir::separator();
    EXPECT_EQ(plainSnapshot(),
              programFolder + sep + QStringLiteral("Samples") + sep + QStringLiteral("a.csv"));
}

TEST_F(RecordSampleFilesTest, NoFileStoresTheEmptyText) {
    // Missing folder, then a folder with only a subfolder: both leave an empty list behind, which
    // is stored (so that the next start records again), not left absent.
    record();
    // An empty QString rather than "<absent>" shows that the setting was written.
    EXPECT_EQ(storedSnapshot(), QString());
    QDir().mkpath(dir.path(QStringLiteral("program/Samples/only-a-folder")));
    record();
    EXPECT_EQ(storedSnapshot(), QString());
    // Stored empty text reads back as no parts at all, not as one empty part.
    EXPECT_EQ(RecordedSampleFiles(SettingsStore(settingsFile)), QStringList());
}

TEST_F(RecordSampleFilesTest, ACharacterTheCodePageLacksIsRecordedAsQuestionMark) {
    // é, € and œ are in the code page, so this path comes back unchanged.
    const QString kept = sample(QStringLiteral("caf\u00E9 \u20AC \u0153.csv"));
    // Ω and the musical symbol (one code point, two UTF-16 units) each become a single "?", giving
    // "?mega ?.csv".
    sample(QStringLiteral("\u03A9mega \U0001D11E.csv"));
    record();
    // SampleFolder gives the folder without a trailing separator, so one is added here.
    const QString folder = SampleFolder(programFolder) + QDir::separator();
    EXPECT_EQ(RecordedSampleFiles(SettingsStore(settingsFile)),
              (QStringList{kept, folder + QStringLiteral("?mega ?.csv")}));
}

// Scrambling yields once per plain character, and reading back yields once per character again.
// Two paths of length L each, plus one bar, give 2L+1 yields, then twice that after reading back.
TEST_F(RecordSampleFilesTest, YieldsBeforeEachCharacterItScramblesAndAgainOnReadingBack) {
    sample(QStringLiteral("a.csv"));
    sample(QStringLiteral("b.csv"));
    int yields = 0;
    record([&] { ++yields; });
    const qsizetype length = plainSnapshot().size();
    EXPECT_EQ(yields, length);
    RecordedSampleFiles(SettingsStore(settingsFile), [&] { ++yields; });
    EXPECT_EQ(yields, 2 * length);
}

TEST_F(RecordSampleFilesTest, AListTooLongToScrambleFailsAndLeavesTheStoredListAsItWas) {
    // Empty text is stored first, so a failed recording can be told apart from one that never
    // wrote.
    SettingsStore(settingsFile).WriteSetting(kSnapshotSetting.toString(), QString());
    const QString longName = QString(200, QLatin1Char('n'));
    qsizetype length = 0;
    // Adds 200-character files until the running total of path lengths, each plus one for a bar,
    // passes kMaxScrambleLength.
    for (int i = 0; length <= kMaxScrambleLength; ++i)
        length += sample(longName + QString::number(i)).size() + 1;

    try {
        record();
        ADD_FAILURE() << "no failure";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.description(), QStringLiteral("Overflow"));
    }
    // The earlier empty text survives because the failure comes before anything is stored.
    EXPECT_EQ(storedSnapshot(), QString());
}

// How a stored list reads back: split at every "|", empty parts kept.
struct StoredList {
    const char* name;
    QString plain;
    QStringList parts;
};

class RecordedSampleFilesTest : public testing::TestWithParam<StoredList> {};

// Stores scrambled text directly, without listing any folder, so only the splitting is tested.
TEST_P(RecordedSampleFilesTest, SplitsThePlainListAtEveryBar) {
    TempDir dir;
    SettingsStore settings(dir.path(QStringLiteral("Tessaline.conf")));
    settings.WriteSetting(kSnapshotSetting.toString(), ScrambleText(GetParam().plain, kSampleListKey));
    EXPECT_EQ(RecordedSampleFiles(settings), GetParam().parts);
}

// "BarAlone" shows that "|" gives two empty parts, while empty text gives none.
INSTANTIATE_TEST_SUITE_P(Lists, RecordedSampleFilesTest,
                         testing::Values(StoredList{"Empty", QString(), {}},
                                         StoredList{"One",
                                                    QStringLiteral("/p/Samples/a.csv"),
                                                    {QStringLiteral("/p/Samples/a.csv")}},
                                         StoredList{"EmptyPartKept",
                                                    QStringLiteral("/p/Samples/a.csv||/p/Samples/b.csv"),
                                                    {QStringLiteral("/p/Samples/a.csv"), QString(),
                                                     QStringLiteral("/p/Samples/b.csv")}},
                                         StoredList{"BarAlone", QStringLiteral("|"), {QString(), QString()}}),
                         test::CaseName<StoredList>);

TEST(RecordedSampleFiles, AnAbsentListNamesNoSample) {
    TempDir dir;
    const QStringList parts = RecordedSampleFiles(SettingsStore(dir.path(QStringLiteral("Tessaline.conf"))));
    // The absent setting reads as "False"; unscrambled, that is one part of five characters that
    // is no path into any folder.
    ASSERT_EQ(parts.size(), 1);
    EXPECT_EQ(parts.front().size(), 5);
    EXPECT_FALSE(parts.front().contains(QDir::separator()));
}

} // namespace
} // namespace tessaline
