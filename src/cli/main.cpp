// SPDX-License-Identifier: GPL-3.0-or-later
// tessaline-convert: converts delimited text files to JSON (standard JSON by default, or the
// window's line-oriented layout), for scripts and pipelines.

#include "ConvertCommand.h"
#include "FileNames.h"
#include "StandardDescriptors.h"
#include "StopSignals.h"

int main(int argc, char* argv[]) {
    if (!tessaline::OpenClosedStandardDescriptors())
        return tessaline::kExitSomeFailed;
    // A stop signal abandons the files under way, each destination as it was.
    tessaline::EndOnStopSignals(tessaline::SayStopping);

    // The arguments' own bytes: Qt's decoding would lose those that are not UTF-8, and a leading
    // U+FEFF.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << tessaline::DecodeFileName(argv[i]);
    return tessaline::RunConvertCommand(arguments);
}
