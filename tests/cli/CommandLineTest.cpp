// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the built tessaline-convert as a separate process: raw argument bytes, exit statuses,
// signals and a terminal on standard error.

#include "FileNames.h"
#include "RecordTransform.h"

#include "cli/CommandResult.h"
#include "support/CaseNames.h"
#include "support/ScopedEnvironmentVariable.h"
#include "support/TempDir.h"

#include <QDirIterator>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <thread>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

extern char** environ;

using namespace tessaline;
using test::CommandResult;
using test::Escaped;
using test::ReadBack;
using test::ScopedEnvironmentVariable;
using test::TempDir;

namespace {

using tessaline::test::PrintTo;

const QByteArray kOneRecord = "{\r\n\t{\r\n\t\"k\" : \"v\"\r\n\t}\r\n}";

// A standard descriptor of the program opened on another file (for writing), or closed.
struct Descriptor {
    int number;
    const char* path; // nullptr: closed
};

// The built program (or `program`) started with `args` as they are, standard input from `input`
// (empty by default), standard output captured or on `outFd`, standard error captured or on
// `errFd`, and then `descriptors` as they say.
class Process {
public:
    explicit Process(const std::vector<QByteArray>& args, const QString& folder = {}, int errFd = -1,
                     const QByteArray& input = "/dev/null", const std::vector<Descriptor>& descriptors = {},
                     int outFd = -1, const char* program = TESSALINE_CONVERT)
        : m_out(std::tmpfile()), m_err(std::tmpfile()) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, input.constData(), O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, outFd >= 0 ? outFd : ::fileno(m_out), 1);
        posix_spawn_file_actions_adddup2(&actions, errFd >= 0 ? errFd : ::fileno(m_err), 2);
        for (const Descriptor& d : descriptors) {
            if (d.path)
                posix_spawn_file_actions_addopen(&actions, d.number, d.path, O_WRONLY, 0);
            else
                posix_spawn_file_actions_addclose(&actions, d.number);
        }
        const QByteArray where = EncodeFileName(folder);
        if (!folder.isEmpty())
            posix_spawn_file_actions_addchdir_np(&actions, where.constData());
        std::vector<char*> argv{const_cast<char*>(program)};
        // These cases are about the window's layout, which --format layout gives byte for byte.
        static const QByteArray kFormat = "--format", kLayout = "layout";
        if (program == std::string_view(TESSALINE_CONVERT))
            argv.insert(argv.end(),
                        {const_cast<char*>(kFormat.constData()), const_cast<char*>(kLayout.constData())});
        for (const QByteArray& arg : args)
            argv.push_back(const_cast<char*>(arg.constData()));
        argv.push_back(nullptr);
        // The stop signals as a terminal gives them, whatever the tests were started with.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t stopSignals;
        sigemptyset(&stopSignals);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
            sigaddset(&stopSignals, signal);
        posix_spawnattr_setsigdefault(&attributes, &stopSignals);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
        EXPECT_EQ(::posix_spawn(&m_pid, program, &actions, &attributes, argv.data(), environ), 0);
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Process() {
        if (m_pid > 0)
            wait();
        std::fclose(m_out);
        std::fclose(m_err);
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    void signal(int number) const { ::kill(m_pid, number); }

    CommandResult wait() {
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
        return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), ReadBack(m_out),
                ReadBack(m_err)};
    }

private:
    pid_t m_pid = -1;
    std::FILE* m_out;
    std::FILE* m_err;
};

CommandResult RunProgram(const std::vector<QByteArray>& args, const QString& folder = {}) {
    return Process(args, folder).wait();
}

QByteArray Bytes(const QString& path) {
    return EncodeFileName(path);
}

void WriteRaw(const QByteArray& path, const QByteArray& content) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0) << Escaped(path);
    ASSERT_EQ(::write(fd, content.constData(), std::size_t(content.size())), content.size());
    ::close(fd);
}

QByteArray ReadRaw(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDONLY);
    if (fd < 0)
        return "<missing>";
    QByteArray bytes;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, n);
    ::close(fd);
    return bytes;
}

