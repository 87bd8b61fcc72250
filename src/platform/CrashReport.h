#pragma once
// A crash (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) writes a report file before the
// program ends: the signal, the faulting code and data addresses and the raw stack
// trace. The handler runs on its own alternate stack (so a stack overflow is caught
// too), uses only calls that are safe in a signal handler once installed, and then lets
// the signal take its default action. The next start finds the report, resolves the
// trace to routines and lines (addr2line) and offers to send it.

#include <cstdint>
#include <string>

namespace tavrolin {

// Installs the handlers that write ReportFile; does nothing in a build with the
// sanitizers, which report crashes themselves. Calling it again changes the file.
void InstallCrashHandler(const std::string& ReportFile);
void RemoveCrashHandler();

// Where the report of this user's crashes goes: $XDG_STATE_HOME/tavrolin/crash-report.txt
// (~/.local/state/... without the variable).
std::string DefaultCrashReportFile();

// A report a crash left behind (empty when there is none). The raw trace lines are
// resolved to "routine at file:line" where the program has the debugging information.
std::string ReadCrashReport(const std::string& ReportFile);

// Resolves one line that backtrace_symbols_fd wrote ("module(+0x1a2b) [0x5555...]" or
// "module(name+0x10) [...]"): gives "routine at file:line" through addr2line, or the
// line unchanged when it cannot be resolved.
std::string SymboliseTraceLine(const std::string& Line);

}  // namespace tavrolin
