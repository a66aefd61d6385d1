// SPDX-License-Identifier: GPL-3.0-or-later
// The bundled samples are the user's first look at what the converter handles: each must show
// the one thing its name promises, and the folder must hold nothing that is not a sample, since
// loading the samples lists every file in it.

#include "RecordTransform.h"
#include "TextDecoder.h"

#include "support/CaseNames.h"
#include "support/TextCoding.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace tessaline {
namespace {

using test::PrintTo;

struct Sample {
    const char* name;
    QString delimiter;
    TextEncoding encoding;
    bool ragged; // read line by line and split at every delimiter
    bool quoted; // fields in quotes hold delimiters, quotes and line breaks
};

const Sample kSamples[] = {
    {"comma-fruit.csv", QStringLiteral(","), TextEncoding::Ansi, false, false},
    {"comma-space-books.csv", QStringLiteral(", "), TextEncoding::Ansi, false, false},
    {"semicolon-cities.csv", QStringLiteral(";"), TextEncoding::Ansi, false, false},
    {"tab-tides.csv", QStringLiteral("\t"), TextEncoding::Ansi, false, false},
    {"other-double-pipe-parts.csv", QStringLiteral("||"), TextEncoding::Ansi, false, false},
    {"utf8-bom-words.csv", QStringLiteral(","), TextEncoding::Utf8, false, false},
    {"utf16-bom-greetings.csv", QStringLiteral(","), TextEncoding::Utf16, false, false},
    {"ragged-rows-readings.csv", QStringLiteral(","), TextEncoding::Ansi, true, false},
    {"quoted-spreadsheet-export.csv", QStringLiteral(","), TextEncoding::Ansi, true, true},
};

QString SamplesFolder() {
    return QStringLiteral(TESSALINE_SOURCE_DIR "/Samples");
}

QByteArray SampleBytes(const Sample& sample) {
    QFile file(QDir(SamplesFolder()).filePath(QLatin1String(sample.name)));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << sample.name;
    return file.readAll();
}

// A quoted sample read the RFC 4180 way: every record has the header's fields, some of which hold
// the delimiter, a quote and a line break, and records end in CR LF as a spreadsheet writes them.
void ExpectQuotedRecords(const Sample& sample, const QByteArray& bytes) {
    const QByteArray json =
        ConvertBytesToJson(bytes, RecordFormat(sample.delimiter, OutputFormat::Json, true));
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    const QJsonArray records = document.array();
    ASSERT_GE(records.size(), 2);
    const QStringList keys = records.first().toObject().keys();
    EXPECT_GE(keys.size(), 3);
    bool delimiter = false;
    bool quote = false;
    bool lineBreak = false;
    for (const QJsonValue& record : records) {
        const QJsonObject object = record.toObject();
        EXPECT_EQ(object.keys(), keys) << "not ragged once quotes are read";
        for (const QJsonValue& value : object) {
            const QString text = value.toString();
            delimiter = delimiter || text.contains(sample.delimiter);
            quote = quote || text.contains(QLatin1Char('"'));
            lineBreak = lineBreak || text.contains(QLatin1Char('\n'));
        }
    }
    EXPECT_TRUE(delimiter);
    EXPECT_TRUE(quote);
    EXPECT_TRUE(lineBreak);
    EXPECT_EQ(bytes.count("\r\n"), records.size() + 1) << "each record and the header end in CR LF";
    EXPECT_TRUE(bytes.endsWith("\r\n"));
}

class SampleFile : public testing::TestWithParam<Sample> {};

TEST_P(SampleFile, ShowsWhatItsNamePromises) {
    const Sample& sample = GetParam();
    const QByteArray bytes = SampleBytes(sample);
    TextEncoding encoding = TextEncoding::Ansi;
    const QStringList text = test::LinesOf(test::DecodedText(bytes, encoding));
    EXPECT_EQ(encoding, sample.encoding);
    ASSERT_GE(text.size(), 3) << "a header and at least two records";
    const qsizetype keys = text.front().split(sample.delimiter).size();
    EXPECT_GE(keys, 3) << "the delimiter splits the header";

    bool shorter = false;
    bool longer = false;
    for (qsizetype i = 1; i < text.size(); ++i) {
        const qsizetype fields = text[i].split(sample.delimiter).size();
        shorter = shorter || fields < keys;
        longer = longer || fields > keys;
    }
    EXPECT_EQ(shorter, sample.ragged);
    EXPECT_EQ(longer, sample.ragged);

    if (sample.quoted)
        ExpectQuotedRecords(sample, bytes);
}

INSTANTIATE_TEST_SUITE_P(Bundled, SampleFile, testing::ValuesIn(kSamples), test::CaseName<Sample>);

TEST(SamplesFolder, HoldsOnlyTheSamples) {
    QStringList expected;
    for (const Sample& sample : kSamples)
        expected << QLatin1String(sample.name);
    expected.sort();
    EXPECT_EQ(
        QDir(SamplesFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
        expected);
}

} // namespace
} // namespace tessaline