// Every ".json" file below `folder`, by relative path, with its bytes.
std::map<QString, QByteArray> Results(const QString& folder) {
    std::map<QString, QByteArray> results;
    QDirIterator it(folder, {"*.json"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        results[QDir(folder).relativeFilePath(path)] = TempDir::read(path);
    }
    return results;
}

void RemoveResults(const QString& folder) {
    for (const auto& result : Results(folder))
        QFile::remove(folder + "/" + result.first);
}

// File names that Qt's own argument and name decoding would lose or change.
struct NameCase {
    const char* what;
    QByteArray name;                 // ends in ".csv"
    std::vector<QByteArray> options; // before the name
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.what;
}

class NamesAsBytes : public testing::TestWithParam<NameCase> {};

TEST_P(NamesAsBytes, ConvertsTheFileNamedAndFoundInAFolder) {
    const NameCase& c = GetParam();
    TempDir dir;
    const QByteArray folder = Bytes(dir.path());
    WriteRaw(folder + '/' + c.name, "k\nv");
    const QByteArray json = folder + '/' + c.name.chopped(4) + ".json";

    std::vector<QByteArray> args = c.options;
    args.push_back(c.name);
    CommandResult run = RunProgram(args, dir.path());
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(Escaped(ReadRaw(json)), Escaped(kOneRecord));

    ::unlink(json.constData());
    run = RunProgram({"-q", folder});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(Escaped(ReadRaw(json)), Escaped(kOneRecord));

    // QTemporaryDir would not find these names to remove them.
    ::unlink(json.constData());
    ::unlink((folder + '/' + c.name).constData());
}

INSTANTIATE_TEST_SUITE_P(Names, NamesAsBytes,
                         testing::Values(NameCase{"Latin-1 byte", "caf\xE9.csv", {}},
                                         NameCase{"lone lead byte", "\xC3.csv", {}},
                                         NameCase{"leading U+FEFF",
                                                  "\xEF\xBB\xBF"
                                                  "data.csv",
                                                  {}},
                                         NameCase{"newline", "two\nlines.csv", {}},
                                         NameCase{"leading dash", "-dash.csv", {"--"}}));

TEST(CommandLine, NamesInMessagesAreQuotedAsLsQuotesThem) {
    TempDir dir;
    const struct {
        QByteArray name;
        QByteArray printed;
    } cases[] = {
        {"gone.csv", "gone.csv"},
        {"gone\n.csv", "'gone'$'\\n''.csv'"},
        {"\x1b[31mred.csv", "''$'\\033''[31mred.csv'"},
        {"caf\xE9.csv", "'caf'$'\\351''.csv'"},
    };
    for (const auto& c : cases) {
        const CommandResult run = RunProgram({c.name}, dir.path());
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(Escaped(run.err),
                  Escaped("tessaline-convert: " + c.printed + ": No such file or directory\n"));
    }
}

struct DelimiterCase {
    const char* name;
    QByteArray other;
    QByteArray input;
    QByteArray output;
};

class OtherDelimiter : public testing::TestWithParam<DelimiterCase> {};

TEST_P(OtherDelimiter, IsTakenFromTheArgumentBytes) {
    const DelimiterCase& c = GetParam();
    TempDir dir;
    const QString input = dir.write("in.csv", c.input);
    const CommandResult run = RunProgram({"--other", c.other, Bytes(input)});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(Escaped(TempDir::read(dir.path("in.json"))), Escaped(c.output));
}

INSTANTIATE_TEST_SUITE_P(
    Delimiters, OtherDelimiter,
    testing::Values(DelimiterCase{"leading U+FEFF kept", "\xEF\xBB\xBF;",
                                  "\xEF\xBB\xBFk\xEF\xBB\xBF;x\nv\xEF\xBB\xBF;w",
                                  "\xEF\xBB\xBF{\r\n\t{\r\n\t\"k\" : \"v\", \r\n\t\"x\" : \"w\"\r\n\t}\r\n}"},
                    DelimiterCase{"UTF-8 whatever the locale, matching Windows-1252 input", "\xC3\xA9",
                                  "k\xE9x\nv\xE9w",
                                  "{\r\n\t{\r\n\t\"k\" : \"v\", \r\n\t\"x\" : \"w\"\r\n\t}\r\n}"}));

TEST(CommandLine, AnOtherDelimiterThatIsNotUtf8IsAUsageError) {
    TempDir dir;
    const QString input = dir.write("in.csv", "k\xE9x\nv\xE9w");
    const CommandResult run = RunProgram({"--other", "\xE9", Bytes(input)});
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.err.startsWith("tessaline-convert: the --other delimiter is not valid UTF-8"))
        << run.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.path("in.json")));
}

