// tessaline-convert: converts delimited text files to the line-oriented JSON layout of the
// window's "Start Converting", for scripts and benchmarks.

#include "ConvertCommand.h"

#include <QCoreApplication>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tessaline-convert"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TESSALINE_VERSION));
    return tessaline::RunConvertCommand(QCoreApplication::arguments());
}
