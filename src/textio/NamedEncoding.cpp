// SPDX-License-Identifier: GPL-3.0-or-later
#include "NamedEncoding.h"

#include "Failure.h"
#include "Windows1252.h"

#include <QString>

#include <cerrno>
#include <cstring>

#include <iconv.h>

namespace tessaline {
namespace {

constexpr char kReplacementUtf8[3] = {'\xEF', '\xBF', '\xBD'};
const iconv_t kNoConversion = reinterpret_cast<iconv_t>(-1);

// An iconv conversion descriptor, closed when it goes.
class Conversion {
public:
    Conversion(const char* to, const QByteArray& from) : m_cd(iconv_open(to, from.constData())) {}
    ~Conversion() {
        if (m_cd != kNoConversion)
            iconv_close(m_cd);
    }
    Conversion(const Conversion&) = delete;
    Conversion& operator=(const Conversion&) = delete;
    bool valid() const noexcept { return m_cd != kNoConversion; }
    iconv_t get() const noexcept { return m_cd; }

private:
    iconv_t m_cd;
};

std::size_t convert(iconv_t cd, const char*& in, std::size_t& inSize, char*& out, std::size_t& outSize) {
    // iconv(3) takes `char**` for input that it only reads.
    char* from = const_cast<char*>(in);
    const std::size_t result = iconv(cd, &from, &inSize, &out, &outSize);
    in = from;
    return result;
}

} // namespace

bool IsKnownEncoding(const QByteArray& name) {
    if (name.isEmpty() || name.contains('/'))
        return false;
    return Conversion("UTF-8", name).valid() && Conversion(name.constData(), "UTF-8").valid();
}

bool KeepsAscii(const QByteArray& name) {
    const QByteArray ascii = "\t\n\r {}\":,?0123456789";
    QByteArray encoded;
    return EncodeNamed(QString::fromLatin1(ascii), name, encoded) && encoded == ascii;
}

bool EncodeNamed(QStringView text, const QByteArray& name, QByteArray& out) {
    out.clear();
    const Conversion conversion(name.constData(), "UTF-8");
    if (!conversion.valid())
        return false;
    const QByteArray utf8 = text.toUtf8();
    const char* in = utf8.constData();
    std::size_t inSize = std::size_t(utf8.size());
    bool exact = true;
    char buffer[256];
    for (;;) {
        char* o = buffer;
        std::size_t room = sizeof buffer;
        const std::size_t result = convert(conversion.get(), in, inSize, o, room);
        out.append(buffer, o - buffer);
        if (result != std::size_t(-1) && inSize == 0)
            break;
        if (result == std::size_t(-1) && errno == EILSEQ) {
            // A character that the encoding lacks: one "?" for the whole UTF-8 sequence.
            exact = false;
            out.append('?');
            do {
                ++in;
                --inSize;
            } while (inSize > 0 && (static_cast<unsigned char>(*in) & 0xC0) == 0x80);
        } else if (result == std::size_t(-1) && errno != E2BIG) {
            exact = false; // EINVAL cannot come from whole UTF-8; stop rather than loop
            break;
        }
    }
    // Back to the initial shift state, for the encodings that have one.
    char* o = buffer;
    std::size_t room = sizeof buffer;
    iconv(conversion.get(), nullptr, nullptr, &o, &room);
    out.append(buffer, o - buffer);
    return exact;
}

bool EncodeUnmarked(QStringView text, const QByteArray& name, QByteArray& out) {
    return name.isEmpty() ? EncodeWindows1252Exactly(text, out) : EncodeNamed(text, name, out);
}

NamedDecoder::NamedDecoder(const QByteArray& from) : m_cd(iconv_open("UTF-8", from.constData())) {
    if (m_cd == kNoConversion)
        throw Failure(QStringLiteral("unknown encoding %1").arg(QString::fromUtf8(from)));
}

NamedDecoder::~NamedDecoder() {
    iconv_close(static_cast<iconv_t>(m_cd));
}

std::size_t NamedDecoder::decode(const char*& in, std::size_t& inSize, bool atEnd, char* out,
                                 std::size_t capacity) {
    char* o = out;
    std::size_t room = capacity;
    while (inSize > 0) {
        if (convert(static_cast<iconv_t>(m_cd), in, inSize, o, room) != std::size_t(-1) || errno == E2BIG)
            break;
        if (errno == EINVAL && !atEnd)
            break; // the rest of the character comes with the next bytes
        if (room < sizeof kReplacementUtf8)
            break;
        // EILSEQ: one byte that cannot stand here; EINVAL at the end: a character cut short.
        std::memcpy(o, kReplacementUtf8, sizeof kReplacementUtf8);
        o += sizeof kReplacementUtf8;
        room -= sizeof kReplacementUtf8;
        const std::size_t skipped = errno == EINVAL ? inSize : 1;
        in += skipped;
        inSize -= skipped;
    }
    return std::size_t(o - out);
}

} // namespace tessaline
