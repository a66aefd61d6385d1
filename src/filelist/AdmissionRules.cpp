// SPDX-License-Identifier: GPL-3.0-or-later
#include "AdmissionRules.h"

#include "Windows1252.h"

#include <algorithm>

namespace tessaline {

bool NameHasBadCharacters(FileSystem& fs, const QString& path) {
    try {
        // Only whether attributes() throws matters; its value is discarded.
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
    // The separator is added only when missing, so "/a" and "/a/" give the same prefix.
    const QString prefix = folder.endsWith(sep) ? folder : folder + sep;
    QStringList names;
    try {
        names = fs.fileNames(prefix, pattern);
    } catch (const Failure&) {
        return {};
    }
    // fileNames() may list dangling links, pipes or devices; only the names that lead to an
    // existing regular file stay.
    names.removeIf([&](const QString& name) { return !IsExistingFile(fs, prefix + name); });
    return names;
}

bool HasUnsafeCharacters(QStringView name, NameEncoding encoding) {
    const auto isControl = [](int code) { return code < 32 || (code >= 127 && code <= 159); };
    return std::any_of(name.begin(), name.end(), [&](QChar ch) {
        const int code = UnicodeToWindows1252(ch.unicode());
        // A negative code means the page lacks the character; it counts only on a code-page file
        // system, or when its Unicode value is itself a control character.
        if (code < 0)
            return encoding == NameEncoding::CodePage || isControl(ch.unicode());
        // The page's code is tested, not the Unicode value, so a character the page holds from 127
        // to 159 counts.
        return isControl(code) || code == '?';
    });
}

bool ListContainsPath(const QStringList& texts, QStringView path) {
    return std::any_of(texts.begin(), texts.end(), [&](const QString& text) { return text == path; });
}

} // namespace tessaline
