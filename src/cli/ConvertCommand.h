// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FileSystem.h"

#include <QStringList>

#include <cstdio>

namespace tessaline {

// Exit statuses of tessaline-convert; a run stopped by a signal ends by that signal.
enum ConvertExit : int { kExitOk = 0, kExitSomeFailed = 1, kExitUsage = 2 };

// Runs tessaline-convert with `arguments` (the program name first), each decoded from its bytes
// with DecodeFileName(). Messages go to `err`, each beginning with "tessaline-convert:", and the
// help and the version to `out`; a progress line goes to `err` only when it is a terminal and -q is
// not given. A PATH that is a folder stands for the ".csv" files of its tree, in the order in which
// adding the folder to the window's list would add them; folders are read through `fs`.
int RunConvertCommand(const QStringList& arguments, FileSystem& fs, std::FILE* out = stdout,
                      std::FILE* err = stderr);
int RunConvertCommand(const QStringList& arguments, std::FILE* out = stdout, std::FILE* err = stderr);

// Replaces the progress line of the run under way, if one is shown, by "stopping". Called as a
// stop signal ends the process.
void SayStopping();

} // namespace tessaline
