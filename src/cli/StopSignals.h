#pragma once

namespace tessaline {

// SIGINT and SIGTERM ask a run to stop: the first one is only noted, and the run checks for it;
// a second one ends the process at once, leaving every destination as it was. A signal that the process was
// started with ignored (as a shell does for background jobs) stays ignored.
void InstallStopHandlers();

// The signal that asked the run to stop, or 0.
int StopSignal() noexcept;

// Ends the process by `signal` in the default way, so that its parent sees it stopped by that
// signal (a shell's status 128 + the signal); returns 128 + the signal should it not end.
int EndBySignal(int signal);

} // namespace tessaline
