// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RawFile.h"

namespace tessaline {

// How a splitter tells its writer of the last piece of a field and what ends the field. A field
// that came `whole` (in one stretch of the current chunk, with no piece before it) goes in one
// event, fieldThenNext() or fieldThenEndRow(), to a writer that takes it, so that the writer may
// judge the field at once; else as piece() and then nextField() or endRow().
template <typename Writer, typename View>
constexpr bool kTakesWholeFields = requires(Writer& writer, View text) {
    writer.fieldThenNext(text);
    writer.fieldThenEndRow(text);
};

template <typename Writer, typename View>
TESSALINE_INLINE void EndFieldThenNext(Writer& writer, View text, bool whole) {
    if constexpr (requires { writer.fieldThenNext(text); }) {
        if (whole) {
            writer.fieldThenNext(text);
            return;
        }
    }
    writer.piece(text);
    writer.nextField();
}

template <typename Writer, typename View>
TESSALINE_INLINE void EndFieldThenEndRow(Writer& writer, View text, bool whole) {
    if constexpr (requires { writer.fieldThenEndRow(text); }) {
        if (whole) {
            writer.fieldThenEndRow(text);
            return;
        }
    }
    writer.piece(text);
    writer.endRow();
}

} // namespace tessaline
