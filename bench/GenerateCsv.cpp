// tessaline-bench-gen COLUMNS MEGABYTES PATH: writes a deterministic CSV input of about
// MEGABYTES million bytes with COLUMNS columns to PATH.

#include "CsvGenerator.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char* argv[]) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s COLUMNS MEGABYTES PATH\n", argv[0]);
        return 2;
    }
    const int columns = std::atoi(argv[1]);
    const long megabytes = std::atol(argv[2]);
    if (columns < 1 || columns > 12 || megabytes < 1) {
        std::fprintf(stderr, "%s: COLUMNS must be 1 to 12 and MEGABYTES at least 1\n", argv[0]);
        return 2;
    }
    std::FILE* file = std::fopen(argv[3], "wb");
    if (!file) {
        std::perror(argv[3]);
        return 1;
    }

    tessaline::bench::CsvGenerator generator(columns, 0x7E55A11E + std::uint64_t(columns));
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
