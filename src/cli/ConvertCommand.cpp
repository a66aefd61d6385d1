// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConvertCommand.h"

#include "BatchConversion.h"
#include "Console.h"
#include "ErrorReport.h"
#include "FileNames.h"
#include "InputPaths.h"
#include "KeyList.h"
#include "NamedEncoding.h"
#include "ProgressLine.h"

#include <QCommandLineParser>

#include <atomic>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <thread>

#include <unistd.h>

namespace tessaline {
namespace {

// Values of -j above this are refused as a usage error, which bounds how many conversion threads a
// run can ask for.
constexpr int kMaxJobs = 1024;

// Where the progress line is shown, if it is: a stop signal's notice replaces it.
std::atomic<std::FILE*> g_progressTerminal = nullptr;

// Printed to `out` for -h or --help once the arguments parse, before any option's value is
// checked, so the help answers even beside a wrong value.
const char kHelp[] = R"(Usage: tessaline-convert [OPTION]... PATH...
Converts delimited text files to JSON, the first line giving the keys. Each
PATH becomes its name without the extension, plus .json (.jsonl for --format
jsonl). A folder PATH stands for the .csv files of its whole tree (also
compressed: .csv.gz, .csv.zst, .csv.bz2, .csv.xz); "-" reads standard input and
writes the result to standard output. Inputs compressed with gzip, zstd, bzip2
or xz are decompressed as they are read, whatever their names.

