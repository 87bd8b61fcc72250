#pragma once
// The console command line of the main window (Enter, Shift+Enter, the panels' Ctrl+Enter
// and Shift+Enter), its history and the command-output file shown by "Show command
// output..." (Ctrl+O). The rules of running a line are in ConsoleLine.h.

#include <string>

namespace tavrolin {

class TMainForm;

// A fresh command-output file ("Output" in the private temporary folder, the old one
// removed), remembered as the one Ctrl+O shows. Raises EFileSystem.
std::string PrepareCommandOutput(TMainForm& Form);
// Ctrl+O: the output file in a text window captioned "Output", or "No command output".
void ShowCommandOutput(TMainForm& Form);
// Runs the command line as Enter (Shift: through the shell) does.
void RunCommandLine(TMainForm& Form, bool Shift);

}  // namespace tavrolin
