#pragma once
// A panel's clipboard and drop commands: copy or cut its rows, paste files (copied or
// moved into its folder) or pictures and texts (new files whose names are edited at
// once), copy the focused row's path or its name with a map address, and take files
// dropped from another program or from the other panel.

#include <QPoint>

#include <string>
#include <vector>

namespace tavrolin {

class TDirectoryFrame;

// The rows a clipboard command or a drag takes: the focused row when nothing is marked
// (not ".."), else the marked rows; with check boxes the first marked row is focused.
std::vector<std::string> ClipboardPaths(TDirectoryFrame& Panel);

// Raises "Operation aborted" when there is nothing to put on the clipboard.
void CopyToClipboard(TDirectoryFrame& Panel, bool Cut);
// Raises "Unsupported clipboard format" when the clipboard holds neither files,
// pictures nor text.
void PasteFromClipboard(TDirectoryFrame& Panel);
void CopyPathToClipboard(TDirectoryFrame& Panel);
void CopyNameAndGeotag(TDirectoryFrame& Panel);

// Copies (or moves) files named by full paths into Destination through a hidden panel
// whose rows carry those paths, as the file operations of a panel do.
void TransferPaths(const std::vector<std::string>& Paths, const std::string& Destination, bool Move);

// Files dropped from another program at Point (list viewport coordinates): asks
// whether to select, copy or move them.
void HandleExternalDrop(TDirectoryFrame& Panel, const std::vector<std::string>& Paths);

// Folder a drop at Point of the viewport goes to: the parent for "..", a folder row's
// folder, else the panel's folder.
std::string DropDestination(TDirectoryFrame& Panel, QPoint ViewportPoint);

}  // namespace tavrolin