  -d, --delimiter D    field delimiter: comma (the default), comma-space,
                       semicolon, tab, or the delimiter itself: -d ';'
                       -d $'\t'  -d '|'  -d '::'
      --other TEXT     use TEXT, of any length, as the delimiter (wins over -d)
  -o, --output DIR     write the results into the folder DIR
      --beside         write each result beside its input (the default)
      --format FORMAT  json (standard JSON, UTF-8, the default), jsonl (JSON
                       Lines, one object per line) or layout (the window's
                       classic layout)
      --quoted         read fields the RFC 4180 way also for --format layout
      --literal        split at every delimiter, quotes or not, also for json
                       and jsonl
      --keys KEYS      the keys, separated by commas (a key in double quotes
                       may hold one); the first line is then a record
      --no-header      key each field by its column number, counted from 1;
                       the first line is then a record
      --types          write numbers (as JSON writes them: 12, -0.5, 1e9, not
                       0050 or +1), true and false as JSON values, not strings
      --empty-null     write null for an empty field
      --encoding NAME  read inputs without a byte-order mark in NAME, as
                       iconv names it: windows-1251, iso-8859-15, koi8-r,
                       shift_jis, gb18030, cp437 or any other that iconv knows
      --compress C     compress the results with gzip or zstd: .json.gz,
                       .json.zst (for "-", the output on standard output)
  -j, --jobs N         convert up to N files at once (default: the number of
                       processors)
  -q, --quiet          show no progress line
  -h, --help           show this help and exit
      --version        show the version and exit

The layout reads like the window: quotes are text. JSON reads like CSV: a
field in double quotes may hold the delimiter, "" for a quote, and line breaks.

Exit status: 0 when every file converted, 1 when any failed, 2 for a usage
error. SIGINT, SIGTERM or SIGHUP stops at once, each destination as it was,
and ends the process by the signal.
)";

// Every failure of an input is printed in this form, ending in a line break, so each description
// takes exactly one line of `err`.
QString failureLine(const QString& name, const QString& description) {
    return QStringLiteral("tessaline-convert: %1: %2\n").arg(name, description);
}

// Only these three exact lowercase names are accepted; any other name gives nothing, which
// RunConvertCommand turns into a usage error listing the choices.
std::optional<OutputFormat> formatNamed(const QString& name) {
    if (name == u"layout")
        return OutputFormat::Layout;
    if (name == u"json")
        return OutputFormat::Json;
    if (name == u"jsonl")
        return OutputFormat::JsonLines;
    return std::nullopt;
}

// The result of Print is not checked, so a usage error returns status 2 even when `err` cannot be
// written.
int usageError(std::FILE* err, const QString& message) {
    Print(err, QStringLiteral("tessaline-convert: %1 (see tessaline-convert --help)\n").arg(message));
    return kExitUsage;
}

// The C library's text for an error number, decoded from the locale's encoding; CommandListener
// also compares failure descriptions against it to recognise EPIPE.
QString platformDescription(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// The help or the version, which the caller asked for: an answer that did not reach it is a
// failure, as for any other output.
int printAnswer(std::FILE* out, std::FILE* err, const QString& text) {
    // A failed write of the answer is told on `err` and turns the status into 1 instead of 0.
    if (const int error = Print(out, text); error != 0) {
        Print(err, failureLine(QStringLiteral("write error"), platformDescription(error)));
        return kExitSomeFailed;
    }
    return kExitOk;
}

// Only these four names stand for something else; any other value is taken by the caller as the
// delimiter itself, so -d tab gives a tab character while -d '|' gives a bar.
std::optional<QString> delimiterNamed(const QString& name) {
    static const std::pair<const char*, const char*> kNames[] = {
        {"comma", ","}, {"comma-space", ", "}, {"semicolon", ";"}, {"tab", "\t"}};
    for (const auto& [key, value] : kNames) {
        if (name == QLatin1String(key))
            return QString::fromLatin1(value);
    }
    return std::nullopt;
}

// Prints each input's failures in input order, keeps the progress line, and stops the run when a
// signal asks.
class CommandListener final : public BatchListener {
public:
    // With a progress line, `err` is published in g_progressTerminal so that SayStopping can write
    // over the line; the destructor withdraws it, so nothing is written to a stream after the
    // listener is gone.
    CommandListener(std::FILE* err, bool progress) : m_err(err) {
        if (progress) {
            m_progress.emplace(err);
            g_progressTerminal = err;
        }
    }
    ~CommandListener() override { g_progressTerminal = nullptr; }
    CommandListener(const CommandListener&) = delete;
    CommandListener& operator=(const CommandListener&) = delete;

    // The progress line counts the input's bytes whether it converted or failed, so the transfer
    // rate covers failed files too.
    void finished(const BatchInput& input, const QStringList& failures) override {
        if (m_progress)
            m_progress->finished(input);
        if (failures.isEmpty())
            return;
        // One failed file is counted per input, however many descriptions it has, and before any
        // is skipped below, so a standard output whose reader went away still ends the run with
        // status 1.
        ++m_failedFiles;
        // The progress line is cleared before the first message so that the message does not share
        // a terminal line with it.
        if (m_progress)
            m_progress->clear();
        // Standard input is named by its path "-" unquoted; a file is named through QuotedName.
        const QString name = input.standardStreams ? input.path : QuotedName(input.path);
        for (const QString& description : failures) {
            // A reader of standard output that went away (`| head`) knows; the status tells the rest.
            if (input.standardStreams && description == platformDescription(EPIPE))
                continue;
            Print(m_err, failureLine(name, description));
        }
    }
    // Forwarded on every call; ProgressLine::show itself redraws at most once every 100
    // milliseconds.
    void waiting(const BatchInput& current, qsizetype index, qsizetype count) override {
        if (m_progress)
            m_progress->show(current, index, count);
    }

    // Called once the batch has finished, so no progress line is left on the terminal after the
    // run.
    void end() {
        if (m_progress)
            m_progress->clear();
    }
    int failedFiles() const noexcept { return m_failedFiles; }

private:
    std::FILE* m_err;
    std::optional<ProgressLine> m_progress;
    int m_failedFiles = 0;
};

// Takes --types, --empty-null and --encoding into `format`; returns what is wrong with them, if
// anything.
QString takeValueOptions(const QCommandLineParser& parser, const QCommandLineOption& types,
                         const QCommandLineOption& emptyNull, const QCommandLineOption& encoding,
                         RecordFormat& format) {
    // The layout writes neither typed values nor null, so --types or --empty-null with it is
    // refused, e.g. "--types needs --format json or jsonl".
    const bool layout = format.output == OutputFormat::Layout;
    for (const QCommandLineOption* option : {&types, &emptyNull}) {
        if (parser.isSet(*option) && layout)
            return QStringLiteral("--%1 needs --format json or jsonl").arg(option->names().constFirst());
    }
    format.types = parser.isSet(types);
    format.emptyNull = parser.isSet(emptyNull);
    // Without --encoding, the encoding that the RecordFormat constructor set is left as it is.
    if (!parser.isSet(encoding))
        return {};
    const QString name = parser.value(encoding);
    // The name is kept as its UTF-8 bytes, which is the form IsKnownEncoding and KeepsAscii are
    // given.
    format.encoding = name.toUtf8();
    if (!IsKnownEncoding(format.encoding))
        return QStringLiteral("unknown encoding %1 (such as windows-1251, iso-8859-15, koi8-r, shift_jis or "
                              "gb18030; iconv -l lists them)")
            .arg(QuotedName(name));
    // The layout writes its own punctuation around the input's bytes.
    if (layout && !KeepsAscii(format.encoding))
        return QStringLiteral("--format layout needs an encoding that keeps ASCII as it is, not %1")
            .arg(QuotedName(name));
    return {};
}

// hardware_concurrency() returns 0 when the count is unknown; the max with 1 keeps at least one
// job.
int defaultJobs() {
    return int(std::max(1u, std::thread::hardware_concurrency()));
}

} // namespace

void SayStopping() {
    // Loaded atomically because this runs as a stop signal ends the process, while a
    // CommandListener may be setting or clearing the pointer; with no progress line shown, nothing
    // is written.
    if (std::FILE* terminal = g_progressTerminal.load()) {
        std::fputs(ProgressLine::TerminalErases() ? "\r\x1b[Ktessaline-convert: stopping\n"
                                                  : "\ntessaline-convert: stopping\n",
                   terminal);
        std::fflush(terminal);
    }
}

// The same command on the local file system, for callers that do not supply their own FileSystem.
int RunConvertCommand(const QStringList& arguments, std::FILE* out, std::FILE* err) {
    LocalFileSystem fs;
    return RunConvertCommand(arguments, fs, out, err);
}

int RunConvertCommand(const QStringList& arguments, FileSystem& fs, std::FILE* out, std::FILE* err) {
    QCommandLineParser parser;
    const QCommandLineOption delimiterOption({QStringLiteral("d"), QStringLiteral("delimiter")}, {},
                                             QStringLiteral("D"));
    const QCommandLineOption otherOption(QStringLiteral("other"), {}, QStringLiteral("TEXT"));
    const QCommandLineOption folderOption({QStringLiteral("o"), QStringLiteral("output")}, {},
                                          QStringLiteral("DIR"));
    const QCommandLineOption besideOption(QStringLiteral("beside"), {});
    const QCommandLineOption formatOption(QStringLiteral("format"), {}, QStringLiteral("FORMAT"));
    const QCommandLineOption quotedOption(QStringLiteral("quoted"), {});
    const QCommandLineOption literalOption(QStringLiteral("literal"), {});
    const QCommandLineOption keysOption(QStringLiteral("keys"), {}, QStringLiteral("KEYS"));
    const QCommandLineOption noHeaderOption(QStringLiteral("no-header"), {});
    const QCommandLineOption typesOption(QStringLiteral("types"), {});
    const QCommandLineOption emptyNullOption(QStringLiteral("empty-null"), {});
    const QCommandLineOption encodingOption(QStringLiteral("encoding"), {}, QStringLiteral("NAME"));
    const QCommandLineOption compressOption(QStringLiteral("compress"), {}, QStringLiteral("C"));
    const QCommandLineOption jobsOption({QStringLiteral("j"), QStringLiteral("jobs")}, {},
                                        QStringLiteral("N"));
    const QCommandLineOption quietOption({QStringLiteral("q"), QStringLiteral("quiet")}, {});
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")}, {});
    const QCommandLineOption versionOption(QStringLiteral("version"), {});
    parser.addOptions({delimiterOption, otherOption, folderOption, besideOption, formatOption, quotedOption,
                       literalOption, keysOption, noHeaderOption, typesOption, emptyNullOption,
                       encodingOption, compressOption, jobsOption, quietOption, helpOption, versionOption});

    // Unknown options and missing option values stop the run here with the parser's own text.
    if (!parser.parse(arguments))
        return usageError(err, parser.errorText());
    if (parser.isSet(helpOption))
        return printAnswer(out, err, QString::fromUtf8(kHelp));
    if (parser.isSet(versionOption))
        return printAnswer(out, err,
                           QStringLiteral("tessaline-convert %1\n").arg(QStringLiteral(TESSALINE_VERSION)));

    BatchSettings settings;
    QString delimiter = QStringLiteral(",");
    if (parser.isSet(delimiterOption)) {
        const QString value = parser.value(delimiterOption);
        // An empty -d is refused with a hint, because only --other takes a delimiter of no
        // characters.
        if (value.isEmpty())
            return usageError(
                err, QStringLiteral("an empty delimiter (for one of no characters, give --other '')"));
        // A name, or else the delimiter itself.
        delimiter = delimiterNamed(value).value_or(value);
    }
    // --other is applied after -d, so when both are given --other decides.
    if (parser.isSet(otherOption))
        delimiter = parser.value(otherOption);
    // Decoded argument bytes that are not UTF-8 are lone surrogates: they would match nothing.
    if (!delimiter.isValidUtf16())
        return usageError(err, QStringLiteral("the %1 delimiter is not valid UTF-8")
                                   .arg(parser.isSet(otherOption) ? u"--other" : u"-d"));
    const std::optional<OutputFormat> output =
        parser.isSet(formatOption) ? formatNamed(parser.value(formatOption)) : OutputFormat::Json;
    if (!output)
        return usageError(err, QStringLiteral("unknown format %1 (json, jsonl or layout)")
                                   .arg(QuotedName(parser.value(formatOption))));
    if (parser.isSet(quotedOption) && parser.isSet(literalOption))
        return usageError(err, QStringLiteral("--quoted and --literal exclude each other"));
    // The layout reads like the window, JSON reads like CSV.
    const bool quoted =
        parser.isSet(quotedOption) || (*output != OutputFormat::Layout && !parser.isSet(literalOption));
    // The RecordFormat is built here from delimiter, output and quoting; the keys and value
    // options below only change fields of it, so they must come after this line.
    settings.format = RecordFormat(delimiter, *output, quoted);
    if (parser.isSet(keysOption) && parser.isSet(noHeaderOption))
        return usageError(err, QStringLiteral("--keys and --no-header exclude each other"));
    // --keys gives the keys from the command line and makes the first line of each input a record;
    // ParseKeyList's message is prefixed with the option's name, e.g. "--keys holds no key".
    if (parser.isSet(keysOption)) {
        const QString value = parser.value(keysOption);
        if (!value.isValidUtf16())
            return usageError(err, QStringLiteral("--keys is not valid UTF-8"));
        QString error;
        const std::optional<QStringList> keys = ParseKeyList(value, error);
        if (!keys)
            return usageError(err, QStringLiteral("--keys ") + error);
        settings.format.keySource = KeySource::Given;
        settings.format.keys = *keys;
    } else if (parser.isSet(noHeaderOption)) {
        settings.format.keySource = KeySource::Numbered;
    }
    // Runs after the format is chosen, because whether --types, --empty-null and the encoding are
    // allowed depends on it being the layout.
    if (const QString error =
            takeValueOptions(parser, typesOption, emptyNullOption, encodingOption, settings.format);
        !error.isEmpty())
        return usageError(err, error);
    // The compression suffix is appended to the format's extension, so --format json with
    // --compress gzip gives .json.gz as the help shows.
    settings.choice.extension = ResultExtension(*output);
    if (parser.isSet(compressOption)) {
        const QString name = parser.value(compressOption);
        if (name == u"gzip")
            settings.choice.compression = Compression::Gzip;
        else if (name == u"zstd")
            settings.choice.compression = Compression::Zstd;
        else
            return usageError(err,
                              QStringLiteral("unknown compression %1 (gzip or zstd)").arg(QuotedName(name)));
        settings.choice.extension += CompressionSuffix(settings.choice.compression);
    }

    // The processor count is the default, replaced only by a valid -j.
    settings.jobs = defaultJobs();
    if (parser.isSet(jobsOption)) {
        bool number = false;
        settings.jobs = parser.value(jobsOption).toInt(&number);
        // toInt() fails on text such as "four", and 0 or 2000 fall outside 1 to kMaxJobs; each is
        // a usage error quoting the value as given.
        if (!number || settings.jobs < 1 || settings.jobs > kMaxJobs)
            return usageError(err, QStringLiteral("-j takes a number of jobs from 1 to %1, not %2")
                                       .arg(kMaxJobs)
                                       .arg(QuotedName(parser.value(jobsOption))));
    }

    if (parser.isSet(folderOption) && parser.isSet(besideOption))
        return usageError(err, QStringLiteral("-o and --beside exclude each other"));
    if (parser.isSet(folderOption)) {
        settings.choice.kind = OutputChoice::Kind::Folder;
        settings.choice.folder = parser.value(folderOption);
        // IsFolder gives nothing when the path cannot be examined, reported as ENOENT, and false
        // for something that is not a folder, reported as ENOTDIR; either way the run does not
        // start and returns status 2.
        if (const auto folder = IsFolder(settings.choice.folder); folder != true) {
            Print(err, failureLine(QuotedName(settings.choice.folder),
                                   platformDescription(folder.has_value() ? ENOTDIR : ENOENT)));
            return kExitUsage;
        }
    }

    const QStringList paths = parser.positionalArguments();
    if (paths.isEmpty())
        return usageError(err, QStringLiteral("no PATH given"));
    // Standard input can be read only once, so a second "-" is refused before anything converts.
    if (paths.count(QStringLiteral("-")) > 1)
        return usageError(err, QStringLiteral("standard input (\"-\") can be given only once"));

    // Files found by a folder scan are converted while the scan goes on; the scan's messages come
    // first, then those of the files, in input order.
    ScanReporter scanReporter(err);
    // The progress line is drawn only when `err` is a terminal and -q is absent, so redirected
    // messages hold no carriage returns.
    CommandListener listener(err, !parser.isSet(quietOption) && ::isatty(::fileno(err)));
    // `batch` keeps a reference to `listener`, which is declared first and so outlives it.
    BatchConversion batch(settings, listener);
    // The scan adds each file as it finds it, so conversions may already be running while later
    // PATHs are examined.
    AddInputs(paths, fs, scanReporter, batch);
    // Blocks until every input has been passed to the listener; only then may the progress line be
    // removed for good.
    batch.finish();
    listener.end();
    // Status 1 when any folder scan failed or any input failed, 0 only when neither did.
    return scanReporter.failures() == 0 && listener.failedFiles() == 0 ? kExitOk : kExitSomeFailed;
}

} // namespace tessaline
