#pragma once

#include "FileSystem.h"

#include <QStringList>

#include <cstdio>

namespace tessaline {

// Exit statuses of tessaline-convert.
enum ConvertExit : int { kExitOk = 0, kExitSomeFailed = 1, kExitUsage = 2 };

// Runs tessaline-convert with `arguments` (the program name first). Messages go to `out` and
// `err`; a progress line goes to `err` only when it is a terminal and -q is not given. A PATH that
// is a folder stands for the ".csv" files of its tree, in the order in which adding the folder to
// the window's list would add them; folders are read through `fs`.
int RunConvertCommand(const QStringList& arguments, FileSystem& fs, std::FILE* out = stdout,
                      std::FILE* err = stderr);
int RunConvertCommand(const QStringList& arguments, std::FILE* out = stdout, std::FILE* err = stderr);

} // namespace tessaline
