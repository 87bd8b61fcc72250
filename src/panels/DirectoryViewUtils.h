#pragma once
// Path routines, wildcard matching, the recognition of container locations and the
// small pieces of text logic of the directory panel. Paths are raw bytes with "/" as
// separator; the routines also accept "\".

#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrolin {

// Appends "/" unless the path is empty or already ends in "/" or "\".
std::string AddTrailingDelimiter(std::string_view Path);
// Path with a final "/" unless it is empty or ends in "/" already; unlike
// AddTrailingDelimiter a final "\" is part of a name (as on Linux file systems).
std::string WithTrailingSlash(std::string_view Path);
// Removes one final "/" or "\" unless the path is shorter than 2 characters.
std::string RemoveTrailingDelimiter(std::string_view Path);
bool IsPathDelimiter(char Character);

// Last component (after the last delimiter) and everything before it (without delimiter;
// "/" for a name in the root).
std::string ExtractFileName(std::string_view Path);
std::string ExtractFileDir(std::string_view Path);
// Parent folder of a folder path, "" when the path is already a root.
std::string ParentPath(std::string_view Path);
// Path relative to Base (or absolute), with "." and ".." components resolved as text.
std::string ExpandPath(std::string_view Text, std::string_view Base);

// "?" any one character, "*" any run including none, everything else equal; the whole
// text must match. Callers upper-case both sides for a match that ignores case.
bool MatchesWildcard(std::string_view Text, std::string_view Pattern);
// Upper case of the ASCII letters, other bytes kept (for masks typed by the user).
std::string UpperCaseText(std::string_view Text);

// Locations that a container shows rather than a folder.
// Archive: a read-only archive that libarchive reads (tar and its compressions, 7z,
// ISO, cpio, Debian packages).
enum class TContainerKind { None, FTP, ZIP, RAR, Archive };
struct TContainerLocation {
    TContainerKind Kind = TContainerKind::None;
    std::string ArchivePath;  // the container's own location (archive file or "ftp://host")
    std::string InsidePath;   // path inside the container, separators kept as given
    // Known by the file's first bytes, not by a marker in its name: the location of the
    // container's root is then the file's path with a final "/" ("/home/ann/backup/").
    bool ByContent = false;
};
// The kind of container a file's first bytes make it (None: no archive).
using TContentKind = std::function<TContainerKind(const std::string& File)>;
// Recognises "ftp://" locations and paths through an archive file: ".zip", ".rar",
// ".tar", ".tar.gz", ".tgz", ".tar.bz2", ".tbz2", ".tar.xz", ".txz", ".tar.zst", ".7z",
// ".iso", ".cpio", ".deb" (the last marker in the text wins, followed by the end or a
// delimiter; archives do not nest); IsFile says whether the archive part is an existing file.
// Without a marker, a path that goes on past an existing file after a "/" ("/a/backup/",
// "/a/backup/dir") names the inside of that file when KindOfContent knows it: no file
// or folder on disk can have such a path, so it cannot be mistaken for one.
TContainerLocation ParseContainerLocation(std::string_view Location,
                                          const std::function<bool(const std::string&)>& IsFile,
                                          const TContentKind& KindOfContent = {});
// Whether a file name ends with one of the archive markers above.
bool HasArchiveMarker(std::string_view Name);
// Whether opening a file of this name (without a marker) should look at its first bytes:
// the name has no extension, one the MIME database does not know, or one of a compressed
// stream, a disk image or a backup copy, which say nothing of what is inside. Documents,
// e-books and packages that are ZIP files inside (".odt", ".docx", ".epub", ".jar") keep
// opening with their programs.
bool NameSaysNothing(std::string_view Name);
// The path of a container location as a panel shows it (CurrentPath).
std::string ContainerLocationText(const TContainerLocation& Location);

// The marked-row summary of the panel's selection label.
QString SelectionLabelText(int64_t Count, uint64_t Size, const QString& Separator);

// The path box's history: most recent first, no duplicates, at most Limit entries.
void PushHistory(std::vector<std::string>& History, const std::string& Location, size_t Limit = 20);

}  // namespace tavrolin
