// SPDX-License-Identifier: GPL-3.0-or-later
#include "RawFile.h"

#include <gtest/gtest.h>

using namespace tessaline;

namespace {

// Pieces shorter than the buffer, as long and longer, written through buffers of every size from
// a byte up, come out whole and in order.
TEST(BufferedWriter, AnyBufferSizeGivesThePiecesInOrder) {
    QByteArray pieces[41];
    QByteArray all;
    for (int n = 0; n <= 40; ++n) {
        for (int k = 0; k < n; ++k)
            pieces[n].append(char('a' + (n + k) % 26));
        all += pieces[n];
    }
    for (const std::size_t size : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7},
                                   std::size_t{16}, std::size_t{33}, BufferedWriter::kBufferSize}) {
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
