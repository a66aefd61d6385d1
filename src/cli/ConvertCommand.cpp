#include "ConvertCommand.h"

#include "ErrorReport.h"
#include "FileConversion.h"
#include "FolderScan.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <cstdio>
#include <optional>

#ifdef _WIN32
#include <io.h>
#define TESSALINE_ISATTY(f) ::_isatty(::_fileno(f))
#else
#include <unistd.h>
#define TESSALINE_ISATTY(f) ::isatty(::fileno(f))
#endif

namespace tessaline {
namespace {

void print(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
    std::fflush(stream);
}

// Prints each failure of a file, or of the scan of a folder, as "tessaline-convert: PATH:
// DESCRIPTION".
class PrintingReporter final : public ErrorReporter {
public:
    explicit PrintingReporter(std::FILE* err) : m_err(err) {}
    void setPath(const QString& path) { m_path = path; }
    void showErrorReport(const QString&, int, const QString& description) override {
        ++m_reports;
        print(m_err, QStringLiteral("tessaline-convert: %1: %2\n").arg(m_path, description));
    }
    int reports() const noexcept { return m_reports; }

private:
    std::FILE* m_err;
    QString m_path;
    int m_reports = 0;
};

bool delimiterNamed(const QString& name, QString& delimiter) {
    static const std::pair<const char*, const char*> kNames[] = {
        {"comma", ","}, {"comma-space", ", "}, {"semicolon", ";"}, {"tab", "\t"}};
    for (const auto& [key, value] : kNames) {
        if (name == QLatin1String(key)) {
            delimiter = QLatin1String(value);
            return true;
        }
    }
    return false;
}

std::optional<OutputFormat> formatNamed(const QString& name) {
    if (name == u"layout")
        return OutputFormat::Layout;
    if (name == u"json")
        return OutputFormat::Json;
    if (name == u"jsonl")
        return OutputFormat::JsonLines;
    return std::nullopt;
}

int usageError(std::FILE* err, const QString& message) {
    print(err, QStringLiteral("tessaline-convert: %1\nTry 'tessaline-convert --help' for more information.\n")
                   .arg(message));
    return kExitUsage;
}

// The files that `paths` stand for: a file as given, a folder as its tree's ".csv" files.
QStringList expandFolders(const QStringList& paths, FileSystem& fs, PrintingReporter& reporter) {
    QStringList inputs;
    const FolderScanContext scan{fs, reporter, {}, kNativeSeparator};
    for (const QString& path : paths) {
        if (IsFolder(path) == true) {
            reporter.setPath(path);
            inputs += ListFilesInTree(path, QStringView(kCsvFilePattern), scan);
        } else {
            inputs << path;
        }
    }
    return inputs;
}

} // namespace

int RunConvertCommand(const QStringList& arguments, std::FILE* out, std::FILE* err) {
    LocalFileSystem fs;
    return RunConvertCommand(arguments, fs, out, err);
}

int RunConvertCommand(const QStringList& arguments, FileSystem& fs, std::FILE* out, std::FILE* err) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Converts delimited text files to JSON, one PATH.json per PATH, the first line giving the keys.\n"
        "Exit status: 0 when every file converted, 1 when any failed, 2 for a usage error."));
    const QCommandLineOption delimiterOption(
        {QStringLiteral("d"), QStringLiteral("delimiter")},
        QStringLiteral("Field delimiter: comma (default), comma-space, semicolon or tab."),
        QStringLiteral("NAME"));
    const QCommandLineOption otherOption(QStringLiteral("other"),
                                         QStringLiteral("Use TEXT verbatim as the delimiter (wins over -d)."),
                                         QStringLiteral("TEXT"));
    const QCommandLineOption formatOption(
        QStringLiteral("format"),
        QStringLiteral("Output: layout (the window's, default), json (standard JSON, UTF-8) or jsonl (JSON "
                       "Lines, one object per line, results named PATH.jsonl)."),
        QStringLiteral("FORMAT"));
    const QCommandLineOption quotedOption(
        QStringLiteral("quoted"),
        QStringLiteral(
            "Read fields in double quotes the RFC 4180 way: they may hold the delimiter, \"\" for a "
            "quote, and line breaks."));
    const QCommandLineOption folderOption({QStringLiteral("o"), QStringLiteral("output")},
                                          QStringLiteral("Write the results into DIR."),
                                          QStringLiteral("DIR"));
    const QCommandLineOption besideOption(
        QStringLiteral("beside"), QStringLiteral("Write each result beside its input (the default)."));
    const QCommandLineOption quietOption({QStringLiteral("q"), QStringLiteral("quiet")},
                                         QStringLiteral("Show no progress line."));
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("Show this help and exit."));
    const QCommandLineOption versionOption(QStringLiteral("version"),
                                           QStringLiteral("Show the version and exit."));
    parser.addOptions({delimiterOption, otherOption, formatOption, quotedOption, folderOption, besideOption,
                       quietOption, helpOption, versionOption});
    parser.addPositionalArgument(
        QStringLiteral("PATH"),
        QStringLiteral(
            "Input files to convert; a folder stands for the .csv files in it and in every folder below."),
        QStringLiteral("PATH..."));

    if (!parser.parse(arguments))
        return usageError(err, parser.errorText());
    if (parser.isSet(helpOption)) {
        print(out, parser.helpText());
        return kExitOk;
    }
    if (parser.isSet(versionOption)) {
        print(out, QStringLiteral("tessaline-convert %1\n").arg(QStringLiteral(TESSALINE_VERSION)));
        return kExitOk;
    }

    QString delimiter = QStringLiteral(",");
    if (parser.isSet(delimiterOption) && !delimiterNamed(parser.value(delimiterOption), delimiter))
        return usageError(err, QStringLiteral("unknown delimiter '%1'").arg(parser.value(delimiterOption)));
    if (parser.isSet(otherOption))
        delimiter = parser.value(otherOption);
    const std::optional<OutputFormat> output =
        parser.isSet(formatOption) ? formatNamed(parser.value(formatOption)) : OutputFormat::Layout;
    if (!output)
        return usageError(err, QStringLiteral("unknown format '%1'").arg(parser.value(formatOption)));
    const RecordFormat format(delimiter, *output, parser.isSet(quotedOption));

    if (parser.isSet(folderOption) && parser.isSet(besideOption))
        return usageError(err, QStringLiteral("-o and --beside exclude each other"));
    OutputChoice choice;
    choice.extension = ResultExtension(format.output);
    if (parser.isSet(folderOption)) {
        choice.kind = OutputChoice::Kind::Folder;
        choice.folder = parser.value(folderOption);
        if (IsFolder(choice.folder) != true) {
            print(err, QStringLiteral("Folder does not exist. Please select another folder.\n"));
            return kExitUsage;
        }
    }

    if (parser.positionalArguments().isEmpty())
        return usageError(err, QStringLiteral("no PATH given"));

    const bool progress = !parser.isSet(quietOption) && TESSALINE_ISATTY(err);
    PrintingReporter reporter(err);
    const QStringList paths = expandFolders(parser.positionalArguments(), fs, reporter);
    ReportingProcedure proc(reporter, QStringLiteral("tessaline-convert"));
    EncodingFlags flags;
    RunLedger ledger(paths);
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QString& path = paths[i];
        if (progress)
            print(err, QStringLiteral("\r\x1b[K[%1/%2] %3").arg(i + 1).arg(paths.size()).arg(path));
        reporter.setPath(path);
        ConvertFile(proc, flags, path, choice, format, ledger);
    }
    if (progress)
        print(err, QStringLiteral("\r\x1b[K"));
    return reporter.reports() == 0 ? kExitOk : kExitSomeFailed;
}

} // namespace tessaline
