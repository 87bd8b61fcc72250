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

// Puts the default actions back and drops the pipe.
void RestoreTerminationSignals();

}  // namespace tavrolin
