// SPDX-License-Identifier: GPL-3.0-or-later
#include "StandardStreams.h"

#include "FileConversion.h"
#include "RawFile.h"

#include <cstdio>

namespace tessaline {

void ConvertStandardStreams(ReportingProcedure& proc, const RecordFormat& format,
                            const ConversionBuffers& buffers, Compression compression) {
    // Reads standard input through its descriptor, so the stream takes the same decompressing and
    // decoding path that ConvertStream gives any byte source.
    DescriptorSource input(::fileno(stdin));
    ConvertStream(proc, input, ::fileno(stdout), format, buffers, compression);
}

} // namespace tessaline
