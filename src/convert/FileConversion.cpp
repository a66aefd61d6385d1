#include "FileConversion.h"

#include "RecordTransform.h"

#include <optional>

namespace tessaline {

QString DestinationPath(const QString& input, const OutputChoice& choice, QChar sep, int& step) {
    step = 156;
    const QString fileName = GetFileName(input, sep);
    step = 158;
    const QString outputName = RemoveExtension(fileName) + QStringLiteral(".json");
    QString destination;
    switch (choice.kind) {
    case OutputChoice::Kind::Folder:
        step = 162;
        destination = choice.folder + sep + outputName;
        break;
    case OutputChoice::Kind::BesideInput:
        step = 166;
        // An input named without a folder lies in the working folder; its folder part is empty,
        // and a separator before the name would point at the root instead.
        destination = GetFolderPart(input, sep);
        destination = destination.isEmpty() ? outputName : destination + sep + outputName;
        break;
    case OutputChoice::Kind::NameOnly:
        step = 160;
        destination = outputName;
        break;
    }
    step = 168;
    return CollapseDoubleBackslashes(destination, sep);
}

QString DestinationPath(const QString& input, const OutputChoice& choice, QChar sep) {
    int step = 0;
    return DestinationPath(input, choice, sep, step);
}

void ConvertFile(ReportingProcedure& proc, EncodingFlags& flags, const QString& input, const OutputChoice& choice,
                 QStringView delimiter, QChar sep) {
    QString destination;
    proc.step(156, [&] { destination = DestinationPath(input, choice, sep, proc.currentStepRef()); });

    // A failed read leaves no lines, so nothing is written for this input.
    std::optional<TextLines> lines;
    proc.step(170, [&] { lines = ReadTextLines(input, flags); });
    if (lines) {
        proc.step(172, [&] { ConvertLinesToJson(*lines, delimiter, destination, proc.currentStepRef()); });
    }
}

} // namespace tessaline
