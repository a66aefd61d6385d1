// SPDX-License-Identifier: GPL-3.0-or-later
#include "Paths.h"

#include "Failure.h"
#include "FileNames.h"

#include <sys/stat.h>

namespace tessaline {
namespace {

// Positions that the routines hold in a 16-bit signed integer.
constexpr qsizetype kMaxShortPosition = 32767;

void checkShortPosition(qsizetype index) {
    // Positions up to 32766 pass; 32767 gives 32768, which is over the limit, and throws.
    if (index + 1 > kMaxShortPosition)
        throw Failure(QStringLiteral("Overflow"));
}

void appendCollapsingPairs(QString& out, QStringView text, QChar sep) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        out.append(text[i]);
        // A separator followed by another is written once and the second is skipped, so "a///b"
        // with '/' becomes "a//b".
        if (text[i] == sep && i + 1 < text.size() && text[i + 1] == sep)
            ++i;
    }
}

} // namespace

QString GetFileName(QStringView path, QChar sep) {
    // lastIndexOf gives -1 without a separator, so mid(0) keeps the whole path.
    return path.mid(path.lastIndexOf(sep) + 1).toString();
}

QString GetFolderPart(QStringView path, QChar sep) {
    const qsizetype p = path.lastIndexOf(sep);
    if (p < 0)
        return {};
    checkShortPosition(p);
    return path.first(p + 1).toString();
}

QString RemoveExtension(QStringView name) {
    const qsizetype d = name.lastIndexOf(u'.');
    // Covers no dot (-1) and a dot in front (0): ".profile" stays whole.
    if (d < 1)
        return name.toString();
    checkShortPosition(d);
    return name.first(d).toString();
}

std::optional<bool> IsFolder(const QString& path) {
    // Through the name's own bytes, which QFileInfo would re-decode.
    struct stat st {};
    // An empty path and a failing stat both give no value.
    if (path.isEmpty() || ::stat(EncodeFileName(path).constData(), &st) != 0)
        return std::nullopt;
    return S_ISDIR(st.st_mode);
}

QString CollapseDoubleBackslashes(QStringView path, QChar sep) {
    QString out;
    out.reserve(path.size());
    qsizetype k = 0;
    while (k < path.size() && path[k] == sep)
        ++k;
    if (k > 0) {
        const bool windowsForm = sep == u'\\';
        out.append(sep);
        if (windowsForm && k >= 2)
            out.append(sep);
    }
    // The leading run is already written, so the rest starts past it and its pairs never join that
    // prefix.
    appendCollapsingPairs(out, path.mid(k), sep);
    return out;
}

} // namespace tessaline
