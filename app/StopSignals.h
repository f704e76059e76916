#pragma once
// Ctrl+C, SIGTERM and a hang-up (SIGHUP, unless ignored from the start).
// While the game loads nothing is worth waiting for, so any of them ends
// the process at once, whatever it is waiting on. Once
// the frames run, the first one asks for a clean stop (the loop ends after
// its frame, saves finish, the trace is closed) and a second one ends the
// process at once, so a wait that does not end (a disk that hangs, a trace
// reader that stopped reading) cannot keep the game alive.

namespace gyrel::app {

/// Installs the handlers; from now on a signal ends the process at once.
void InstallStopSignals();
/// From now on the first signal asks for a clean stop instead.
void AllowCleanStop();
/// True once a signal asked for a clean stop.
bool StopRequested();

}  // namespace gyrel::app
