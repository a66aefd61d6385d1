// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ErrorReport.h"
#include "FileConversion.h"
#include "RecordTransform.h"

#include <QStringView>

namespace tessaline {

// Converts standard input to standard output, as the input "-" of a run: the mark at the start of
// the stream decides the encoding as it does for a file, and the output goes to standard output
// whatever the run's output choice says, compressed as `compression` says. Failures are reported
// through `proc`.
void ConvertStandardStreams(ReportingProcedure& proc, const RecordFormat& format,
                            const ConversionBuffers& buffers = {},
                            Compression compression = Compression::None);

} // namespace tessaline
