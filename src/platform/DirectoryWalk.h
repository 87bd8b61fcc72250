#pragma once
// Folders held open by descriptor. Every entry below an open folder is named relative to
// it (the *at calls), so a walk works at any depth, also beyond PATH_MAX, and a parent
// renamed meanwhile cannot send the walk somewhere else. Failures raise EFileSystem.

#include "platform/FileSystem.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tavrolin {

class TDirectory {
public:
    TDirectory() = default;
    ~TDirectory();
    TDirectory(TDirectory&& Other) noexcept : Fd(Other.Fd), CachedMode(Other.CachedMode) { Other.Fd = -1; }
    TDirectory& operator=(TDirectory&& Other) noexcept;
    TDirectory(const TDirectory&) = delete;
    TDirectory& operator=(const TDirectory&) = delete;

    // The folder Path; links on the way and at the end are followed (the user named it).
    static TDirectory Open(const std::string& Path);
    // The sub-folder Name; a link there is refused, never followed.
    TDirectory Child(const std::string& Name) const;
    // The folder above ("..", across a mount point as the kernel sees it).
    TDirectory Parent() const;

    int Descriptor() const { return Fd; }
    bool IsOpen() const { return Fd >= 0; }

    // All entries except "." and "..", read completely, in the file system's order.
    std::vector<TFolderEntry> Entries() const;
    // The folder itself.
    TFileStatus Status() const;
    // Its permission bits (07777), read once.
    std::uint32_t Mode() const;
    // The entry itself (a link is not followed); ftMissing when there is none.
    TFileStatus Status(const std::string& Name) const;
    // What the entry leads to, links followed; ftMissing for none or a dangling link.
    TFileStatus Resolved(const std::string& Name) const;
    // True when Name is the root of another mount (a bind mount of the same file
    // system included).
    bool IsMountPoint(const std::string& Name) const;

    void MakeDirectory(const std::string& Name, std::uint32_t Mode) const;
    void RemoveDirectory(const std::string& Name) const;
    void RemoveFile(const std::string& Name) const;
    // EEXIST when ToName is taken.
    void RenameNoReplace(const std::string& Name, const TDirectory& To, const std::string& ToName) const;
    void RenameReplace(const std::string& Name, const TDirectory& To, const std::string& ToName) const;
    // Permission bits and modification time of the entry itself (a folder after its
    // contents went in).
    void SetModeAndTime(const std::string& Name, const TFileStatus& Source) const;

private:
    explicit TDirectory(int Fd) : Fd(Fd) {}
    int Fd = -1;
    mutable std::uint32_t CachedMode = ~0u;
};

// One file by identity: the entries themselves or what they lead to share device and
// inode. So a link and its target are the same file, and so are two names of one inode.
bool IsSameFileAt(const TDirectory& FolderA, const std::string& NameA, const TDirectory& FolderB,
                  const std::string& NameB);

// True when Folder is Candidate or lies below it, judged by device and inode of Folder
// and of each folder above it (links and bind mounts cannot hide the relation).
bool IsSameOrInside(const TDirectory& Folder, const TFileStatus& Candidate);

// Number of files and links below Folder's entry Name (the entry itself when it is no
// folder): what a failed copy of that folder leaves not copied. At least 1.
int CountFilesBelow(const TDirectory& Folder, const std::string& Name);

// Path of the first mount point met inside the folder Path (Path itself included), or
// empty when there is none.
std::string FindMountPoint(const std::string& Path);

// Removes a file, a link or a whole folder tree without following links and without
// entering another file system mounted inside it (that mount point is a failure and
// keeps its contents). Failures of single entries are collected: the number of entries
// that could not be removed is returned and LastError holds the last text.
int RemoveTree(const std::string& Path, std::string& LastError);

// "Cannot <Verb> "<Path>": a file system is mounted there", for Verb "delete", "recycle" or "move".
std::string MountPointText(const std::string& Verb, const std::string& Path);

// Lets the process hold as many descriptors as its hard limit allows: a deep walk holds
// two per level.
void RaiseOpenFileLimit();

}  // namespace tavrolin
