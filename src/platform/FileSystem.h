#pragma once
// File system calls of the file operations: status without following links, folder
// reading, renames that never replace unless asked, removal, trash and size limits.
// Paths are UTF-8 (or raw) byte strings; every failure raises EFileSystem with the
// system's text.

#include "platform/Exceptions.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tavrolin {

class EFileSystem : public Exception {
public:
    EFileSystem(const std::string& Utf8Message, int ErrorNumber)
        : Exception(Utf8Message), ErrorNumber(ErrorNumber) {}
    int ErrorNumber;
};

// Raises EFileSystem with SystemErrorText(ErrorNumber).
[[noreturn]] void RaiseSystemError(int ErrorNumber);

enum class TFileType : std::uint8_t { ftMissing, ftRegular, ftDirectory, ftSymlink, ftSpecial };

struct TFileStatus {
    TFileType Type = TFileType::ftMissing;
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    std::uint64_t Size = 0;
    std::uint64_t Links = 1;          // names of the inode (hard links)
    std::uint32_t Mode = 0;           // permission bits (07777)
    std::int64_t AccessedNs = 0;      // nanoseconds since 1970 (UTC)
    std::int64_t ModifiedNs = 0;
    bool Exists() const { return Type != TFileType::ftMissing; }
    bool IsDirectory() const { return Type == TFileType::ftDirectory; }
};

// Status of the path itself; a final link is not followed. A missing path gives
// ftMissing; other failures (no access to a parent folder) raise.
TFileStatus ReadFileStatus(const std::string& Path);
// The status of Name in the open folder Fd, of a link itself unless FollowLinks (a link
// loop then counts as missing); a missing entry gives ftMissing.
TFileStatus ReadFileStatusAt(int Fd, const std::string& Name, bool FollowLinks);
// The status of an open descriptor.
TFileStatus ReadOpenFileStatus(int Fd);

// The text a symbolic link holds; empty when Path is no link or cannot be read.
std::string SymbolicLinkTarget(const std::string& Path);
// Whether a path, its links followed, names something that exists.
bool TargetExists(const std::string& Path);

// True when both paths exist and name the same file (device and inode); names alone
// say nothing on a system with links.
bool IsSameFile(const std::string& PathA, const std::string& PathB);

struct TFolderEntry {
    std::string Name;
    TFileType Type;  // from the directory entry; a link is ftSymlink, never its target
};

// Every entry of a folder except "." and "..", read completely before returning, in
// the order the file system gives them.
std::vector<TFolderEntry> ReadFolderEntries(const std::string& Path);

// rename that fails with EEXIST instead of replacing an existing target.
void RenameNoReplace(const std::string& From, const std::string& To);
// rename that replaces the target (only after the user confirmed the overwrite).
void RenameReplace(const std::string& From, const std::string& To);

void CreateDirectory(const std::string& Path, std::uint32_t Mode = 0777);
void RemoveDirectory(const std::string& Path);
// Removes a file or a link (never its target).
void RemoveFile(const std::string& Path);

// Sets the modification time (and the access time to the same value) of the path itself.
void SetModifiedTime(const std::string& Path, std::int64_t ModifiedNs);
void SetPermissions(const std::string& Path, std::uint32_t Mode);
// Gives the owner write access (a read-only target may then be replaced or removed).
void MakeWritable(const std::string& Path);

// Moves a file or folder to the freedesktop trash; raises when the trash refuses it.
void MoveToTrash(const std::string& Path);

// Absolute form of Path against BaseDirectory ("." and ".." resolved by name).
std::string AbsolutePath(const std::string& Path, const std::string& BaseDirectory);
// The path with every link resolved (realpath); empty when it does not exist.
std::string CanonicalPath(const std::string& Path);

// Largest file size this process may write (RLIMIT_FSIZE); SetFileSizeLimit also makes
// an oversize write fail with EFBIG instead of ending the process with SIGXFSZ.
std::uint64_t FileSizeLimit();
void SetFileSizeLimit(std::uint64_t Bytes);

}  // namespace tavrolin
