#pragma once
// The formats the program offers to open for the desktop: its archives and the image
// formats of the loader registry, as one format list with its icon indexes.

#include <string>
#include <vector>

namespace tavrolin {

// "RAR archive (*.rar)|*.rar|ZIP archive (*.zip)|*.zip|" and then every image format.
std::string ProgramFormatList();
// Archives take the program's icon 0, images icon 1.
std::vector<int> ProgramFormatIcons();

// The association window on that list; FirstRun for the set-up right after installation.
void ShowProgramFormatAssociations(bool FirstRun);

}  // namespace tavrolin
