#pragma once
// Commands of the main window that move between and within the panes: view the same
// directory, swap directories, change a pane's drive, explore, edit.

#include <QString>

namespace tavrolin {

// The program "Edit" starts: an absolute path as it is, a path with a folder part
// relative to ProgramFolder, a bare name found on the search path.
QString ResolveEditorProgram(const QString& Editor, const QString& ProgramFolder);

}  // namespace tavrolin
