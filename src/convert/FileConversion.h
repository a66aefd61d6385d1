#pragma once

#include "ErrorReport.h"
#include "Paths.h"
#include "TextReader.h"

#include <QString>
#include <QStringView>

namespace tessaline {

// Where the output of one input goes.
struct OutputChoice {
    enum class Kind {
        Folder,      // into `folder`
        BesideInput, // into the input's own folder
        NameOnly,    // neither chosen: the bare output name, a path relative to the working folder
    };
    Kind kind = Kind::BesideInput;
    QString folder;
};

// The destination of `input` for `choice`: the input's file name without extension, then
// ".json", in the chosen folder, doubled separators collapsed. `step` follows the numbered
// statements (156 to 168) so that a failure reports where it happened.
QString DestinationPath(const QString& input, const OutputChoice& choice, QChar sep, int& step);
QString DestinationPath(const QString& input, const OutputChoice& choice, QChar sep = kNativeSeparator);

// Converts one input file end to end, as one pass of a conversion run: builds the destination
// (steps 156 to 168), reads the input (170) and, when it has lines, writes its output (172, then
// the transform's own steps 174 to 208). Every failure is reported through `proc` with its step;
// a failed read writes nothing, a failed write ends this file. `flags` is the reading state that
// the output's encoding follows.
void ConvertFile(ReportingProcedure& proc, EncodingFlags& flags, const QString& input, const OutputChoice& choice,
                 QStringView delimiter, QChar sep = kNativeSeparator);

} // namespace tessaline
