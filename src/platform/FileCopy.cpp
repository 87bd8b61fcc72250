#include "platform/FileCopy.h"

#include "platform/OpenFileLinks.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace tavrolin {

namespace {

constexpr std::string_view TemporaryMark = ".partial-";
constexpr std::size_t NameLimit = 255;

class TFd {
public:
    explicit TFd(int Fd = -1) : Fd(Fd) {}
    ~TFd() { if (Fd >= 0) close(Fd); }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int Get() const { return Fd; }
    // Closes now and reports a failed close (delayed write errors surface here).
    void CloseChecked()
    {
        const int Result = close(Fd);
        Fd = -1;
        if (Result != 0)
            RaiseSystemError(errno);
    }
private:
    int Fd;
};

// Removes the temporary entry unless Release() was called: the partial copy on failure.
class TRemoveOnFailure {
public:
    TRemoveOnFailure(const TDirectory& Folder, std::string Name) : Folder(Folder), Name(std::move(Name)) {}
    ~TRemoveOnFailure() { if (!Name.empty()) unlinkat(Folder.Descriptor(), Name.c_str(), 0); }
    void Release() { Name.clear(); }
private:
    const TDirectory& Folder;
    std::string Name;
};

// Creates a fresh temporary file beside TargetName; its name goes to Temporary.
int CreateTemporary(const TDirectory& Folder, const std::string& TargetName, std::string& Temporary)
{
    for (int Number = 1;; ++Number) {
        Temporary = CopyTemporaryName(TargetName, Number);
        const int Fd = openat(Folder.Descriptor(), Temporary.c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (Fd >= 0 || errno != EEXIST)
            return Fd;
    }
}

void PutInPlace(const TDirectory& Folder, const std::string& Temporary, const std::string& TargetName, TCopyTarget Mode)
{
    if (Mode == TCopyTarget::ctReplace)
        Folder.RenameReplace(Temporary, Folder, TargetName);
    else
        Folder.RenameNoReplace(Temporary, Folder, TargetName);
}

bool UnnamedFilesUnsupported(int Error)
{
    return Error == EOPNOTSUPP || Error == EISDIR || Error == EINVAL || Error == ENOENT;
}

// Gives the complete unnamed file Fd its name: a link that fails on a taken name for a new
// target; for an overwrite a hidden name first, then the replacing rename.
void LinkUnnamedFile(int Fd, const TDirectory& Folder, const std::string& TargetName, TCopyTarget Mode)
{
    if (Mode == TCopyTarget::ctCreateNew) {
        if (const int Error = LinkOpenFile(Fd, Folder.Descriptor(), TargetName))
            RaiseSystemError(Error);
        return;
    }
    std::string Temporary;
    for (int Number = 1;; ++Number) {
        Temporary = CopyTemporaryName(TargetName, Number);
        const int Error = LinkOpenFile(Fd, Folder.Descriptor(), Temporary);
        if (Error == 0)
            break;
        if (Error != EEXIST)
            RaiseSystemError(Error);
    }
    TRemoveOnFailure Partial(Folder, Temporary);
    Folder.RenameReplace(Temporary, Folder, TargetName);
    Partial.Release();
}

bool KernelCopyUnsupported(int Error)
{
    return Error == EXDEV || Error == EINVAL || Error == ENOSYS || Error == EOPNOTSUPP || Error == EBADF ||
           Error == EPERM;
}

// Copies the data of a file of Size bytes, keeping its holes. Reports progress by the
// position reached, in steps of BlockSize.
class TDataCopy {
public:
    TDataCopy(int In, int Out, std::uint64_t BlockSize, const TBlockCallback& OnBlock)
        : In(In), Out(Out), BlockSize(BlockSize), OnBlock(OnBlock), NextReport(BlockSize) {}

    void Run(std::uint64_t Size, bool MayHaveHoles)
    {
        std::uint64_t Position = 0;
        while (Position < Size) {
            std::uint64_t DataStart = Position;
            std::uint64_t DataEnd = Size;
            if (MayHaveHoles) {
                const off_t Data = lseek(In, off_t(Position), SEEK_DATA);
                if (Data < 0 && errno == ENXIO) {
                    DataStart = Size;  // only a hole is left
                } else if (Data < 0) {
                    MayHaveHoles = false;  // the file system cannot tell: copy everything
                } else {
                    DataStart = std::uint64_t(Data);
                    const off_t Hole = lseek(In, Data, SEEK_HOLE);
                    DataEnd = Hole < 0 ? Size : std::min(Size, std::uint64_t(Hole));
                }
            }
            Reached(std::min(DataStart, Size));
            if (DataStart >= Size)
                break;
            const std::uint64_t End = CopyRange(DataStart, DataEnd);
            if (End < DataEnd) {  // the source got shorter meanwhile
                Size = End;
                break;
            }
            Position = End;
        }
        // A hole at the end: the size alone makes it.
        if (WrittenEnd < Size && ftruncate(Out, off_t(Size)) != 0)
            RaiseSystemError(errno);
        if (OnBlock && LastReported < Size)
            OnBlock(Size);
    }

private:
    void Reached(std::uint64_t Position)
    {
        if (!OnBlock || Position < NextReport)
            return;
        LastReported = Position;
        OnBlock(Position);
        NextReport = (Position / BlockSize + 1) * BlockSize;
    }

    // Copies [Start, End) in pieces that end at report points; returns where it stopped.
    std::uint64_t CopyRange(std::uint64_t Start, std::uint64_t End)
    {
        std::uint64_t Position = Start;
        while (Position < End) {
            const std::uint64_t PieceEnd = std::min(End, OnBlock ? std::max(NextReport, Position + 1) : End);
            const ssize_t Copied = CopyPiece(Position, std::size_t(std::min<std::uint64_t>(PieceEnd - Position, 1u << 30)));
            if (Copied == 0)
                return Position;
            Position += std::uint64_t(Copied);
            WrittenEnd = Position;
            Reached(Position);
        }
        return Position;
    }

    ssize_t CopyPiece(std::uint64_t Position, std::size_t Want)
    {
        for (;;) {
            if (KernelCopy) {
                off_t InOffset = off_t(Position), OutOffset = off_t(Position);
                const ssize_t Copied = copy_file_range(In, &InOffset, Out, &OutOffset, Want, 0);
                if (Copied >= 0)
                    return Copied;
                if (errno == EINTR)
                    continue;
                if (!KernelCopyUnsupported(errno))
                    RaiseSystemError(errno);
                KernelCopy = false;
            }
            if (!Buffer)
                Buffer = std::make_unique<char[]>(BufferSize);
            const ssize_t Read = pread(In, Buffer.get(), std::min(Want, BufferSize), off_t(Position));
            if (Read < 0) {
                if (errno == EINTR)
                    continue;
                RaiseSystemError(errno);
            }
            for (ssize_t Written = 0; Written < Read;) {
                const ssize_t Part = pwrite(Out, Buffer.get() + Written, std::size_t(Read - Written),
                                            off_t(Position) + Written);
                if (Part < 0) {
                    if (errno == EINTR)
                        continue;
                    RaiseSystemError(errno);
                }
                Written += Part;
            }
            return Read;
        }
    }

    static constexpr std::size_t BufferSize = 1 << 20;
    int In, Out;
    std::uint64_t BlockSize;
    const TBlockCallback& OnBlock;
    std::uint64_t NextReport;
    std::uint64_t LastReported = 0;
    std::uint64_t WrittenEnd = 0;
    bool KernelCopy = true;
    std::unique_ptr<char[]> Buffer;
};

bool AttributeRefused(int Error)
{
    return Error == ENOTSUP || Error == EPERM || Error == EACCES || Error == EINVAL || Error == ENOSPC ||
           Error == E2BIG || Error == ERANGE;
}

// Extended attributes, POSIX ACLs among them ("system.posix_acl_access").
void KeepAttributes(int SourceFd, int TargetFd)
{
    ssize_t ListSize = flistxattr(SourceFd, nullptr, 0);
    if (ListSize <= 0)
        return;  // none, or the source's file system has none
    std::vector<char> Names(std::size_t(ListSize) + 1);
    ListSize = flistxattr(SourceFd, Names.data(), Names.size());
    if (ListSize <= 0)
        return;
    std::vector<char> Value;
    for (const char* Name = Names.data(); Name < Names.data() + ListSize; Name += std::char_traits<char>::length(Name) + 1) {
        ssize_t ValueSize = fgetxattr(SourceFd, Name, nullptr, 0);
        if (ValueSize < 0)
            continue;
        Value.resize(std::size_t(ValueSize) + 1);
        ValueSize = fgetxattr(SourceFd, Name, Value.data(), Value.size());
        if (ValueSize < 0)
            continue;
        if (fsetxattr(TargetFd, Name, Value.data(), std::size_t(ValueSize), 0) != 0 && !AttributeRefused(errno))
            RaiseSystemError(errno);
    }
}

// A new file belongs to the copier and its group, or to the folder's group in a set-group
// folder: nothing to change when the source has the same owner and group.
bool OwnerAlreadyRight(const struct stat& Source, const TDirectory& TargetFolder)
{
    static const uid_t User = geteuid();
    static const gid_t Group = getegid();
    return Source.st_uid == User && Source.st_gid == Group && !(TargetFolder.Mode() & S_ISGID);
}

void KeepOwner(int TargetFd, const struct stat& Source)
{
    // Only the superuser may give a file away; the group alone may still be possible.
    if (fchown(TargetFd, Source.st_uid, Source.st_gid) != 0 && errno == EPERM)
        (void)fchown(TargetFd, uid_t(-1), Source.st_gid);
}

void KeepModeAndTimes(int TargetFd, const struct stat& Source)
{
    if (fchmod(TargetFd, Source.st_mode & 07777) != 0)
        RaiseSystemError(errno);
    const timespec Times[2] = {Source.st_atim, Source.st_mtim};
    if (futimens(TargetFd, Times) != 0)
        RaiseSystemError(errno);
}

TFileStatus IdentityOf(const struct stat& Info)
{
    TFileStatus Status;
    Status.Type = TFileType::ftRegular;
    Status.Device = Info.st_dev;
    Status.Inode = Info.st_ino;
    Status.Links = Info.st_nlink;
    return Status;
}

void CopyRegularFile(int SourceFd, const struct stat& SourceInfo, const TDirectory& TargetFolder,
                     const std::string& TargetName, const TCopyOptions& Options)
{
    // Under a file size limit (ulimit -f) an oversize write must fail with EFBIG and be
    // reported, not end the program with SIGXFSZ in the middle of an operation.
    static const bool SizeSignalIgnored = [] { return signal(SIGXFSZ, SIG_IGN) != SIG_ERR; }();
    (void)SizeSignalIgnored;
    if (Options.Links && SourceInfo.st_nlink > 1 &&
        Options.Links->LinkToEarlierCopy(IdentityOf(SourceInfo), TargetFolder, TargetName, Options.Mode))
        return;

    // An unnamed file where the file system makes one: nothing shows in the folder until
    // the complete file is linked in, and a killed copy leaves nothing behind. Elsewhere
    // a hidden temporary name, renamed into place.
    std::string Temporary;
    int Fd = -1;
    if (!Options.NamedTemporary && OpenFileLinksWork()) {
        Fd = openat(TargetFolder.Descriptor(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (Fd < 0 && !UnnamedFilesUnsupported(errno))
            RaiseSystemError(errno);
    }
    if (Fd < 0) {
        Fd = CreateTemporary(TargetFolder, TargetName, Temporary);
        if (Fd < 0)
            RaiseSystemError(errno);
    }
    TFd TargetFd(Fd);
    std::optional<TRemoveOnFailure> Partial;
    if (!Temporary.empty())
        Partial.emplace(TargetFolder, Temporary);

    const std::uint64_t Size = std::uint64_t(SourceInfo.st_size);
    if (Size >= 1 << 20)  // small files are read in one piece anyway
        posix_fadvise(SourceFd, 0, 0, POSIX_FADV_SEQUENTIAL);
    // Fewer blocks than bytes: there are holes worth looking for.
    const bool MayHaveHoles = std::uint64_t(SourceInfo.st_blocks) * 512 < Size;
    TDataCopy(SourceFd, TargetFd.Get(), Options.BlockSize ? Options.BlockSize : 16 << 20, Options.OnBlock)
        .Run(Size, MayHaveHoles);
    if (!OwnerAlreadyRight(SourceInfo, TargetFolder))
        KeepOwner(TargetFd.Get(), SourceInfo);
    KeepAttributes(SourceFd, TargetFd.Get());
    KeepModeAndTimes(TargetFd.Get(), SourceInfo);
    if (Temporary.empty()) {
        LinkUnnamedFile(TargetFd.Get(), TargetFolder, TargetName, Options.Mode);
        // A late write error: the new name goes again (an overwritten file is gone anyway).
        std::optional<TRemoveOnFailure> Placed;
        if (Options.Mode == TCopyTarget::ctCreateNew)
            Placed.emplace(TargetFolder, TargetName);
        TargetFd.CloseChecked();
        if (Placed)
            Placed->Release();
    } else {
        TargetFd.CloseChecked();
        PutInPlace(TargetFolder, Temporary, TargetName, Options.Mode);
        Partial->Release();
    }
    if (Options.Links && SourceInfo.st_nlink > 1)
        Options.Links->Remember(IdentityOf(SourceInfo), TargetFolder, TargetName);
}

void CopyLink(const TDirectory& SourceFolder, const std::string& SourceName, const struct stat& SourceInfo,
              const TDirectory& TargetFolder, const std::string& TargetName, TCopyTarget Mode)
{
    std::vector<char> Contents(256);
    for (;;) {
        const ssize_t Length = readlinkat(SourceFolder.Descriptor(), SourceName.c_str(), Contents.data(), Contents.size());
        if (Length < 0)
            RaiseSystemError(errno);
        if (std::size_t(Length) < Contents.size()) {
            Contents.resize(std::size_t(Length));
            break;
        }
        Contents.resize(Contents.size() * 2);
    }
    const std::string LinkText(Contents.begin(), Contents.end());
    std::string Temporary;
    for (int Number = 1;; ++Number) {
        Temporary = CopyTemporaryName(TargetName, Number);
        if (symlinkat(LinkText.c_str(), TargetFolder.Descriptor(), Temporary.c_str()) == 0)
            break;
        if (errno != EEXIST)
            RaiseSystemError(errno);
    }
    TRemoveOnFailure Partial(TargetFolder, Temporary);
    if (fchownat(TargetFolder.Descriptor(), Temporary.c_str(), SourceInfo.st_uid, SourceInfo.st_gid,
                 AT_SYMLINK_NOFOLLOW) != 0) {
        // Not the superuser: the link stays the copier's.
    }
    const timespec Times[2] = {SourceInfo.st_atim, SourceInfo.st_mtim};
    utimensat(TargetFolder.Descriptor(), Temporary.c_str(), Times, AT_SYMLINK_NOFOLLOW);
    PutInPlace(TargetFolder, Temporary, TargetName, Mode);
    Partial.Release();
}

}  // namespace

TLinkedCopies::~TLinkedCopies()
{
    for (const auto& [Key, Copy] : Copies)
        close(Copy.PathFd);
}

bool TLinkedCopies::LinkToEarlierCopy(const TFileStatus& Source, const TDirectory& TargetFolder,
                                      const std::string& TargetName, TCopyTarget Mode)
{
    const auto Found = Copies.find({Source.Device, Source.Inode});
    if (Found == Copies.end())
        return false;
    // The kept descriptor links the copy itself, whatever its path (any depth).
    std::string Name = TargetName;
    if (Mode == TCopyTarget::ctReplace) {
        for (int Number = 1;; ++Number) {
            Name = CopyTemporaryName(TargetName, Number);
            if (!TargetFolder.Status(Name).Exists())
                break;
        }
    }
    if (const int Error = LinkOpenFile(Found->second.PathFd, TargetFolder.Descriptor(), Name)) {
        if (Error == EEXIST && Mode == TCopyTarget::ctCreateNew)
            RaiseSystemError(EEXIST);
        return false;  // another file system, or no /proc: a copy of its own
    }
    if (Mode == TCopyTarget::ctReplace) {
        TRemoveOnFailure Partial(TargetFolder, Name);
        TargetFolder.RenameReplace(Name, TargetFolder, TargetName);
        Partial.Release();
    }
    if (--Found->second.NamesLeft == 0) {
        close(Found->second.PathFd);
        Copies.erase(Found);
    }
    return true;
}

void TLinkedCopies::Remember(const TFileStatus& Source, const TDirectory& TargetFolder, const std::string& TargetName)
{
    if (Source.Links < 2 || Copies.count({Source.Device, Source.Inode}))
        return;
    const int Fd = openat(TargetFolder.Descriptor(), TargetName.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (Fd >= 0)
        Copies[{Source.Device, Source.Inode}] = TCopy{Fd, Source.Links - 1};
}

void CopyFileAt(const TDirectory& SourceFolder, const std::string& SourceName, const TDirectory& TargetFolder,
                const std::string& TargetName, const TCopyOptions& Options)
{
    // O_NONBLOCK: a pipe that replaced the file meanwhile must not hang the open.
    const int Fd = openat(SourceFolder.Descriptor(), SourceName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (Fd < 0 && errno == ELOOP) {
        struct stat Info;
        if (fstatat(SourceFolder.Descriptor(), SourceName.c_str(), &Info, AT_SYMLINK_NOFOLLOW) != 0)
            RaiseSystemError(errno);
        if (!S_ISLNK(Info.st_mode))
            RaiseSystemError(ELOOP);
        CopyLink(SourceFolder, SourceName, Info, TargetFolder, TargetName, Options.Mode);
        return;
    }
    if (Fd < 0)
        RaiseSystemError(errno);
    const TFd SourceFd(Fd);
    struct stat Info;
    if (fstat(SourceFd.Get(), &Info) != 0)
        RaiseSystemError(errno);
    if (!S_ISREG(Info.st_mode))
        RaiseSystemError(EINVAL);
    CopyRegularFile(SourceFd.Get(), Info, TargetFolder, TargetName, Options);
}

void CopyFolderAttributes(const TDirectory& SourceFolder, const std::string& SourceName,
                          const TDirectory& TargetFolder, const std::string& TargetName)
{
    const TDirectory Source = SourceFolder.Child(SourceName);
    const TDirectory Target = TargetFolder.Child(TargetName);
    struct stat Info;
    if (fstat(Source.Descriptor(), &Info) != 0)
        RaiseSystemError(errno);
    KeepOwner(Target.Descriptor(), Info);
    KeepAttributes(Source.Descriptor(), Target.Descriptor());
}

namespace {

std::pair<std::string, std::string> SplitPath(const std::string& Path)
{
    const std::size_t Slash = Path.rfind('/');
    if (Slash == std::string::npos)
        return {".", Path};
    return {Slash == 0 ? "/" : Path.substr(0, Slash), Path.substr(Slash + 1)};
}

}  // namespace

void CopyFileWithTimes(const std::string& Source, const std::string& Target, TCopyTarget Mode,
                       std::uint64_t BlockSize, const TBlockCallback& OnBlock)
{
    const auto [SourceFolder, SourceName] = SplitPath(Source);
    const auto [TargetFolder, TargetName] = SplitPath(Target);
    TCopyOptions Options;
    Options.Mode = Mode;
    Options.BlockSize = BlockSize;
    Options.OnBlock = OnBlock;
    CopyFileAt(TDirectory::Open(SourceFolder), SourceName, TDirectory::Open(TargetFolder), TargetName, Options);
}

std::string CopyTemporaryName(const std::string& FileName, int Number)
{
    const std::string Suffix = std::string(TemporaryMark) + std::to_string(Number);
    const std::size_t Room = NameLimit - 1 - Suffix.size();
    return "." + FileName.substr(0, Room) + Suffix;
}

bool IsCopyTemporaryName(const std::string& FileName)
{
    const std::size_t Mark = FileName.rfind(TemporaryMark);
    if (FileName.empty() || FileName[0] != '.' || Mark == std::string::npos || Mark == 0)
        return false;
    const std::size_t Digits = Mark + TemporaryMark.size();
    return Digits < FileName.size() &&
           FileName.find_first_not_of("0123456789", Digits) == std::string::npos;
}

}  // namespace tavrolin