// A tree whose inputs mostly share one output name, with failures here and there: what a run
// leaves behind and what it says must not depend on how many files it converts at once.
TEST(CommandLine, AnyNumberOfJobsGivesTheSameRun) {
    TempDir dir;
    for (int i = 0; i < 24; ++i) {
        const QString folder = QStringLiteral("T/F%1").arg(i, 2, 10, QChar(u'0'));
        // Large enough for conversions of the same name to overlap, were they let.
        dir.write(folder + "/x.csv", "k\n" + QByteArray::number(i).repeated(i % 2 ? 1 : 100'000));
        dir.write(folder + QStringLiteral("/own%1.csv").arg(i), "k\nv");
        if (i % 7 == 3) {
            ASSERT_TRUE(QFile::link(dir.path("nowhere"), dir.path(folder + "/broken.csv")));
        }
    }
    // Beside their inputs, T/F05/x.csv and L/x.txt write the same file through a link.
    ASSERT_TRUE(QFile::link(dir.path("T/F05"), dir.path("L")));
    dir.write("T/F05/x.txt", "k\nthrough the link");

    std::vector<CommandResult> runs;
    std::vector<std::map<QString, QByteArray>> results;
    for (const char* jobs : {"1", "3"}) {
        const QString out = dir.path(QStringLiteral("out-j%1").arg(jobs));
        QDir().mkdir(out);
        runs.push_back(RunProgram({"-q", "-j", jobs, "-o", Bytes(out), Bytes(dir.path("T"))}));
        results.push_back(Results(out));
        runs.push_back(RunProgram({"-q", "-j", jobs, Bytes(dir.path("T")), Bytes(dir.path("L/x.txt"))}));
        results.push_back(Results(dir.path("T")));
        RemoveResults(dir.path("T"));
    }
    for (std::size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(runs[k].status, 1);
        EXPECT_EQ(runs[k + 2].status, runs[k].status);
        EXPECT_EQ(runs[k + 2].err.toStdString(), runs[k].err.toStdString());
        EXPECT_EQ(results[k + 2], results[k]);
    }
    EXPECT_EQ(results[0].size(), 25u); // x.json and own00.json … own23.json
    // Messages come in input order: F03 before F10 before F17.
    // (Besides them, every x.csv after the first is refused: its destination was written.)
    QList<QByteArray> lines;
    for (const QByteArray& line : runs[0].err.trimmed().split('\n')) {
        if (line.contains("broken.csv"))
            lines << line;
    }
    ASSERT_EQ(lines.size(), 3);
    for (int k = 0; k < 3; ++k) {
        const QString broken = QStringLiteral("T/F%1/broken.csv").arg(3 + 7 * k, 2, 10, QChar(u'0'));
        EXPECT_TRUE(lines[k].contains(broken.toUtf8())) << lines[k].toStdString();
    }
}

struct LockedCase {
    const char* locked;
    bool rootConverted;
};

void PrintTo(const LockedCase& c, std::ostream* os) {
    *os << c.locked;
}

class UnreadableFolder : public testing::TestWithParam<LockedCase> {};

TEST_P(UnreadableFolder, IsAFailureLine) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "permission bits deny nothing to root";
    TempDir dir;
    dir.write("T/a.csv", "k\nv");
    dir.write("T/B/b.csv", "k\nv");
    const QString locked = dir.path(GetParam().locked);
    ::chmod(Bytes(locked).constData(), 0);
    const CommandResult run = RunProgram({"-q", Bytes(dir.path("T"))});
    ::chmod(Bytes(locked).constData(), 0700);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.toStdString(), "tessaline-convert: " + locked.toStdString() + ": Permission denied\n");
    EXPECT_EQ(QFileInfo::exists(dir.path("T/a.json")), GetParam().rootConverted);
}

INSTANTIATE_TEST_SUITE_P(Folders, UnreadableFolder,
                         testing::Values(LockedCase{"T", false}, LockedCase{"T/B", true}));

// A stop signal abandons the file under way at once: every destination stays as it was, nothing
// is left beside it, and the process ends by the signal, so that a calling shell stops too.
class StopSignal : public testing::TestWithParam<int> {};

