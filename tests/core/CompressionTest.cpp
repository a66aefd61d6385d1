// SPDX-License-Identifier: GPL-3.0-or-later
#include "CompressingWriter.h"
#include "Decompression.h"
#include "Failure.h"
#include "FileConversion.h"

#include "support/Compressed.h"
#include "support/RecordingReporter.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace tessaline;
using test::Compressed;
using test::kInputCompressions;
using test::TempDir;

namespace {

// Rows that compress no better than real data does, so that the compressed bytes of a few hundred
// kilobytes take several reads.
QByteArray ManyRows(int rows) {
    // The header and each row end in CR LF, and each row's third field is quoted and holds a
    // comma, so a converter must keep "x, " and the number after it inside one field.
    QByteArray text = "id,value,note\r\n";
    quint32 state = 12345;
    for (int i = 0; i < rows; ++i) {
        // A fixed seed gives the same rows on every run, and the unsigned quint32 state wraps
        // modulo 2^32 at each multiply-add step, so the numbers vary from row to row.
        state = state * 1103515245u + 12345u;
        // For row i the text is i, then the new state, then a quoted note of "x, " followed by
        // state % 977, which always lies from 0 to 976.
        text += QByteArray::number(i) + ',' + QByteArray::number(state) + ",\"x, " +
                QByteArray::number(state % 977) + "\"\r\n";
    }
    return text;
}

// The suffix as a std::string, so it can be joined into SCOPED_TRACE messages.
std::string NameOf(Compression compression) {
    return CompressionSuffix(compression).toStdString();
}

// Everything that `source` gives, read `piece` bytes at a time.
QByteArray ReadAll(ByteSource& source, std::size_t piece = 4093) {
    // The buffer is sized once and reused; only the n bytes each read gives are appended, so a
    // short read adds no stale bytes.
    QByteArray all;
    QByteArray buffer(qsizetype(piece), '\0');
    // The loop stops only at a read of zero bytes, so a source that gives fewer bytes than asked
    // is still read to its end.
    for (std::size_t n; (n = source.read(buffer.data(), piece)) > 0;)
        all.append(buffer.constData(), qsizetype(n));
    return all;
}

// The description of the failure that reading `bytes` whole ends in, the same with and without
// read-ahead; empty when it reads whole.
QString ReadingFailure(const QByteArray& bytes) {
    // Index 0 holds the run without read-ahead and index 1 the run with 1000 bytes of it, as
    // readAhead * 1000 gives 0 or 1000; an entry stays an empty QString when no Failure is thrown.
    QString descriptions[2];
    for (const std::size_t readAhead : {0, 1}) {
        try {
            MemorySource raw(bytes, 1000);
            DecompressingSource source(raw, readAhead * 1000);
            ReadAll(source);
        } catch (const Failure& failure) {
            descriptions[readAhead] = failure.description();
        }
    }
    // Both runs must end in the same description, so read-ahead may not change how a failure
    // shows.
    EXPECT_EQ(descriptions[0], descriptions[1]);
    return descriptions[0];
}

TEST(DecompressingSource, EveryFormatGivesThePlainBytesEveryStreamIncluded) {
    // Utf16Mark passes its length, 8, because its bytes hold zeros and a QByteArray built from a
    // bare char pointer would stop at the first one.
    const struct {
        const char* name;
        QByteArray plain;
    } inputs[] = {
        {"Empty", ""},
        {"OneRecord", "a,b\r\n1,2"},
        {"Utf8Mark", "\xEF\xBB\xBFk\nv\n"},
        {"Utf16Mark", QByteArray("\xFF\xFEk\0\n\0v\0", 8)},
        {"ManyReads", ManyRows(20000)},
    };
    for (const Compression compression : kInputCompressions) {
        for (const auto& c : inputs) {
            SCOPED_TRACE(NameOf(compression) + " " + c.name);
            // Empty plain text still yields a compressed stream here, and joined then holds two
            // streams of nothing.
            const QByteArray whole = Compressed(compression, c.plain);
            // Streams one after another, as `cat a.gz b.gz` makes them, read as one.
            const qsizetype half = c.plain.size() / 2;
            const QByteArray joined =
                Compressed(compression, c.plain.first(half)) + Compressed(compression, c.plain.sliced(half));
            // Each form is read with no read-ahead and with 4096 bytes of it, from a source given
            // chunk 997, so the decoder meets stream bounds at many places within a read.
            for (const QByteArray& bytes : {whole, joined}) {
                for (const std::size_t readAhead : {0, 4096}) {
                    MemorySource raw(bytes, 997);
                    DecompressingSource source(raw, readAhead);
                    // The format is known from the source before any byte is read from it.
                    EXPECT_EQ(source.compression(), compression);
                    EXPECT_TRUE(ReadAll(source) == c.plain) << readAhead;
                }
            }
        }
    }
}

TEST(DecompressingSource, OtherInputsPassThroughUnchanged) {
    const QByteArray inputs[] = {
        "",
        "a",
        "a,b\r\n1,2",
        "\x1F", // the start of a magic, and then the end
        "\x1F\x8C"
        "abc",            // one byte off
        "BZh9,x\n1,2\n",  // the start of a bzip2 stream as text
        "BZh91AY&SX,x\n", // a block magic off by one byte
        QByteArray("\xFD"
                   "7zXZ\x01",
                   6), // off in the last byte
        "\xEF\xBB\xBF"
        "k\nv",
    };
    for (const QByteArray& plain : inputs) {
        SCOPED_TRACE(plain.toStdString());
        // The chunk 1 and the largest size_t value feed the same text to the magic check one byte
        // at a time and all at once.
        for (const std::size_t chunk : {std::size_t(1), ~std::size_t{0}}) {
            MemorySource raw(plain, chunk);
            // A read-ahead of 2 bytes and reads of 3 must still give back every byte that matched
            // part of a magic.
            DecompressingSource source(raw, 2);
            EXPECT_EQ(source.compression(), Compression::None);
            EXPECT_TRUE(ReadAll(source, 3) == plain);
        }
    }
}

TEST(DecompressingSource, CorruptTruncatedOrTrailedDataFails) {
    const QByteArray plain = ManyRows(5000);
    const std::pair<Compression, QString> formats[] = {{Compression::Gzip, "gzip"},
                                                       {Compression::Zstd, "zstd"},
                                                       {Compression::Bzip2, "bzip2"},
                                                       {Compression::Xz, "xz"}};
    for (const auto& [compression, format] : formats) {
        SCOPED_TRACE(format.toStdString());
        const QByteArray bytes = Compressed(compression, plain);
        // A stream cut in half and one cut just after its magic both end in this same description.
        const QString truncated = format + ": unexpected end of compressed data";
        EXPECT_EQ(ReadingFailure(bytes.first(bytes.size() / 2)), truncated);
        // Input of just the magic is still taken as compressed, so it fails as truncated rather
        // than passing through as text.
        EXPECT_EQ(ReadingFailure(bytes.first(kMagicLength)), truncated);

        QByteArray corrupt = bytes;
        // Sixteen bytes from the middle are inverted; the failure must name the format yet differ
        // from the truncated one.
        for (qsizetype i = corrupt.size() / 2; i < corrupt.size() / 2 + 16; ++i)
            corrupt[i] = char(~corrupt[i]);
        const QString badData = ReadingFailure(corrupt);
        EXPECT_TRUE(badData.startsWith(format + ": ") && badData != truncated) << badData.toStdString();
        // Unlike the joined streams, text after a whole stream is not another stream, so reading
        // fails.
        const QString trailed = ReadingFailure(bytes + "trailing text");
        EXPECT_TRUE(trailed.startsWith(format + ": ")) << trailed.toStdString();
    }
}

TEST(CompressingWriter, ResultsDecompressToWhatWasWritten) {
    const QByteArray plain = ManyRows(3000);
    for (const Compression compression : {Compression::Gzip, Compression::Zstd}) {
        // A 16-byte buffer forces the writer to hand on data many times within each 777-byte
        // piece.
        for (const std::size_t bufferSize : {std::size_t(16), BufferedWriter::kBufferSize}) {
            SCOPED_TRACE(NameOf(compression) + " " + std::to_string(bufferSize));
            QByteArray bytes;
            {
                ByteArrayWriter out(bytes, 1000);
                CompressingWriter writer(out, compression, bufferSize);
                // The last piece is shorter: min(777, size - at) stops it at the end of the text.
                for (qsizetype at = 0; at < plain.size(); at += 777)
                    writer.write(
                        QByteArrayView(plain).sliced(at, std::min<qsizetype>(777, plain.size() - at)));
                // finish() runs while out is still alive, so the ending is written into bytes
                // before the check.
                writer.finish();
            }
            // The result must be under half the plain size, which only a real compression of
            // ManyRows gives.
            EXPECT_LT(bytes.size(), plain.size() / 2);
            MemorySource raw(bytes);
            DecompressingSource source(raw);
            EXPECT_EQ(source.compression(), compression);
            EXPECT_TRUE(ReadAll(source) == plain);
        }
    }
}

TEST(DestinationPath, TheCompressionSuffixGoesBeforeTheExtension) {
    using K = OutputChoice::Kind;
    const struct {
        QString input;
        QString extension;
        QString expected;
    } cases[] = {
        {"/in/data.csv.gz", ".json", "/out/data.json"},
        {"/in/data.csv.zst", ".json", "/out/data.json"},
        {"/in/data.csv.bz2", ".jsonl", "/out/data.jsonl"},
        {"/in/data.csv.xz", ".json.gz", "/out/data.json.gz"},
        {"/in/DATA.CSV.GZ", ".json", "/out/DATA.json"},
        {"/in/data.gz", ".json", "/out/data.json"},
        {"/in/.gz", ".json", "/out/.gz.json"},      // a name that is all suffix
        {"/in/.csv.gz", ".json", "/out/.csv.json"}, // as ".csv" gives ".csv.json"
        {"/in/data.gz.csv", ".json", "/out/data.gz.json"},
        {"/in/data.csv.gzip", ".json", "/out/data.csv.json"},
        {"/in/data.csv", ".json.zst", "/out/data.json.zst"},
    };
    // Each input goes to /out with '/' as separator: a compression suffix, in any case, is
    // dropped, then the last extension, and the chosen extension is added, so data.csv.gzip keeps
    // .csv.
    for (const auto& c : cases) {
        const OutputChoice choice{K::Folder, "/out", c.extension};
        EXPECT_EQ(DestinationPath(c.input, choice, u'/'), c.expected) << c.input.toStdString();
    }
    // The Windows form takes the same names.
    EXPECT_EQ(DestinationPath("C:\\in\\data.csv.gz", {K::BesideInput, {}}, u'\\'), "C:\\in\\data.json");
}

class ConvertCompressedFileTest : public testing::Test {
protected:
    // The result of converting `input` into the folder `out`, or what the destination holds after
    // a failure.
    QByteArray convert(const QString& input, const QString& out, ReadProgress* progress = nullptr,
                       Compression result = Compression::None) {
        // The output folder is made first under the temporary directory, since ConvertFile is
        // handed it as the place to write.
        QDir(dir.path()).mkpath(out);
        const OutputChoice choice{OutputChoice::Kind::Folder, dir.path(out), ".json", result};
        RunLedger ledger;
        ConvertFile(proc, input, choice, RecordFormat(",", OutputFormat::Json, true), ledger, u'/',
                    SystemResultFileCalls(), {}, progress);
        // The destination is read whatever the outcome, so after a failure this gives what was
        // there before.
        return TempDir::read(DestinationPath(input, choice, u'/'));
    }

