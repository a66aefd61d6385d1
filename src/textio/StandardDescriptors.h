// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tessaline {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed. A program started with one of
// them closed (2>&-, as cron and some daemons start it) would otherwise hand that number to the
// next file it opens, and its messages or its standard output would land inside that file.
// Call it first thing in main, before any thread starts or file opens. Returns false when a
// closed descriptor could not be filled.
[[nodiscard]] bool OpenClosedStandardDescriptors();

} // namespace tessaline
