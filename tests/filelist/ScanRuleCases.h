// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDir>
#include <QString>

#include "support/CaseNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessaline::test {

// Folder names that a folder scan on a file system with Unicode names takes, with everything
// below them, or leaves out.
struct FolderNameCase {
    const char* name;
    const char16_t* folder;
    bool scanned;
};

inline const std::vector<FolderNameCase>& FolderNameCases() {
    static const std::vector<FolderNameCase> cases = {
        {"Cyrillic", u"Отчёты", true},
        {"Chinese", u"数据", true},
        {"Greek", u"Ωmega", true},
        {"AccentedLatin", u"Café déjà vu", true}, // codes 160 to 255 of the code page
        {"Emoji", u"faces \U0001F600", true},
        {"QuestionMark", u"what?", false},
        {"Tab", u"tab\there", false},
        {"Euro", u"€uro", false},                       // the code page holds "€" at 128
        {"CurlyQuotes", u"“quoted”", false},            // at 147 and 148
        {"Delete", u"del\u007F", false},                // 127
        {"ControlOutsideThePage", u"nel\u0085", false}, // 133, a control that the page lacks
    };
    return cases;
}

// A chain of folders below `start` (a relative path) whose absolute path below `root`, with its
// final separator, has at least `length` characters.
inline QString DeepFolder(const QString& root, const QString& start, qsizetype length) {
    QString path = start;
    while (QDir(root).filePath(path).size() + 1 < length)
        path += QStringLiteral("/") + QString(40, u'n');
    return path;
}

} // namespace tessaline::test
