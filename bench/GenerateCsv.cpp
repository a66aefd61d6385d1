// SPDX-License-Identifier: GPL-3.0-or-later
// tessaline-bench-gen COLUMNS MEGABYTES PATH [QUOTE_ONE_IN]: writes a deterministic CSV input of
// about MEGABYTES million bytes with COLUMNS columns to PATH; with QUOTE_ONE_IN N, about one field
// in N is quoted (CsvGenerator.h).
// tessaline-bench-gen --files COUNT COLUMNS KILOBYTES FOLDER: writes COUNT such inputs of about
// KILOBYTES thousand bytes each into FOLDER, as small-000000.csv, small-000001.csv, …
// tessaline-bench-gen --header short|numbered MEGABYTES PATH: writes an input whose header line
// takes about MEGABYTES million bytes, followed by three short records. Its keys are distinct:
// "short" takes every string of one to four letters and digits in turn (at most 74.8 MB of
// them), "numbered" takes k1, k2, k3 …

#include "CsvGenerator.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool writeFile(const char* path, const std::string& bytes) {
    std::FILE* file = std::fopen(path, "wb");
    if (!file) {
        std::perror(path);
        return false;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (std::fclose(file) != 0 || !ok) {
        std::perror(path);
        return false;
    }
    return true;
}

int smallFiles(int count, int columns, long kilobytes, const std::string& folder) {
    tessaline::bench::CsvGenerator generator(columns, 0x5A11F11E + std::uint64_t(columns));
    std::string bytes;
    for (int i = 0; i < count; ++i) {
        bytes.clear();
        generator.appendFile(bytes, std::size_t(kilobytes) * 1000);
        char name[32];
        std::snprintf(name, sizeof name, "/small-%06d.csv", i);
        if (!writeFile((folder + name).c_str(), bytes))
            return 1;
    }
    return 0;
}

// The header's keys, one after another, until `bytes` are written or the kind has no more.
bool writeHeader(std::FILE* file, bool numbered, std::size_t bytes) {
    static const std::string kSymbols = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string chunk;
    std::size_t written = 0;
    bool ok = true;
    const auto add = [&](const std::string& key) {
        if (written + chunk.size() > 0)
            chunk += ',';
        chunk += key;
        if (chunk.size() >= (std::size_t{1} << 20)) {
            ok = ok && std::fwrite(chunk.data(), 1, chunk.size(), file) == chunk.size();
            written += chunk.size();
            chunk.clear();
        }
        return ok && written + chunk.size() < bytes;
    };
    bool more = true;
    if (numbered) {
        std::string key;
        for (unsigned long long k = 1; more; ++k) {
            key.assign(1, 'k').append(std::to_string(k));
            more = add(key);
        }
    }
    for (std::size_t length = 1; !numbered && more && length <= 4; ++length) {
        std::string key(length, kSymbols.front());
        for (std::size_t i = length; more && i > 0;) {
            more = add(key);
            // The next key of this length, as an odometer counts.
            for (i = length; i > 0 && key[i - 1] == kSymbols.back(); --i)
                key[i - 1] = kSymbols.front();
            if (i > 0)
                key[i - 1] = kSymbols[kSymbols.find(key[i - 1]) + 1];
        }
    }
    chunk += "\n1,2,3\n4,5,6\n7,8,9\n";
    return ok && std::fwrite(chunk.data(), 1, chunk.size(), file) == chunk.size();
}

// Writes the file at `path` with `write`; returns the exit status.
template <typename Write> int writeFile(const char* path, Write&& write) {
    std::FILE* file = std::fopen(path, "wb");
    if (!file) {
        std::perror(path);
        return 1;
    }
    const bool ok = write(file);
    if (std::fclose(file) != 0 || !ok) {
        std::perror(path);
        return 1;
    }
    return 0;
}

// Rows of `columns` columns after their header, until about `bytes` are written.
bool writeRows(std::FILE* file, int columns, std::size_t bytes, int quoteOneIn = 0) {
    tessaline::bench::CsvGenerator generator(columns, 0x7E55A11E + std::uint64_t(columns), quoteOneIn);
    std::size_t written = 0;
    std::string chunk;
    bool ok = true;
    const auto flush = [&] {
        ok = ok && std::fwrite(chunk.data(), 1, chunk.size(), file) == chunk.size();
        written += chunk.size();
        chunk.clear();
    };
    generator.appendHeader(chunk);
    while (ok && written + chunk.size() < bytes) {
        generator.appendRow(chunk);
        if (chunk.size() >= (std::size_t{1} << 20))
            flush();
    }
    flush();
    return ok;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc == 5 && std::strcmp(argv[1], "--header") == 0) {
        const bool numbered = std::strcmp(argv[2], "numbered") == 0;
        const long megabytes = std::atol(argv[3]);
        if ((!numbered && std::strcmp(argv[2], "short") != 0) || megabytes < 1) {
            std::fprintf(stderr, "%s: the header is short or numbered, of at least 1 MEGABYTES\n", argv[0]);
            return 2;
        }
        return writeFile(argv[4], [&](std::FILE* file) {
            return writeHeader(file, numbered, std::size_t(megabytes) * 1000000);
        });
    }
    if (argc == 6 && std::strcmp(argv[1], "--files") == 0) {
        const int count = std::atoi(argv[2]);
        const int columns = std::atoi(argv[3]);
        const long kilobytes = std::atol(argv[4]);
        if (count < 1 || columns < 1 || columns > 12 || kilobytes < 1) {
            std::fprintf(stderr, "%s: COUNT and KILOBYTES must be at least 1, COLUMNS 1 to 12\n", argv[0]);
            return 2;
        }
        return smallFiles(count, columns, kilobytes, argv[5]);
    }
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr,
                     "usage: %s COLUMNS MEGABYTES PATH [QUOTE_ONE_IN]\n"
                     "       %s --files COUNT COLUMNS KILOBYTES FOLDER\n"
                     "       %s --header short|numbered MEGABYTES PATH\n",
                     argv[0], argv[0], argv[0]);
        return 2;
    }
    const int columns = std::atoi(argv[1]);
    const long megabytes = std::atol(argv[2]);
    const int quoteOneIn = argc == 5 ? std::atoi(argv[4]) : 0;
    if (columns < 1 || columns > 12 || megabytes < 1 || (argc == 5 && quoteOneIn < 1)) {
        std::fprintf(stderr, "%s: COLUMNS must be 1 to 12, MEGABYTES and QUOTE_ONE_IN at least 1\n", argv[0]);
        return 2;
    }
    return writeFile(argv[3], [&](std::FILE* file) {
        return writeRows(file, columns, std::size_t(megabytes) * 1000000, quoteOneIn);
    });
}