    TempDir dir;
    test::RecordingReporter reporter;
    // Every report goes to the recorder, where the tests read its steps and descriptions.
    ReportingProcedure proc{reporter, QStringLiteral("in test ")};
};

TEST_F(ConvertCompressedFileTest, ConvertsAsThePlainInputWhateverItsName) {
    const QByteArray plain = ManyRows(20000);
    const QByteArray expected = convert(dir.write("data.csv", plain), "plain");
    // The JSON must be larger than the CSV, which shows the plain conversion wrote a real result
    // to compare with.
    ASSERT_GT(expected.size(), plain.size());
    for (const Compression compression : kInputCompressions) {
        SCOPED_TRACE(NameOf(compression));
        const QByteArray bytes = Compressed(compression, plain);
        const QString named = dir.write(QStringLiteral("data.csv") + CompressionSuffix(compression), bytes);
        ReadProgress progress;
        // Progress counts the bytes the file holds, so size and bytesRead both equal the
        // compressed length.
        EXPECT_TRUE(convert(named, "named", &progress) == expected);
        // The progress counts the compressed bytes, which are what the file holds.
        EXPECT_EQ(progress.size, bytes.size());
        EXPECT_EQ(progress.bytesRead, bytes.size());
        // A name with no compression suffix converts the same, so the format is found from the
        // bytes, not the name.
        EXPECT_TRUE(convert(dir.write("misnamed.txt", bytes), "misnamed") == expected);
        EXPECT_TRUE(reporter.reports.empty());
    }
}

TEST_F(ConvertCompressedFileTest, ResultsAreCompressedWhenAsked) {
    const QByteArray plain = ManyRows(2000);
    const QString input = dir.write("data.csv", plain);
    const QByteArray expected = convert(input, "plain");
    for (const Compression compression : {Compression::Gzip, Compression::Zstd}) {
        SCOPED_TRACE(NameOf(compression));
        QDir(dir.path()).mkpath("packed");
        const OutputChoice choice{OutputChoice::Kind::Folder, dir.path("packed"),
                                  ".json" + CompressionSuffix(compression), compression};
        RunLedger ledger;
        ConvertFile(proc, input, choice, RecordFormat(",", OutputFormat::Json, true), ledger, u'/');
        const QByteArray bytes = TempDir::read(dir.path("packed/data.json") + CompressionSuffix(compression));
        MemorySource raw(bytes);
        DecompressingSource source(raw);
        EXPECT_EQ(source.compression(), compression);
        // Decompressed, the result must match the plain conversion byte for byte.
        EXPECT_TRUE(ReadAll(source) == expected);
    }
    EXPECT_TRUE(reporter.reports.empty());
}

// Corrupt or cut data fails the file at the step of the read, and nothing is written.
TEST_F(ConvertCompressedFileTest, BadDataFailsAtTheReadAndWritesNothing) {
    const QByteArray plain = ManyRows(5000);
    for (const Compression compression : kInputCompressions) {
        SCOPED_TRACE(NameOf(compression));
        const QByteArray bytes = Compressed(compression, plain);
        QByteArray corrupt = bytes;
        corrupt[corrupt.size() / 2] = char(~corrupt[corrupt.size() / 2]);
        corrupt[corrupt.size() / 2 + 1] = char(~corrupt[corrupt.size() / 2 + 1]);
        // One input cuts off the last quarter of the stream; the other inverts two bytes in its
        // middle.
        for (const QByteArray& bad : {bytes.first(bytes.size() * 3 / 4), corrupt}) {
            // Reports are cleared for each bad input so steps() sees only this conversion.
            reporter.reports.clear();
            const QString input =
                dir.write(QStringLiteral("in/bad.csv") + CompressionSuffix(compression), bad);
            // The old destination content must survive a failed conversion.
            dir.write("out/bad.json", "before");
            EXPECT_EQ(convert(input, "out"), "before");
            // Exactly one report is made, at step 170, and it has a description.
            ASSERT_EQ(reporter.steps(), std::vector<int>{170});
            EXPECT_FALSE(reporter.reports[0].description.isEmpty());
            // The folder holds only the old file, so no partial or temporary file is left behind.
            EXPECT_EQ(QDir(dir.path("out")).entryList(QDir::Files | QDir::Hidden), QStringList{"bad.json"});
        }
    }
}

} // namespace
