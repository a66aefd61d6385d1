// SPDX-License-Identifier: GPL-3.0-or-later
// tessaline-bench-reference: the plainest writer of the window's layout, the line against which
// compare.sh measures tessaline-convert. Single-threaded, no tricks: read 1 MiB at a time, carry
// the unfinished line to the next read, split each line at every delimiter, and write through one
// 1 MiB buffer.
//
//   tessaline-bench-reference [-d DELIMITER] -o DIR INPUT...   writes DIR/NAME.json per INPUT
//
// It handles what the benchmark files hold: no byte-order mark, lines ended by LF or CR LF, rows
// without empty lines. Nothing else of the real converter is here.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::size_t kBuffer = std::size_t{1} << 20;

class Output {
public:
    explicit Output(int fd) : m_fd(fd), m_buffer(kBuffer) {}
    void put(std::string_view text) {
        if (text.size() > kBuffer - m_used) {
            flush();
            if (text.size() > kBuffer)
                return send(text.data(), text.size());
        }
        std::memcpy(m_buffer.data() + m_used, text.data(), text.size());
        m_used += text.size();
    }
    void flush() {
        send(m_buffer.data(), m_used);
        m_used = 0;
    }
    bool ok() const { return m_ok; }

private:
    void send(const char* data, std::size_t size) {
        while (size > 0 && m_ok) {
            const ssize_t n = ::write(m_fd, data, size);
            if (n < 0 && errno == EINTR)
                continue;
            m_ok = n > 0;
            data += n;
            size -= std::size_t(n);
        }
    }
    int m_fd;
    std::vector<char> m_buffer;
    std::size_t m_used = 0;
    bool m_ok = true;
};

std::vector<std::string_view> split(std::string_view line, std::string_view delimiter) {
    std::vector<std::string_view> fields;
    for (std::size_t at;; line.remove_prefix(at + delimiter.size())) {
        at = line.find(delimiter);
        fields.push_back(line.substr(0, at));
        if (at == std::string_view::npos)
            return fields;
    }
}

bool convert(const char* inputPath, const std::string& outputPath, std::string_view delimiter) {
    const int in = ::open(inputPath, O_RDONLY);
    const int out = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0)
        return false;
    Output output(out);
    output.put("{\r\n");
    std::vector<std::string> keys;
    bool header = true;
    const auto record = [&](std::string_view line) {
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const std::vector<std::string_view> fields = split(line, delimiter);
        if (header) {
            for (std::string_view key : fields)
                keys.emplace_back(key);
            header = false;
            return;
        }
        output.put("\t{\r\n");
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i < keys.size()) { // a value past the header's keys stands alone
                output.put("\t\"");
                output.put(keys[i]);
                output.put("\" : ");
            }
            output.put("\"");
            output.put(fields[i]);
            output.put(i + 1 < fields.size() ? "\", \r\n" : "\"\r\n");
        }
        output.put("\t}\r\n");
    };

    std::vector<char> buffer(kBuffer);
    std::size_t kept = 0; // the unfinished line at the buffer's start
    for (;;) {
        if (kept == buffer.size())
            buffer.resize(buffer.size() * 2);
        const ssize_t n = ::read(in, buffer.data() + kept, buffer.size() - kept);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        std::string_view text(buffer.data(), kept + std::size_t(n));
        for (std::size_t end; (end = text.find('\n')) != std::string_view::npos; text.remove_prefix(end + 1))
            record(text.substr(0, end));
        kept = text.size();
        std::memmove(buffer.data(), text.data(), kept);
    }
    if (kept > 0)
        record(std::string_view(buffer.data(), kept));
    output.put("}");
    output.flush();
    ::close(in);
    return output.ok() && ::close(out) == 0;
}

std::string resultName(const std::string& folder, std::string_view input) {
    std::string_view name = input.substr(input.rfind('/') + 1);
    if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos && dot > 0)
        name = name.substr(0, dot);
    return folder + "/" + std::string(name) + ".json";
}

} // namespace

int main(int argc, char* argv[]) {
    std::string_view delimiter = ",";
    std::string folder;
    int first = 1;
    for (; first + 1 < argc && argv[first][0] == '-'; first += 2) {
        if (std::strcmp(argv[first], "-d") == 0)
            delimiter = argv[first + 1];
        else if (std::strcmp(argv[first], "-o") == 0)
            folder = argv[first + 1];
    }
    if (folder.empty() || first >= argc || delimiter.empty()) {
        std::fputs("usage: tessaline-bench-reference [-d DELIMITER] -o DIR INPUT...\n", stderr);
        return 2;
    }
    int status = 0;
    for (int i = first; i < argc; ++i) {
        if (!convert(argv[i], resultName(folder, argv[i]), delimiter)) {
            std::fprintf(stderr, "tessaline-bench-reference: %s: %s\n", argv[i], std::strerror(errno));
            status = 1;
        }
    }
    return status;
}
