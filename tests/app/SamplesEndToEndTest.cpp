// SPDX-License-Identifier: GPL-3.0-or-later
// The bundled samples from a first start to their JSON: loaded into the window, converted beside
// the originals in a copy of the program folder, and compared byte for byte with what
// tessaline-convert makes of the same files.

#include "ConvertCommand.h"
#include "Form1Fixture.h"
#include "SampleFiles.h"
#include "support/CaseNames.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace tessaline::test {
namespace {

using test::PrintTo;

// One row of the parameter table: the same delimiter given twice, once as the window's radio
// button object name and once as tessaline-convert arguments, so that both sides of a case convert
// with matching settings; `name` labels the case.
struct DelimiterChoice {
    const char* name;
    const char* option;  // the window's option button
    QStringList command; // the same choice for tessaline-convert
};

// Five choices in all; only the last one uses --other, and for it the test also types the same
// "||" into the window's text box before clicking Option5.
const DelimiterChoice kChoices[] = {
    {"Comma", "Option1", {QStringLiteral("-d"), QStringLiteral("comma")}},
    {"CommaSpace", "Option2", {QStringLiteral("-d"), QStringLiteral("comma-space")}},
    {"Semicolon", "Option3", {QStringLiteral("-d"), QStringLiteral("semicolon")}},
    {"Tab", "Option4", {QStringLiteral("-d"), QStringLiteral("tab")}},
    {"OtherDoublePipe", "Option5", {QStringLiteral("--other"), QStringLiteral("||")}},
};

// The repository's Samples folder copied into `folder`.
QStringList copySamples(const QString& folder) {
    // TESSALINE_SOURCE_DIR is a string literal joined to "/Samples" at compile time; files are
    // only read from here, so conversions write beside the copies, never beside the repository's
    // samples.
    const QDir source(QStringLiteral(TESSALINE_SOURCE_DIR "/Samples"));
    // mkpath creates every missing parent, so `folder` may lie deep inside the temporary program
    // folder.
    QDir().mkpath(folder);
    // QDir::Hidden also brings in dot files, while QDir::Files leaves subfolders out; the returned
    // names are relative and serve both for copying and, later, for deriving each expected JSON
    // name.
    const QStringList names = source.entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : names)
        EXPECT_TRUE(QFile::copy(source.filePath(name), QDir(folder).filePath(name))) << name.toStdString();
    return names;
}

// The fixture supplies the program folder, the temporary dir, start(), the fakes and the control
// helpers; the parameter picks one delimiter.
class SamplesEndToEndTest : public Form1Test, public testing::WithParamInterface<DelimiterChoice> {};

TEST_P(SamplesEndToEndTest, TheWindowConvertsTheLoadedSamplesAsTessalineConvertDoes) {
    const DelimiterChoice& choice = GetParam();
    // The window's copy sits in the program folder and the command's copy under dir's
    // command/Samples, so the two runs write to separate places whose results can be compared.
    const QString samples = SampleFolder(programFolder);
    const QStringList names = copySamples(samples);
    ASSERT_FALSE(names.isEmpty());
    // Native separators make this prefix match how the window's list writes paths, which the
    // prefix swap below relies on.
    const QString commandSamples = QDir::toNativeSeparators(dir.path(QStringLiteral("command/Samples")));
    copySamples(commandSamples);

    start();
    // The custom text is entered first, so that it is already in place when Option5 is chosen.
    if (qstrcmp(choice.option, "Option5") == 0)
        text2()->setText(QStringLiteral("||"));
    QTest::mouseClick(control<QRadioButton>(choice.option), Qt::LeftButton);
    QTest::mouseClick(option(7), Qt::LeftButton);
    // A click toggles the box, so the assertion makes sure it ended up ticked rather than cleared.
    ASSERT_TRUE(option(7)->isChecked());

    // The fake box's answer is queued before the click because it is consumed while PushButton5
    // runs.
    fakes.messages.answers.push_back(MessageAnswer::No);
    click("PushButton5");
    // Loading must list every copied sample, hidden ones included, so the count equals
    // names.size().
    ASSERT_EQ(list()->count(), names.size());
    QStringList commandInputs;
    // List positions run from 1 to count.
    for (int position = 1; position <= list()->count(); ++position) {
        const QString input = list()->text(position);
        ASSERT_TRUE(input.startsWith(samples + QDir::separator())) << input.toStdString();
        // Each window input maps to its twin by swapping the prefix: "<samples>/a.csv" becomes
        // "<commandSamples>/a.csv", and list order is kept so both sides convert in the same
        // sequence.
        commandInputs << commandSamples + input.mid(samples.size());
    }

    click("PushButton7");
    // Only the last box is checked, since the question answered above came earlier; an empty
    // reporter means no error report was raised.
    EXPECT_EQ(fakes.messages.texts().last(), QStringLiteral("Done."));
    EXPECT_TRUE(fakes.reporter.reports.empty());

    // The command line converts the other copy in the list's order, as the window did.
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    ASSERT_TRUE(out && err);
    // Layout format, quiet, the case's delimiter and --beside, so that each JSON lands next to its
    // input, as the window's results do.
    const int status =
        RunConvertCommand(QStringList{QStringLiteral("tessaline-convert"), QStringLiteral("--format"),
                                      QStringLiteral("layout"), QStringLiteral("-q")} +
                              choice.command + QStringList{QStringLiteral("--beside")} + commandInputs,
                          out, err);
    // The streams only catch the command's output and are closed unread; tmpfile gives
    // RunConvertCommand real FILE handles.
    std::fclose(out);
    std::fclose(err);
    EXPECT_EQ(status, kExitOk);

    for (const QString& name : names) {
        // completeBaseName drops only the last suffix: "a.b.csv" gives "a.b.json".
        const QString json = QFileInfo(name).completeBaseName() + QStringLiteral(".json");
        const QByteArray fromWindow = TempDir::read(QDir(samples).filePath(json));
        const QByteArray fromCommand = TempDir::read(QDir(commandSamples).filePath(json));
        // TempDir::read returns "<missing>" for an absent file, so without this check two missing
        // results would still compare equal.
        EXPECT_NE(fromWindow, QByteArray("<missing>")) << json.toStdString();
        EXPECT_EQ(Escaped(fromWindow), Escaped(fromCommand)) << json.toStdString();
    }
    // Exactly one JSON per sample in the window's folder: none missing and no extras.
    EXPECT_EQ(QDir(samples).entryList({QStringLiteral("*.json")}, QDir::Files).size(), names.size());
}

