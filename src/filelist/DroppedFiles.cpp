// SPDX-License-Identifier: GPL-3.0-or-later
#include "DroppedFiles.h"

#include <QDir>
#include <QMimeData>
#include <QUrl>

#include <algorithm>

namespace tessaline {

QStringList DroppedFileList(const QMimeData& data) {
    if (!data.hasUrls())
        return {};
    const QList<QUrl> urls = data.urls();
    // One non-local URL makes the whole drop count as no file list, so a mixed drop adds nothing.
    if (urls.isEmpty() ||
        !std::all_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); }))
        return {};
    QStringList paths;
    paths.reserve(urls.size());
    for (const QUrl& url : urls)
        paths.append(QDir::toNativeSeparators(url.toLocalFile()));
    return paths;
}

QStringList EntriesForDroppedPath(const QString& path, const FolderScanContext& context) {
    int attributes = 0;
    try {
        // A path that is missing or cannot be examined adds nothing and is not reported.
        attributes = context.fileSystem.attributes(path);
    } catch (const Failure&) {
        return {};
    }
    // Directory follows a link, so a link to a folder is expanded too.
    if (attributes & kAttributeDirectory)
        return ListFilesInTree(path, kAnyFilePattern, context);
    return {path};
}

} // namespace tessaline
