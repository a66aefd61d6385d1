#include "StandardStreams.h"

namespace tessaline {

void ConvertStandardStreams(ReportingProcedure& proc, QStringView) {
    proc.report(QStringLiteral("standard input is not supported yet"));
}

} // namespace tessaline