TEST_P(StopSignal, AbandonsTheFileUnderWayAndEndsByTheSignal) {
    TempDir dir;
    QByteArray big = "id,name,amount,note\n";
    for (int row = 0; big.size() < 48'000'000; ++row)
        big += QByteArray::number(row) + ",name " + QByteArray::number(row % 977) + "," +
               QByteArray::number(row * 7 % 10007) + ",a note that makes the row longer\n";
    dir.write("in/first.csv", big);
    dir.write("in/second.csv", big);

    const QString out = dir.path("out");
    dir.write("out/first.json", "old");
    dir.write("out/second.json", "old");
    const auto listing = [&] { return QDir(out).entryList(QDir::Files | QDir::Hidden, QDir::Name); };
    const QStringList before = listing();

    Process process({"-q", "-j", "1", "-o", Bytes(out), Bytes(dir.path("in/first.csv")),
                     Bytes(dir.path("in/second.csv"))});
    // Signalled once the first result has begun beside its destination.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (listing() == before && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    process.signal(GetParam());
    const CommandResult run = process.wait();

    EXPECT_EQ(run.status, 128 + GetParam());
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_EQ(listing(), before);
    EXPECT_EQ(TempDir::read(out + "/first.json"), "old");
    EXPECT_EQ(TempDir::read(out + "/second.json"), "old");
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignal, testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& p) { return std::string(sigabbrev_np(p.param)); });

