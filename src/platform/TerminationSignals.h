#pragma once
// Termination requests (SIGTERM, SIGINT, SIGHUP) end the program through its normal exit
// path: the signal handler only writes the signal number into a pipe, and the event loop
// reads it and leaves QCoreApplication::exec() with 128 + the signal number. So windows
// are destroyed, settings written and the private temporary folder removed as on any
// other exit. A second signal of the same kind, while the program is still shutting
// down, ends it at once.

namespace tavrolin {

// Installs the handlers; needs a QCoreApplication. Calling it again does nothing.
void QuitOnTerminationSignals();

// 128 + the number of the signal that asked the program to end, 0 while none did. A
// request that came while no exec() ran yet (in a dialog before the main loop) is kept
// here, so the caller can skip the loop.
int TerminationExitCode();

// Puts the default actions back, drops the pipe and forgets a request.
void RestoreTerminationSignals();

}  // namespace tavrolin
