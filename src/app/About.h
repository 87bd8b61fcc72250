#pragma once
// The About window and the program's version line.

#include <QString>

namespace tavrolin {

// "Version 1.02.3     45": major, minor with at least two digits, the release when it
// is not 0, five blanks and the build number.
QString VersionLine(int Major, int Minor, int Release, int Build);

void ShowAboutWindow();

}  // namespace tavrolin