INSTANTIATE_TEST_SUITE_P(Delimiters, SamplesEndToEndTest, testing::ValuesIn(kChoices),
                         test::CaseName<DelimiterChoice>);

// The spreadsheet export as the README tells: "JSON" with the check box ticked.
TEST_F(Form1Test, TheSpreadsheetExportConvertsWithJsonAndQuotedFieldsAsTessalineConvertDoes) {
    // The name carries no suffix, so ".csv" for the input and ".json" for the result are added
    // where each is used.
    const QString name = QStringLiteral("quoted-spreadsheet-export");
    const QString samples = SampleFolder(programFolder);
    copySamples(samples);
    const QString commandSamples = QDir::toNativeSeparators(dir.path(QStringLiteral("command/Samples")));
    copySamples(commandSamples);

    start();
    QTest::mouseClick(control<QRadioButton>("Option9"), Qt::LeftButton);
    QTest::mouseClick(control<QCheckBox>("Check1"), Qt::LeftButton);
    QTest::mouseClick(option(7), Qt::LeftButton);
    // The file is appended to the list directly rather than loaded with PushButton5, so no
    // question box appears and "Done." is the whole list of messages.
    list()->append(samples + QDir::separator() + name + QStringLiteral(".csv"));
    click("PushButton7");
    EXPECT_EQ(fakes.messages.texts(), QStringList{QStringLiteral("Done.")});
    EXPECT_TRUE(fakes.reporter.reports.empty());

    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    ASSERT_TRUE(out && err);
    // The command-line counterpart of JSON with the box ticked: --format json together with
    // --quoted.
    EXPECT_EQ(RunConvertCommand({QStringLiteral("tessaline-convert"), QStringLiteral("-q"),
                                 QStringLiteral("--format"), QStringLiteral("json"),
                                 QStringLiteral("--quoted"), QStringLiteral("--beside"),
                                 commandSamples + QDir::separator() + name + QStringLiteral(".csv")},
                                out, err),
              kExitOk);
    std::fclose(out);
    std::fclose(err);

    const QByteArray fromWindow = TempDir::read(QDir(samples).filePath(name + QStringLiteral(".json")));
    EXPECT_EQ(Escaped(fromWindow),
              Escaped(TempDir::read(QDir(commandSamples).filePath(name + QStringLiteral(".json")))));
    // Parsing the window's bytes checks the content itself: twelve records, with quoted fields
    // keeping an embedded comma, an embedded newline and a doubled quote.
    const QJsonArray records = QJsonDocument::fromJson(fromWindow).array();
    ASSERT_EQ(records.size(), 12);
    EXPECT_EQ(records[0].toObject().value(QStringLiteral("Customer")).toString(),
              QStringLiteral("Marsh, Eleanor"));
    EXPECT_EQ(records[1].toObject().value(QStringLiteral("Ship to")).toString(),
              QStringLiteral("Flat 3\n22 Harbour Row, Kelby"));
    EXPECT_EQ(records[1].toObject().value(QStringLiteral("Item")).toString(),
              QStringLiteral("Mug \"Morning Fog\""));
}

} // namespace
} // namespace tessaline::test
