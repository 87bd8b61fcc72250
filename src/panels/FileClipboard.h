#pragma once
// Files on the clipboard and in drags in the formats the Linux file managers exchange:
// "text/uri-list" for the paths, "x-special/gnome-copied-files" ("copy" or "cut" and
// the URIs) and "application/x-kde-cutselection" ("1" for a cut). Pasted pictures and
// texts become new files named "ClipboardFile<n>" in the panel's folder.

#include <QString>

#include <string>
#include <vector>

class QMimeData;

namespace tavrolin {

struct TClipboardFiles {
    std::vector<std::string> Paths;  // local paths, as the file system names them
    bool Move = false;               // the files were cut, not copied
};

// A new QMimeData (the caller owns it) holding Paths for copying or, with Cut, moving.
QMimeData* FilesMimeData(const std::vector<std::string>& Paths, bool Cut);

// The local files that Data carries and whether they were cut. False when Data holds no
// local file (remote URIs are left out).
bool ReadClipboardFiles(const QMimeData& Data, TClipboardFiles& Files);

// The first free name "ClipboardFile<n>.<Extension>" in Directory (with trailing "/"),
// n counting from 1; gives the full path.
std::string NextClipboardFileName(const std::string& Directory, const std::string& Extension);

// Writes what Data holds as a new file in Directory: the first of its formats that is a
// picture (saved as PNG) or text (written unchanged as ".txt"). Gives the new file's
// name. Raises "Unsupported clipboard format" when Data holds neither.
std::string PasteDataAsFile(const QMimeData& Data, const std::string& Directory);

// "Copy name and geotag URL": the file name without extension, and for a photo with a
// GPS position a line break and a map address for it.
QString NameAndGeotagText(const std::string& Path);

}  // namespace tavrolin