// Signals that a failing write raises fail that file only: the others convert, nothing is left
// behind, and the exit status says that something failed.
TEST(CommandLine, ABrokenPipeOrTheFileSizeLimitFailsOneFile) {
    TempDir dir;
    QByteArray big = "k\n";
    while (big.size() < 200'000)
        big += "a value that the file-size limit does not let through\n";
    dir.write("big.csv", big);
    dir.write("small.csv", "k\nv");
    dir.write("in.csv", big);

    // Standard output a pipe that nobody reads any more.
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    ::close(pipeFds[0]);
    Process piped({"-q", "-j", "1", "-", "small.csv"}, dir.path(), -1, EncodeFileName(dir.path("in.csv")), {},
                  pipeFds[1]);
    ::close(pipeFds[1]);
    const CommandResult brokenPipe = piped.wait();
    EXPECT_EQ(brokenPipe.status, 1);
    EXPECT_EQ(Escaped(brokenPipe.err), ""); // a reader that went away needs no message
    EXPECT_EQ(TempDir::read(dir.path("small.json")), kOneRecord);
    QFile::remove(dir.path("small.json"));

    // 64 blocks of 512 bytes at the most per file.
    const CommandResult limited = Process({"-c", "ulimit -f 64 && exec \"$0\" \"$@\"", TESSALINE_CONVERT,
                                           "--format", "layout", "-q", "-j", "1", "big.csv", "small.csv"},
                                          dir.path(), -1, "/dev/null", {}, -1, "/bin/sh")
                                      .wait();
    EXPECT_EQ(limited.status, 1);
    EXPECT_EQ(Escaped(limited.err),
              Escaped("tessaline-convert: big.csv: " + QByteArray(std::strerror(EFBIG)) + "\n"));
    EXPECT_FALSE(QFileInfo::exists(dir.path("big.json")));
    EXPECT_EQ(TempDir::read(dir.path("small.json")), kOneRecord);
    EXPECT_TRUE(QDir(dir.path()).entryList({"*.part"}, QDir::Files | QDir::Hidden).isEmpty());
}

// Every message that names a file quotes it, so that a name cannot move the cursor, erase a line
// or start a line of its own.
TEST(CommandLine, EveryMessageQuotesEveryPath) {
    const QByteArray stem = "n\x1b[2K\r\nfake";
    TempDir dir;
    const QByteArray d = EncodeFileName(dir.path());
    const struct {
        const char* what;
        std::function<std::vector<QByteArray>()> prepare; // the arguments
        QByteArray message;                               // with PATH and OTHER for the names
    } cases[] = {
        {"missing input", [&] { return std::vector<QByteArray>{d + "/gone/" + stem + ".csv"}; },
         "PATH: No such file or directory"},
        {"named pipe",
         [&] {
             const QByteArray fifo = d + "/fifo/" + stem + ".csv";
             QDir().mkpath(dir.path("fifo"));
             EXPECT_EQ(::mkfifo(fifo.constData(), 0600), 0);
             return std::vector<QByteArray>{fifo};
         },
         "PATH: Is a named pipe, not a regular file"},
        {"unclosed quote",
         [&] {
             QDir().mkpath(dir.path("quote"));
             WriteRaw(d + "/quote/" + stem + ".csv", "k\n\"open");
             return std::vector<QByteArray>{"--quoted", d + "/quote/" + stem + ".csv"};
         },
         "PATH: line 2: unclosed quote"},
        {"destination is an input",
         [&] {
             QDir().mkpath(dir.path("input"));
             WriteRaw(d + "/input/" + stem + ".csv", "k\nv");
             WriteRaw(d + "/input/" + stem + ".json", "k\nv");
             return std::vector<QByteArray>{d + "/input/" + stem + ".json", d + "/input/" + stem + ".csv"};
         },
         "PATH: Is an input of this run (OTHER); it is not overwritten"},
        {"destination written in this run",
         [&] {
             QDir().mkpath(dir.path("twice/1"));
             QDir().mkpath(dir.path("twice/2"));
             QDir().mkpath(dir.path("twice/out"));
             WriteRaw(d + "/twice/1/" + stem + ".csv", "k\nv");
             WriteRaw(d + "/twice/2/" + stem + ".csv", "k\nv");
             return std::vector<QByteArray>{"-o", d + "/twice/out", d + "/twice/1/" + stem + ".csv",
                                            d + "/twice/2/" + stem + ".csv"};
         },
         "PATH: File exists: written in this run from OTHER"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<QByteArray> args = c.prepare();
        args.insert(args.begin(), "-q");
        const CommandResult run = RunProgram(args);
        EXPECT_EQ(run.status, 1);
        // The message about the last argument; OTHER is the one before it.
        const auto quoted = [](const QByteArray& arg) { return QuotedName(DecodeFileName(arg)).toUtf8(); };
        QByteArray expected = "tessaline-convert: " + c.message + "\n";
        expected.replace("PATH", quoted(args.back())).replace("OTHER", quoted(args[args.size() - 2]));
        EXPECT_TRUE(run.err.endsWith(expected))
            << Escaped(run.err) << "\nwanted at the end: " << Escaped(expected);
        EXPECT_FALSE(run.err.contains('\x1b'));
        EXPECT_FALSE(run.err.contains('\r'));
    }
}

// Standard error on a terminal: the progress line comes and goes, messages stand on lines of
// their own, and nothing of it reaches standard output.
TEST(CommandLine, ProgressLineOnATerminalOnly) {
    TempDir dir;
    const QByteArray good = Bytes(dir.write("good.csv", "k\nv"));
    const QByteArray missing = Bytes(dir.path("missing.csv"));
    const QByteArray message = "tessaline-convert: " + missing + ": No such file or directory\n";

    const struct {
        const char* term; // nullptr: unset
        bool quiet;
    } cases[] = {{"xterm", false}, {"dumb", false}, {nullptr, false}, {"xterm", true}};
    for (const auto& [term, quiet] : cases) {
        SCOPED_TRACE(term ? term : "TERM unset");
        const ScopedEnvironmentVariable termSet("TERM",
                                                term ? std::optional<QByteArray>(term) : std::nullopt);
        const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(terminal, 0);
        ASSERT_EQ(::grantpt(terminal), 0);
        ASSERT_EQ(::unlockpt(terminal), 0);
        const int side = ::open(::ptsname(terminal), O_RDWR | O_NOCTTY);
        ASSERT_GE(side, 0);
        termios raw{};
        ::tcgetattr(side, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(side, TCSANOW, &raw);

        std::vector<QByteArray> args{good, missing};
        if (quiet)
            args.insert(args.begin(), "-q");
        Process process(args, {}, side);
        ::close(side);
        QByteArray shown;
        char buffer[4096];
        for (ssize_t n; (n = ::read(terminal, buffer, sizeof buffer)) > 0;)
            shown.append(buffer, n); // ends with EIO once the program has closed the terminal
        ::close(terminal);
        const CommandResult run = process.wait();
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(run.out.isEmpty());

        if (quiet) {
            EXPECT_EQ(Escaped(shown), Escaped(message));
            continue;
        }
        // Each drawing begins by clearing the line (with blanks where the terminal takes no
        // escape sequence): what stays are the messages, each on a cleared line, and the line is
        // left empty at the end.
        const bool erases = term && std::string_view(term) != "dumb";
        EXPECT_EQ(shown.contains('\x1b'), erases) << Escaped(shown);
        const QList<QByteArray> pieces = shown.split('\r');
        QByteArray messages;
        int drawings = 0;
        for (const QByteArray& piece : pieces.mid(1)) {
            if (!erases && piece.trimmed().isEmpty())
                continue; // blanks over what was shown
            if (erases) {
                ASSERT_TRUE(piece.startsWith("\x1b[K")) << Escaped(shown);
            }
            const QByteArray text = erases ? piece.mid(3) : piece;
            if (text.endsWith('\n')) {
                messages += text;
            } else if (!text.isEmpty()) {
                ++drawings;
                EXPECT_TRUE(QRegularExpression("^\\[\\d/2\\] ").match(QString::fromUtf8(text)).hasMatch())
                    << Escaped(text);
            }
        }
        EXPECT_TRUE(pieces.first().isEmpty()) << Escaped(shown);
        EXPECT_GE(drawings, 1);
        EXPECT_EQ(Escaped(messages), Escaped(message));
        EXPECT_TRUE(pieces.last() == (erases ? "\x1b[K" : "") || pieces.last().endsWith('\n'))
            << Escaped(shown);
    }
}

// The options that a text names: words that begin with one or two dashes.
std::set<QString> OptionsIn(QString text) {
    // Of the manual, the section that lists them.
    if (const qsizetype start = text.indexOf(QStringLiteral("\n.SH OPTIONS")); start >= 0)
        text = text.mid(start, text.indexOf(QStringLiteral("\n.SH "), start + 1) - start);
    text.replace(QStringLiteral("\\-"), QStringLiteral("-")); // the manual's dashes
    std::set<QString> options;
    static const QRegularExpression option(QStringLiteral("(?<![\\w-])--?[a-z][a-z-]*"));
    for (const auto& match : option.globalMatch(text))
        options.insert(match.captured());
    return options;
}

TEST(CommandLine, HelpManualAndCompletionNameTheSameOptions) {
    const CommandResult help = RunProgram({"--help"});
    ASSERT_EQ(help.status, 0);
    const std::set<QString> options = OptionsIn(QString::fromUtf8(help.out));
    EXPECT_TRUE(options.count("--jobs") && options.count("-j") && options.count("--other"))
        << help.out.toStdString();
    const QString source = QStringLiteral(TESSALINE_SOURCE_DIR);
    EXPECT_EQ(OptionsIn(QString::fromUtf8(TempDir::read(source + "/docs/tessaline-convert.1"))), options);
    const QString completion =
        QString::fromUtf8(TempDir::read(source + "/packaging/bash-completion/tessaline-convert"));
    static const QRegularExpression offered(QStringLiteral("compgen -W '(-[^']*)'"));
    EXPECT_EQ(OptionsIn(offered.match(completion).captured(1)), options);
}

// "-" converts standard input to standard output in the encoding that the stream's mark names,
// exactly as a file of the same bytes converts, whatever -o says.
TEST(CommandLine, StandardInputToStandardOutputInEveryEncoding) {
    const struct {
        const char* name;
        QByteArray bytes;
        std::vector<QByteArray> options;
        RecordFormat format;
    } cases[] = {
        {"8-bit", "a,b\r\n1,\xE9\n", {}, RecordFormat(QStringLiteral(","))},
        {"UTF-8 mark",
         "\xEF\xBB\xBF"
         "a;b\n1;\xC3\xA9",
         {"-d", "semicolon"},
         RecordFormat(QStringLiteral(";"))},
        {"UTF-16LE",
         QByteArray("\xFF\xFE"
                    "a\0,\0b\0\n\0"
                    "1\0,\0"
                    "2\0",
                    16),
         {},
         RecordFormat(QStringLiteral(","))},
        {"UTF-16BE",
         QByteArray("\xFE\xFF\0a\0,\0b\0\n\0"
                    "1\0,\0"
                    "2",
                    16),
         {},
         RecordFormat(QStringLiteral(","))},
        {"UTF-32LE",
         QByteArray("\xFF\xFE\0\0k\0\0\0\n\0\0\0v\0\0\0", 16),
         {},
         RecordFormat(QStringLiteral(","))},
        {"JSON from 8-bit",
         "a,b\n1,\xE9\n",
         {"--format", "json"},
         RecordFormat(QStringLiteral(","), OutputFormat::Json, false)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const QByteArray input = Bytes(dir.write("stream.csv", c.bytes));
        std::vector<QByteArray> args = c.options;
        args.insert(args.end(), {"-q", "-o", Bytes(dir.path()), "-"});
        const CommandResult run = Process(args, {}, -1, input).wait();
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
        EXPECT_EQ(Escaped(run.out), Escaped(ConvertBytesToJson(c.bytes, c.format)));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"stream.csv"});
    }
}

// Bytes that should be equal, and where they first differ when they are not.
testing::AssertionResult SameBytes(const QByteArray& got, const QByteArray& want) {
    if (got == want)
        return testing::AssertionSuccess();
    qsizetype at = 0;
    while (at < got.size() && at < want.size() && got[at] == want[at])
        ++at;
    return testing::AssertionFailure() << got.size() << " bytes, not " << want.size() << "; from byte " << at
                                       << ": " << Escaped(got.mid(at, 120));
}

// Started with standard descriptors closed, as cron and some daemons start programs, the program
// must not hand their numbers to the files it opens: its messages, or the output of "-", would
// land in a result. Standard input is a pipe kept open until big.csv's result is being written,
// so the messages of "-" and gone.csv, which come before big.csv, are printed while it is open:
// big.csv, of many short fields, takes long enough to convert for the program to look at the
// inputs before it again.
TEST(CommandLine, ClosedStandardDescriptorsNeverReachAResult) {
    QByteArray big;
    for (int k = 0; k < 50; ++k)
        big += "k" + QByteArray::number(k) + (k < 49 ? "," : "\n");
    big += QByteArray("a,").repeated(49).append("a\n").repeated(100'000);
    const RecordFormat json(QStringLiteral(","), OutputFormat::Json, false);
    const QByteArray expected = ConvertBytesToJson(big, json);
    const QByteArray fromPipe = "k\nv\n";
    const struct {
        const char* what;
        std::vector<Descriptor> closed;
    } cases[] = {
        {"standard error", {{2, nullptr}}},
        {"standard output and standard error", {{1, nullptr}, {2, nullptr}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.write("big.csv", big);
        int pipe[2];
        ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
        // The program opens the pipe's reading end anew before it starts; the writing end is ours.
        Process process({"-q", "--format", "json", "-j", "2", "-", "gone.csv", "big.csv"}, dir.path(), -1,
                        "/dev/fd/" + QByteArray::number(pipe[0]), c.closed);
        ::close(pipe[0]);
        EXPECT_EQ(::write(pipe[1], fromPipe.constData(), std::size_t(fromPipe.size())), fromPipe.size());
        const auto writing = [&] {
            return !QDir(dir.path()).entryList({".big.json*"}, QDir::Files | QDir::Hidden).isEmpty();
        };
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!writing() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ::close(pipe[1]);
        const CommandResult run = process.wait();

        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(SameBytes(TempDir::read(dir.path("big.json")), expected));
        const bool outputOpen = c.closed.size() == 1;
        EXPECT_EQ(Escaped(run.out), Escaped(outputOpen ? ConvertBytesToJson(fromPipe, json) : ""));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                  QStringList({"big.csv", "big.json"}));
    }
}

// The answer to --help or --version that cannot be written is a failure, said on standard error.
TEST(CommandLine, HelpAndVersionThatCannotBeWrittenFail) {
    for (const char* option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        const CommandResult run = Process({option}, {}, -1, "/dev/null", {{1, "/dev/full"}}).wait();
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err.toStdString(), "tessaline-convert: write error: No space left on device\n");
    }
}

// A tree deeper than the system's path limit, made through descriptors, since no path reaches its
// bottom: the chain of folders T/nnn…/nnn…/…/E, E's own path well below the limit, and in E a
// folder and a file whose paths pass it. Removed through descriptors too.
class BeyondThePathLimit {
public:
    explicit BeyondThePathLimit(const QString& root) : m_root(Bytes(root) + "/T") {
        m_levels.push_back(openFolder(AT_FDCWD, m_root));
        m_path = m_root;
        while (m_path.size() + 41 <= 4000)
            down(QByteArray(40, 'n'));
        down(QByteArray(4050 - m_path.size() - 1, 'e'));
        const int inE = m_levels.back();
        write(inE, "deep.csv", "k\nv");
        EXPECT_EQ(::mkdirat(inE, kFolder, 0700), 0);
        const int beyond = openFolder(inE, kFolder);
        write(beyond, "x.csv", "k\nv");
        ::close(beyond);
        write(inE, kFile, "k\nv");
    }
    ~BeyondThePathLimit() {
        ::unlinkat(m_levels.back(), kFile, 0);
        ::unlinkat(m_levels.back(), "deep.csv", 0);
        ::unlinkat(m_levels.back(), "deep.json", 0);
        const int beyond = ::openat(m_levels.back(), kFolder, O_RDONLY | O_DIRECTORY);
        ::unlinkat(beyond, "x.csv", 0);
        ::close(beyond);
        ::unlinkat(m_levels.back(), kFolder, AT_REMOVEDIR);
        for (std::size_t k = m_levels.size() - 1; k > 0; --k) {
            ::close(m_levels[k]);
            ::unlinkat(m_levels[k - 1], m_names[k - 1].constData(), AT_REMOVEDIR);
        }
        ::close(m_levels.front());
        ::rmdir(m_root.constData());
    }
    BeyondThePathLimit(const BeyondThePathLimit&) = delete;
    BeyondThePathLimit& operator=(const BeyondThePathLimit&) = delete;

    // T, the folder to scan.
    const QByteArray& root() const { return m_root; }
    // E, the deepest folder that can be entered, and what the limit keeps out of reach in it.
    const QByteArray& deepest() const { return m_path; }
    QByteArray folderBeyond() const { return m_path + '/' + kFolder; }
    QByteArray fileBeyond() const { return m_path + '/' + kFile; }
    // Whether E holds `name`.
    bool holds(const char* name) const { return ::faccessat(m_levels.back(), name, F_OK, 0) == 0; }

private:
    static constexpr char kFolder[] = "folder-past-the-limit-xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx";
    static constexpr char kFile[] = "file-past-the-limit-xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx.csv";

    static int openFolder(int at, const char* name) {
        if (at == AT_FDCWD) {
            EXPECT_EQ(::mkdir(name, 0700), 0);
        }
        const int fd = ::openat(at, name, O_RDONLY | O_DIRECTORY);
        EXPECT_GE(fd, 0) << name;
        return fd;
    }
    void down(const QByteArray& name) {
        EXPECT_EQ(::mkdirat(m_levels.back(), name.constData(), 0700), 0);
        m_names.push_back(name);
        m_levels.push_back(openFolder(m_levels.back(), name.constData()));
        m_path += '/' + name;
    }
    static void write(int at, const char* name, const QByteArray& bytes) {
        const int fd = ::openat(at, name, O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0) << name;
        EXPECT_EQ(::write(fd, bytes.constData(), std::size_t(bytes.size())), bytes.size());
        ::close(fd);
    }

    QByteArray m_root;
    QByteArray m_path;
    std::vector<QByteArray> m_names; // of the levels below T
    std::vector<int> m_levels;       // T and each level below it
};

TEST(CommandLine, WhatTheScanCannotReachForThePathLimitIsNamed) {
    TempDir dir;
    const BeyondThePathLimit tree(dir.path());
    ASSERT_LT(tree.deepest().size() + 30, 4096);
    ASSERT_GT(tree.folderBeyond().size(), 4096);
    ASSERT_GT(tree.fileBeyond().size(), 4096);

    const CommandResult run = RunProgram({"-q", tree.root()});
    EXPECT_EQ(run.status, 1);
    // E's path written as "E", so that a failure reads.
    const auto line = [&](const QByteArray& path) {
        return "tessaline-convert: " +
               QuotedName(DecodeFileName(path)).toUtf8().replace(tree.deepest(), "E") +
               ": File name too long\n";
    };
    EXPECT_EQ(QByteArray(run.err).replace(tree.deepest(), "E").toStdString(),
              (line(tree.folderBeyond()) + line(tree.fileBeyond())).toStdString());
    // Everything short of the limit is converted.
    EXPECT_TRUE(tree.holds("deep.json"));
}

} // namespace
