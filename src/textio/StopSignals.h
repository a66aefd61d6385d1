// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

namespace tessaline {

// Makes SIGINT, SIGTERM and SIGHUP end the process at once and without debris: a thread of its
// own runs `beforeEnd` (to say "stopping"), removes the temporary files of every result being
// written (RemovePendingResultFiles) and ends the process by the same signal with its default
// action, so that a calling shell sees that it was interrupted. A signal that the process was
// started with ignored (as a shell does for background jobs) stays ignored.
//
// SIGPIPE and SIGXFSZ no longer end the process: a write to a closed pipe fails with EPIPE, one
// past the file-size limit with EFBIG, and only that file fails.
//
// Call once, early in main().
void EndOnStopSignals(std::function<void()> beforeEnd = {});

} // namespace tessaline
