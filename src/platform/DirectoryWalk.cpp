#include "platform/DirectoryWalk.h"

#include "platform/TextTable.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

namespace tavrolin {

namespace {

bool SameIdentity(const TFileStatus& A, const TFileStatus& B)
{
    return A.Exists() && B.Exists() && A.Device == B.Device && A.Inode == B.Inode;
}

bool IsDotName(const char* Name)
{
    return Name[0] == '.' && (Name[1] == 0 || (Name[1] == '.' && Name[2] == 0));
}

}  // namespace

TDirectory::~TDirectory()
{
    if (Fd >= 0)
        close(Fd);
}

TDirectory& TDirectory::operator=(TDirectory&& Other) noexcept
{
    if (this != &Other) {
        if (Fd >= 0)
            close(Fd);
        Fd = Other.Fd;
        CachedMode = Other.CachedMode;
        Other.Fd = -1;
    }
    return *this;
}

TDirectory TDirectory::Open(const std::string& Path)
{
    const int Result = open(Path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Result < 0)
        RaiseSystemError(errno);
    return TDirectory(Result);
}

TDirectory TDirectory::Child(const std::string& Name) const
{
    const int Result = openat(Fd, Name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (Result < 0)
        RaiseSystemError(errno);
    return TDirectory(Result);
}

TDirectory TDirectory::Parent() const
{
    return Child("..");
}

std::vector<TFolderEntry> TDirectory::Entries() const
{
    // A descriptor of its own: the directory stream owns and moves it.
    const int Own = openat(Fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Own < 0)
        RaiseSystemError(errno);
    DIR* Stream = fdopendir(Own);
    if (!Stream) {
        const int Error = errno;
        close(Own);
        RaiseSystemError(Error);
    }
    std::unique_ptr<DIR, int (*)(DIR*)> Closer(Stream, closedir);
    std::vector<TFolderEntry> Items;
    for (;;) {
        errno = 0;
        const dirent* Entry = readdir(Stream);
        if (!Entry) {
            if (errno != 0)
                RaiseSystemError(errno);
            break;
        }
        if (IsDotName(Entry->d_name))
            continue;
        TFileType Type;
        switch (Entry->d_type) {
        case DT_REG: Type = TFileType::ftRegular; break;
        case DT_DIR: Type = TFileType::ftDirectory; break;
        case DT_LNK: Type = TFileType::ftSymlink; break;
        case DT_UNKNOWN: Type = ReadFileStatusAt(dirfd(Stream), Entry->d_name, false).Type; break;
        default: Type = TFileType::ftSpecial; break;
        }
        if (Type != TFileType::ftMissing)
            Items.push_back({Entry->d_name, Type});
    }
    return Items;
}

TFileStatus TDirectory::Status() const
{
    return ReadOpenFileStatus(Fd);
}

std::uint32_t TDirectory::Mode() const
{
    if (CachedMode == ~0u)
        CachedMode = Status().Mode;
    return CachedMode;
}

TFileStatus TDirectory::Status(const std::string& Name) const
{
    return ReadFileStatusAt(Fd, Name, false);
}

TFileStatus TDirectory::Resolved(const std::string& Name) const
{
    return ReadFileStatusAt(Fd, Name, true);
}

bool TDirectory::IsMountPoint(const std::string& Name) const
{
    struct statx Info;
    if (statx(Fd, Name.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_TYPE, &Info) != 0)
        return false;
    if (!S_ISDIR(Info.stx_mode))
        return false;
    if (Info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT)
        return (Info.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    // Older kernels: another device below is another file system.
    const TFileStatus Here = Status();
    const TFileStatus There = Status(Name);
    return There.Exists() && There.Device != Here.Device;
}

void TDirectory::MakeDirectory(const std::string& Name, std::uint32_t Mode) const
{
    if (mkdirat(Fd, Name.c_str(), mode_t(Mode)) != 0)
        RaiseSystemError(errno);
}

void TDirectory::RemoveDirectory(const std::string& Name) const
{
    if (unlinkat(Fd, Name.c_str(), AT_REMOVEDIR) != 0)
        RaiseSystemError(errno);
}

void TDirectory::RemoveFile(const std::string& Name) const
{
    if (unlinkat(Fd, Name.c_str(), 0) != 0)
        RaiseSystemError(errno);
}

void TDirectory::RenameNoReplace(const std::string& Name, const TDirectory& To, const std::string& ToName) const
{
    if (renameat2(Fd, Name.c_str(), To.Fd, ToName.c_str(), RENAME_NOREPLACE) == 0)
        return;
    if (errno != EINVAL)
        RaiseSystemError(errno);
    // The file system cannot refuse atomically: check first, accepting the small window.
    if (To.Status(ToName).Exists())
        RaiseSystemError(EEXIST);
    RenameReplace(Name, To, ToName);
}

void TDirectory::RenameReplace(const std::string& Name, const TDirectory& To, const std::string& ToName) const
{
    if (renameat(Fd, Name.c_str(), To.Fd, ToName.c_str()) != 0)
        RaiseSystemError(errno);
}

void TDirectory::SetModeAndTime(const std::string& Name, const TFileStatus& Source) const
{
    if (fchmodat(Fd, Name.c_str(), mode_t(Source.Mode & 07777), 0) != 0)
        RaiseSystemError(errno);
    timespec Times[2];
    Times[0].tv_sec = time_t(Source.AccessedNs / 1000000000);
    Times[0].tv_nsec = long(Source.AccessedNs % 1000000000);
    Times[1].tv_sec = time_t(Source.ModifiedNs / 1000000000);
    Times[1].tv_nsec = long(Source.ModifiedNs % 1000000000);
    if (utimensat(Fd, Name.c_str(), Times, AT_SYMLINK_NOFOLLOW) != 0)
        RaiseSystemError(errno);
}

bool IsSameFileAt(const TDirectory& FolderA, const std::string& NameA, const TDirectory& FolderB,
                  const std::string& NameB)
{
    const TFileStatus A[2] = {FolderA.Status(NameA), FolderA.Resolved(NameA)};
    const TFileStatus B[2] = {FolderB.Status(NameB), FolderB.Resolved(NameB)};
    for (const TFileStatus& Left : A)
        for (const TFileStatus& Right : B)
            if (SameIdentity(Left, Right))
                return true;
    return false;
}

bool IsSameOrInside(const TDirectory& Folder, const TFileStatus& Candidate)
{
    TFileStatus Current = Folder.Status();
    if (SameIdentity(Current, Candidate))
        return true;
    TDirectory Above = Folder.Parent();
    // The root is its own parent; the bound keeps a strange file system from looping.
    for (int Level = 0; Level < 100000; ++Level) {
        const TFileStatus Up = Above.Status();
        if (SameIdentity(Up, Current))
            return false;
        if (SameIdentity(Up, Candidate))
            return true;
        Current = Up;
        Above = Above.Parent();
    }
    return false;
}

namespace {

int FilesBelow(const TDirectory& Folder, const std::string& Name)
{
    int Count = 0;
    try {
        if (!Folder.Status(Name).IsDirectory())
            return 1;
        const TDirectory Inside = Folder.Child(Name);
        for (const TFolderEntry& Entry : Inside.Entries())
            Count += Entry.Type == TFileType::ftDirectory ? FilesBelow(Inside, Entry.Name) : 1;
    } catch (const EFileSystem&) {
        return std::max(Count, 1);  // what cannot be read is counted as one
    }
    return Count;
}

}  // namespace

int CountFilesBelow(const TDirectory& Folder, const std::string& Name)
{
    return std::max(FilesBelow(Folder, Name), 1);
}

namespace {

std::string MountPointBelow(const TDirectory& Folder, const std::string& Path)
{
    for (const TFolderEntry& Entry : Folder.Entries()) {
        if (Entry.Type != TFileType::ftDirectory)
            continue;
        const std::string ChildPath = Path + "/" + Entry.Name;
        if (Folder.IsMountPoint(Entry.Name))
            return ChildPath;
        const std::string Found = MountPointBelow(Folder.Child(Entry.Name), ChildPath);
        if (!Found.empty())
            return Found;
    }
    return {};
}

}  // namespace

std::string FindMountPoint(const std::string& Path)
{
    std::string Trimmed = Path;
    while (Trimmed.size() > 1 && Trimmed.back() == '/')
        Trimmed.pop_back();
    const std::size_t Slash = Trimmed.rfind('/');
    const std::string Parent = Slash == std::string::npos ? "." : Slash == 0 ? "/" : Trimmed.substr(0, Slash);
    const std::string Name = Slash == std::string::npos ? Trimmed : Trimmed.substr(Slash + 1);
    const TDirectory Above = TDirectory::Open(Parent);
    if (!Above.Status(Name).IsDirectory())
        return {};
    if (Above.IsMountPoint(Name))
        return Path;
    return MountPointBelow(Above.Child(Name), Trimmed);
}

namespace {

int RemoveTreeAt(const TDirectory& Folder, const std::string& Name, const std::string& Path, std::string& LastError)
{
    try {
        const TFileStatus Status = Folder.Status(Name);
        if (!Status.IsDirectory()) {
            Folder.RemoveFile(Name);
            return 0;
        }
        if (Folder.IsMountPoint(Name)) {
            LastError = MountPointText("delete", Path);
            return 1;
        }
        int Failures = 0;
        {
            const TDirectory Inside = Folder.Child(Name);
            // The whole folder is read first: removing while reading may skip entries.
            for (const TFolderEntry& Entry : Inside.Entries())
                Failures += RemoveTreeAt(Inside, Entry.Name, Path + "/" + Entry.Name, LastError);
        }
        if (Failures > 0)
            return Failures;  // the folder is not empty; its removal would only fail again
        Folder.RemoveDirectory(Name);
        return 0;
    } catch (const EFileSystem& Error) {
        LastError = Error.Message();
        return 1;
    }
}

}  // namespace

int RemoveTree(const std::string& Path, std::string& LastError)
{
    std::string Trimmed = Path;
    while (Trimmed.size() > 1 && Trimmed.back() == '/')
        Trimmed.pop_back();
    const std::size_t Slash = Trimmed.rfind('/');
    try {
        const TDirectory Parent =
            TDirectory::Open(Slash == std::string::npos ? "." : Slash == 0 ? "/" : Trimmed.substr(0, Slash));
        return RemoveTreeAt(Parent, Slash == std::string::npos ? Trimmed : Trimmed.substr(Slash + 1), Trimmed,
                            LastError);
    } catch (const EFileSystem& Error) {
        LastError = Error.Message();
        return 1;
    }
}

std::string MountPointText(const std::string& Verb, const std::string& Path)
{
    const char* Symbol = Verb == "recycle" ? "SMountedRecycle" : Verb == "move" ? "SMountedMove" : "SMountedDelete";
    return ProgramMessage(Symbol, {Path});
}

void RaiseOpenFileLimit()
{
    rlimit Limit;
    if (getrlimit(RLIMIT_NOFILE, &Limit) == 0 && Limit.rlim_cur < Limit.rlim_max) {
        Limit.rlim_cur = Limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &Limit);
    }
}

}  // namespace tavrolin
