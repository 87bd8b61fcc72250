#pragma once
// The installation log "Install.ini" that the installer leaves beside the uninstaller.
// 8-bit text; lines end at CR LF, a lone CR or a lone LF and are taken as they stand.
//
// Value lines "Name=value" stand ahead of the first section; the name is the text before
// the first "=", compared without regard to case, and the first line with it counts.
// A section is a marker line ":" + digit (a whole-line match, so ":3 " is no ":3")
// followed by its items, up to the next line that begins with ":" or the end.

#include <optional>
#include <string>
#include <vector>

namespace tavrolin::uninstall {

using TLogLines = std::vector<std::string>;

// Raises tavrolin::Exception naming the file and the reason when it cannot be read.
TLogLines ReadInstallLog(const std::string& Path);
TLogLines SplitLogLines(const std::string& Text);

// Registration keeps the lines up to and including the last marker; with no marker
// nothing is left.
void DropLinesAfterLastMarker(TLogLines& Lines);
void DropEmptyLines(TLogLines& Lines);

// The value of the first value line with Name; empty when there is none.
std::string LogValue(const TLogLines& Lines, const std::string& Name);
// The items of the section with Marker (such as ":3"); no value when it is missing.
std::optional<std::vector<std::string>> SectionItems(const TLogLines& Lines, const std::string& Marker);

}  // namespace tavrolin::uninstall
