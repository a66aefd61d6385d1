// The bundled samples are the user's first look at what the converter handles: each must show
// the one thing its name promises, and the folder must hold nothing that is not a sample, since
// loading the samples lists every file in it.

#include "TextReader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QString>
#include <QStringList>

namespace tessaline {
namespace {

struct Sample {
    const char* name;
    QString delimiter;
    TextEncoding encoding;
    bool ragged;
};

const Sample kSamples[] = {
    {"comma-fruit.csv", QStringLiteral(","), TextEncoding::Ansi, false},
    {"comma-space-books.csv", QStringLiteral(", "), TextEncoding::Ansi, false},
    {"semicolon-cities.csv", QStringLiteral(";"), TextEncoding::Ansi, false},
    {"tab-tides.csv", QStringLiteral("\t"), TextEncoding::Ansi, false},
    {"other-double-pipe-parts.csv", QStringLiteral("||"), TextEncoding::Ansi, false},
    {"utf8-bom-words.csv", QStringLiteral(","), TextEncoding::Utf8, false},
    {"utf16-bom-greetings.csv", QStringLiteral(","), TextEncoding::Utf16, false},
    {"ragged-rows-readings.csv", QStringLiteral(","), TextEncoding::Ansi, true},
};

QString SamplesFolder() {
    return QStringLiteral(TESSALINE_SOURCE_DIR "/Samples");
}

class SampleFile : public testing::TestWithParam<Sample> {};

TEST_P(SampleFile, ShowsWhatItsNamePromises) {
    const Sample& sample = GetParam();
    EncodingFlags flags;
    const TextLines lines = ReadTextLines(QDir(SamplesFolder()).filePath(QLatin1String(sample.name)), flags);
    EXPECT_EQ(lines.encoding(), sample.encoding);

    const QStringList text = lines.toStringList();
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
}

INSTANTIATE_TEST_SUITE_P(
    Bundled, SampleFile, testing::ValuesIn(kSamples), [](const testing::TestParamInfo<Sample>& param) {
        QString name = QLatin1String(param.param.name);
        name.replace(QLatin1Char('-'), QLatin1Char('_')).replace(QLatin1Char('.'), QLatin1Char('_'));
        return name.toStdString();
    });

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
