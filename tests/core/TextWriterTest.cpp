// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextWriter.h"
#include "Failure.h"
#include "RawFile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace tessaline;
using test::Escaped;
using test::TempDir;

namespace {

// The first write, with 1, drops the 10000 bytes already there, and the writes with 2 and 8 add
// after it. In this mode the euro sign becomes the single byte 0x80, and the arrow and the emoji,
// a pair of UTF-16 units, each become one '?'.
TEST(WriteTextFile, ReplaceAndAppendInEightBitMode) {
    TempDir dir;
    const EncodingFlags ansi;
    const QString path = dir.write("out.json", QByteArray(10000, 'x'));
    WriteTextFile(u"{", path, 1, ansi);
    WriteTextFile(u"a", path, 2, ansi);
    WriteTextFile(QString::fromUtf16(u"\u20AC\u2192\U0001F600"), path, 8, ansi);
    EXPECT_EQ(Escaped(TempDir::read(path)), Escaped("{a\x80??"));

    const QString created = dir.path("new.json");
    // Writing with 2 to a file that does not exist creates it, with no mark in this mode.
    WriteTextFile(u"text", created, 2, ansi);
    EXPECT_EQ(TempDir::read(created), QByteArray("text"));

    WriteTextFile(u"", path, 0, ansi);
    EXPECT_EQ(TempDir::read(path), QByteArray());
}

// The mark appears once even though the file is replaced after it was first written. The replacing
// write with 1 puts the mark back first, and the appending write with 2 adds only two-byte
// little-endian units.
TEST(WriteTextFile, UnicodeModeWritesOneMarkAndTwoBytesACharacter) {
    TempDir dir;
    const EncodingFlags unicode{true, false};
    const QString path = dir.path("out.json");
    WriteTextFile(u"", path, 1, unicode);
    EXPECT_EQ(Escaped(TempDir::read(path)), Escaped("\xFF\xFE"));
    WriteTextFile(u"{", path, 1, unicode);
    WriteTextFile(QString::fromUtf16(u"\u00E9\u2192"), path, 2, unicode);
    EXPECT_EQ(Escaped(TempDir::read(path)), Escaped(QByteArray("\xFF\xFE{\0\xE9\0\x92\x21", 8)));
}

TEST(WriteTextFile, Utf8ModeWritesTheUtf8Mark) {
    TempDir dir;
    const EncodingFlags utf8{false, true};
    const QString path = dir.path("out.json");
    WriteTextFile(QString::fromUtf16(u"\u2192"), path, 1, utf8);
    WriteTextFile(u"x", path, 2, utf8);
    EXPECT_EQ(Escaped(TempDir::read(path)), Escaped("\xEF\xBB\xBF\xE2\x86\x92x"));
}

TEST(WriteTextFile, FailsWhenTheFileCannotBeOpened) {
    TempDir dir;
    EXPECT_THROW(WriteTextFile(u"x", dir.path("no/such/folder/out.json"), 1, {}), Failure);
    EXPECT_THROW(WriteTextFile(u"x", dir.path(), 2, {}), Failure);
}

// Pieces shorter than the buffer, as long and longer, written through buffers of every size from
// a byte up, come out whole and in order.
TEST(BufferedWriter, AnyBufferSizeGivesThePiecesInOrder) {
    // Piece n is n letters starting at 'a' + n, so neighbouring pieces differ and any reordering,
    // loss or repetition changes the whole. The lengths 0 to 40 add up to 820 bytes.
    QByteArray pieces[41];
    QByteArray all;
    for (int n = 0; n <= 40; ++n) {
        for (int k = 0; k < n; ++k)
            pieces[n].append(char('a' + (n + k) % 26));
        all += pieces[n];
    }
    for (const std::size_t size : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7},
                                   std::size_t{16}, std::size_t{33}, BufferedWriter::kBufferSize}) {
        // out is compared only after the writer has been destroyed, so whatever its buffer still
        // holds has to reach out by then.
        QByteArray out;
        {
            ByteArrayWriter writer(out, size);
            for (const QByteArray& piece : pieces)
                writer.write(piece);
            EXPECT_EQ(writer.written(), all.size()) << size;
        }
        EXPECT_EQ(out, all) << size;
    }
}

} // namespace
