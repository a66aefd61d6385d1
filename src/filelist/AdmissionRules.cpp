#include "AdmissionRules.h"

#include "Windows1252.h"

#include <algorithm>

namespace tessaline {

bool NameHasBadCharacters(FileSystem& fs, const QString& path) {
    try {
        fs.attributes(path);
        return false;
    } catch (const Failure&) {
        return true;
    }
}

QString BadCharactersMessage(const QString& path) {
    return path + QStringLiteral("\r\rwas not added because it has bad characters in the filename.");
}

bool IsExistingFile(FileSystem& fs, const QString& path) {
    return fs.isExistingFile(path);
}

QStringList ListFilesInFolder(FileSystem& fs, const QString& folder, QStringView pattern, QChar sep) {
    const QString prefix = folder.endsWith(sep) ? folder : folder + sep;
    QStringList names;
    try {
        names = fs.fileNames(prefix, pattern);
    } catch (const Failure&) {
        return {};
    }
    names.removeIf([&](const QString& name) { return !IsExistingFile(fs, prefix + name); });
    return names;
}

bool HasUnsafeCharacters(QStringView name) {
    const QByteArray codes = EncodeWindows1252(name);
    return std::any_of(codes.begin(), codes.end(), [](char c) {
        const auto code = static_cast<unsigned char>(c);
        return code < 32 || (code >= 127 && code <= 159) || code == '?';
    });
}

bool ListContainsPath(const QStringList& texts, QStringView path) {
    return std::any_of(texts.begin(), texts.end(), [&](const QString& text) { return text == path; });
}

} // namespace tessaline
