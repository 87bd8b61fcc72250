#pragma once
// Removal of listed files and folders inside a trusted folder, for the uninstaller. The
// walk from the folder to the item never follows a link: a link as the last name is
// removed itself, a link on the way stops the removal. Relative paths use "/" and hold
// no "..", no "." and no empty names (the caller checks that).

#include <string>
#include <string_view>

namespace tavrolin {

// roRefused: the path passes through a link, so nothing was touched.
enum class TRemoveOutcome : unsigned char { roRemoved, roMissing, roFailed, roRefused };

struct TRemoveResult {
    TRemoveOutcome Outcome = TRemoveOutcome::roRemoved;
    std::string ErrorText;  // why, for roFailed and roRefused
};

// Removes the file (or link) RelativePath below Folder; a file without the owner's write
// permission is given it first. A directory in its place fails with "Is a directory".
TRemoveResult RemoveFileInside(const std::string& Folder, const std::string& RelativePath);
// Removes the empty folder (or a link in its place) RelativePath below Folder.
TRemoveResult RemoveEmptyFolderInside(const std::string& Folder, const std::string& RelativePath);

// A new folder only this user may enter (mkdtemp, mode 0700) named Prefix + six random
// characters, in $XDG_RUNTIME_DIR when that is private, else in $TMPDIR or /tmp. Ends in
// "/". Raises EFileSystem on failure.
std::string CreatePrivateFolder(const std::string& Prefix);

// Creates Path, which must not exist yet (not even as a link), with Contents and Mode.
// Raises EFileSystem on failure; a partly written file is removed again.
void WriteNewFile(const std::string& Path, std::string_view Contents, unsigned Mode);

}  // namespace tavrolin
