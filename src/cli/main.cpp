// tessaline-convert: converts delimited text files to the line-oriented JSON layout of the
// window's "Start Converting", for scripts and pipelines.

#include "ConvertCommand.h"
#include "FileNames.h"
#include "StandardDescriptors.h"
#include "StopSignals.h"

int main(int argc, char* argv[]) {
    if (!tessaline::OpenClosedStandardDescriptors())
        return tessaline::kExitSomeFailed;
    // The arguments' own bytes: Qt's decoding would lose those that are not UTF-8, and a leading
    // U+FEFF.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << tessaline::DecodeFileName(argv[i]);

    tessaline::InstallStopHandlers();
    const int status = tessaline::RunConvertCommand(arguments);
    if (const int signal = tessaline::StopSignal(); signal != 0) {
        // Every file under way has ended here, each result whole or dropped: the signal may end
        // the process now, so that its parent sees how it ended.
        return tessaline::EndBySignal(signal);
    }
    return status;
}
