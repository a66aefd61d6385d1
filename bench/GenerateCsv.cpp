// tessaline-bench-gen COLUMNS MEGABYTES PATH [QUOTE_ONE_IN]: writes a deterministic CSV input of
// about MEGABYTES million bytes with COLUMNS columns to PATH; with QUOTE_ONE_IN N, about one field
// in N is quoted (CsvGenerator.h).
// tessaline-bench-gen --files COUNT COLUMNS KILOBYTES FOLDER: writes COUNT such inputs of about
// KILOBYTES thousand bytes each into FOLDER, as small-000000.csv, small-000001.csv, …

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

} // namespace

int main(int argc, char* argv[]) {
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
                     "       %s --files COUNT COLUMNS KILOBYTES FOLDER\n",
                     argv[0], argv[0]);
        return 2;
    }
    const int columns = std::atoi(argv[1]);
    const long megabytes = std::atol(argv[2]);
    const int quoteOneIn = argc == 5 ? std::atoi(argv[4]) : 0;
    if (columns < 1 || columns > 12 || megabytes < 1 || (argc == 5 && quoteOneIn < 1)) {
        std::fprintf(stderr, "%s: COLUMNS must be 1 to 12, MEGABYTES and QUOTE_ONE_IN at least 1\n", argv[0]);
        return 2;
    }
    std::FILE* file = std::fopen(argv[3], "wb");
    if (!file) {
        std::perror(argv[3]);
        return 1;
    }

    tessaline::bench::CsvGenerator generator(columns, 0x7E55A11E + std::uint64_t(columns), quoteOneIn);
    const std::size_t target = std::size_t(megabytes) * 1000000;
    std::size_t written = 0;
    std::string chunk;
    bool ok = true;
    const auto flush = [&] {
        ok = ok && std::fwrite(chunk.data(), 1, chunk.size(), file) == chunk.size();
        written += chunk.size();
        chunk.clear();
    };
    generator.appendHeader(chunk);
    while (ok && written + chunk.size() < target) {
        generator.appendRow(chunk);
        if (chunk.size() >= (std::size_t{1} << 20))
            flush();
    }
    flush();
    if (std::fclose(file) != 0 || !ok) {
        std::perror(argv[3]);
        return 1;
    }
    return 0;
}
