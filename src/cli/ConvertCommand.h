#pragma once

#include "FileSystem.h"

#include <QStringList>

#include <cstdio>

namespace tessaline {

// Exit statuses of tessaline-convert; a run stopped by a signal ends with 128 + the signal.
enum ConvertExit : int { kExitOk = 0, kExitSomeFailed = 1, kExitUsage = 2, kExitBySignal = 128 };

// Runs tessaline-convert with `arguments` (the program name first), each decoded from its bytes
// with DecodeFileName(). Messages go to `err`, each beginning with "tessaline-convert:", and the
// help and the version to `out`; a progress line goes to `err` only when it is a terminal and -q is
// not given. A PATH that is a folder stands for the ".csv" files of its tree, in the order in which
// adding the folder to the window's list would add them; folders are read through `fs`. When
// StopSignal() is set during the run, no further file starts, and the run returns 128 + that
// signal once the files under way are done.
int RunConvertCommand(const QStringList& arguments, FileSystem& fs, std::FILE* out = stdout,
                      std::FILE* err = stderr);
int RunConvertCommand(const QStringList& arguments, std::FILE* out = stdout, std::FILE* err = stderr);

} // namespace tessaline
