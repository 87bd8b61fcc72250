#pragma once
// The program's folders: where it runs from, where its read-only data lives, its private
// temporary folder and the user's standard folders. Folder paths end in "/".

#include <string>

namespace tavrolin {

// Folder of the running executable.
std::string ProgramFolder();

// Folder of the installed read-only data (syntax and language files): share/tavrolin/
// beside the folder of the executable, else /usr/share/tavrolin/.
std::string InstalledDataFolder();
// Read-only data is taken from ProgramFolder when Name exists there, else from the
// installed data folder; gives the folder to use.
std::string DataFolderFor(const std::string& Name);

// $XDG_RUNTIME_DIR when it is a folder of this user that nobody else may enter, else
// empty.
std::string UserRuntimeFolder();
// A folder of this user's own for sockets: UserRuntimeFolder, else
// "<system temp>/tavrolin-<uid>/" made with mode 0700 and checked to be ours. Empty when
// no safe folder can be had.
std::string PrivateSocketFolder();

// A new folder that belongs to this running copy alone: made by mkdtemp (mode 0700)
// under UserRuntimeFolder, else under the system temporary folder. Raises on failure.
std::string CreateTempFolder();
// Removes a folder with everything in it. Links inside are removed, never followed, so
// nothing outside the folder is touched. Errors are ignored.
void RemoveFolderTree(const std::string& Path) noexcept;

enum class TSpecialFolder { sfHome, sfDesktop, sfDocuments, sfDownloads, sfPictures, sfMusic, sfVideos, sfConfig };
// The user's standard folder (XDG user folders); empty when the desktop names none.
std::string SpecialFolderPath(TSpecialFolder Folder);

// Numeric id of the user running the program.
unsigned CurrentUserId();

}  // namespace tavrolin
