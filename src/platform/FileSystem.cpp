#include "platform/FileSystem.h"

#include "platform/DirectoryWalk.h"
#include "platform/TextTable.h"

#include <QByteArray>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <memory>

namespace tavrolin {

void RaiseSystemError(int ErrorNumber)
{
    throw EFileSystem(SystemErrorText(ErrorNumber), ErrorNumber);
}

static std::int64_t Nanoseconds(const timespec& Time)
{
    return std::int64_t(Time.tv_sec) * 1000000000 + Time.tv_nsec;
}

static TFileType TypeOfMode(mode_t Mode)
{
    if (S_ISREG(Mode))
        return TFileType::ftRegular;
    if (S_ISDIR(Mode))
        return TFileType::ftDirectory;
    if (S_ISLNK(Mode))
        return TFileType::ftSymlink;
    return TFileType::ftSpecial;
}

static TFileStatus StatusOf(const struct stat& Info)
{
    TFileStatus Status;
    Status.Type = TypeOfMode(Info.st_mode);
    Status.Device = Info.st_dev;
    Status.Inode = Info.st_ino;
    Status.Size = std::uint64_t(Info.st_size);
    Status.Links = std::uint64_t(Info.st_nlink);
    Status.Mode = Info.st_mode & 07777;
    Status.AccessedNs = Nanoseconds(Info.st_atim);
    Status.ModifiedNs = Nanoseconds(Info.st_mtim);
    return Status;
}

TFileStatus ReadFileStatusAt(int Fd, const std::string& Name, bool FollowLinks)
{
    struct stat Info;
    if (fstatat(Fd, Name.c_str(), &Info, FollowLinks ? 0 : AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT || errno == ENOTDIR || (errno == ELOOP && FollowLinks))
            return {};
        RaiseSystemError(errno);
    }
    return StatusOf(Info);
}

TFileStatus ReadOpenFileStatus(int Fd)
{
    struct stat Info;
    if (fstat(Fd, &Info) != 0)
        RaiseSystemError(errno);
    return StatusOf(Info);
}

TFileStatus ReadFileStatus(const std::string& Path)
{
    return ReadFileStatusAt(AT_FDCWD, Path, false);
}

std::string SymbolicLinkTarget(const std::string& Path)
{
    std::string Target(4096, '\0');
    const ssize_t Length = readlink(Path.c_str(), Target.data(), Target.size());
    if (Length < 0)
        return std::string();
    Target.resize(std::size_t(Length));
    return Target;
}

bool TargetExists(const std::string& Path)
{
    struct stat Info;
    return stat(Path.c_str(), &Info) == 0;
}

bool IsSameFile(const std::string& PathA, const std::string& PathB)
{
    struct stat A, B;
    if (lstat(PathA.c_str(), &A) != 0 || lstat(PathB.c_str(), &B) != 0)
        return false;
    return A.st_dev == B.st_dev && A.st_ino == B.st_ino;
}

std::vector<TFolderEntry> ReadFolderEntries(const std::string& Path)
{
    int Fd = open(Path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (Fd < 0)
        RaiseSystemError(errno);
    DIR* Dir = fdopendir(Fd);
    if (!Dir) {
        int Error = errno;
        close(Fd);
        RaiseSystemError(Error);
    }
    std::unique_ptr<DIR, int (*)(DIR*)> Closer(Dir, closedir);
    std::vector<TFolderEntry> Items;
    for (;;) {
        errno = 0;
        dirent* Entry = readdir(Dir);
        if (!Entry) {
            if (errno != 0)
                RaiseSystemError(errno);
            break;
        }
        const char* Name = Entry->d_name;
        if (Name[0] == '.' && (Name[1] == 0 || (Name[1] == '.' && Name[2] == 0)))
            continue;
        TFileType Type;
        switch (Entry->d_type) {
        case DT_REG: Type = TFileType::ftRegular; break;
        case DT_DIR: Type = TFileType::ftDirectory; break;
        case DT_LNK: Type = TFileType::ftSymlink; break;
        case DT_UNKNOWN: {
            struct stat Info;
            if (fstatat(dirfd(Dir), Name, &Info, AT_SYMLINK_NOFOLLOW) != 0)
                RaiseSystemError(errno);
            Type = TypeOfMode(Info.st_mode);
            break;
        }
        default: Type = TFileType::ftSpecial; break;
        }
        Items.push_back({Name, Type});
    }
    return Items;
}

void RenameNoReplace(const std::string& From, const std::string& To)
{
    if (renameat2(AT_FDCWD, From.c_str(), AT_FDCWD, To.c_str(), RENAME_NOREPLACE) == 0)
        return;
    if (errno != EINVAL)
        RaiseSystemError(errno);
    // The file system cannot refuse atomically: check first, accepting the small window.
    struct stat Info;
    if (lstat(To.c_str(), &Info) == 0)
        RaiseSystemError(EEXIST);
    if (rename(From.c_str(), To.c_str()) != 0)
        RaiseSystemError(errno);
}

void RenameReplace(const std::string& From, const std::string& To)
{
    if (rename(From.c_str(), To.c_str()) != 0)
        RaiseSystemError(errno);
}

void CreateDirectory(const std::string& Path, std::uint32_t Mode)
{
    if (mkdir(Path.c_str(), mode_t(Mode)) != 0)
        RaiseSystemError(errno);
}

void RemoveDirectory(const std::string& Path)
{
    if (rmdir(Path.c_str()) != 0)
        RaiseSystemError(errno);
}

void RemoveFile(const std::string& Path)
{
    if (unlink(Path.c_str()) != 0)
        RaiseSystemError(errno);
}

void SetModifiedTime(const std::string& Path, std::int64_t ModifiedNs)
{
    timespec Times[2];
    Times[0].tv_sec = time_t(ModifiedNs / 1000000000);
    Times[0].tv_nsec = long(ModifiedNs % 1000000000);
    Times[1] = Times[0];
    if (utimensat(AT_FDCWD, Path.c_str(), Times, AT_SYMLINK_NOFOLLOW) != 0)
        RaiseSystemError(errno);
}

void SetPermissions(const std::string& Path, std::uint32_t Mode)
{
    if (chmod(Path.c_str(), mode_t(Mode & 07777)) != 0)
        RaiseSystemError(errno);
}

void MakeWritable(const std::string& Path)
{
    struct stat Info;
    if (lstat(Path.c_str(), &Info) != 0)
        RaiseSystemError(errno);
    if (!S_ISLNK(Info.st_mode) && chmod(Path.c_str(), (Info.st_mode & 07777) | S_IWUSR) != 0)
        RaiseSystemError(errno);
}

namespace {

std::string ParentOf(const std::string& Path)
{
    const std::size_t Slash = Path.rfind('/');
    return Slash == 0 || Slash == std::string::npos ? std::string("/") : Path.substr(0, Slash);
}

// A real folder, not a link to one.
bool IsPlainDirectory(const std::string& Path)
{
    struct stat Info;
    return lstat(Path.c_str(), &Info) == 0 && S_ISDIR(Info.st_mode);
}

bool MakePlainDirectory(const std::string& Path)
{
    return (mkdir(Path.c_str(), 0700) == 0 || errno == EEXIST) && IsPlainDirectory(Path);
}

// "files" and "info" below Trash, made when missing; false when that is not possible.
bool PrepareTrash(const std::string& Trash)
{
    return MakePlainDirectory(Trash) && MakePlainDirectory(Trash + "/files") && MakePlainDirectory(Trash + "/info");
}

// The topmost folder above Path on the same device: the mount point.
std::string MountPointOf(const std::string& Path, dev_t Device)
{
    std::string Current = ParentOf(Path);
    while (Current != "/") {
        const std::string Parent = ParentOf(Current);
        struct stat Info;
        if (lstat(Parent.c_str(), &Info) != 0 || Info.st_dev != Device)
            break;
        Current = Parent;
    }
    return Current;
}

// The trash for a file on Device: the home trash when the user's data folder is on that
// device, otherwise the mount's own ($topdir/.Trash/$uid, then $topdir/.Trash-$uid).
// Empty when none can be used: a file is never carried to another device.
std::string TrashFor(const std::string& Path, dev_t Device)
{
    std::string DataHome;
    if (const char* Data = getenv("XDG_DATA_HOME"); Data && Data[0] == '/')
        DataHome = Data;
    else if (const char* Home = getenv("HOME"); Home && Home[0] == '/')
        DataHome = std::string(Home) + "/.local/share";
    struct stat Info;
    if (!DataHome.empty() && stat(DataHome.c_str(), &Info) == 0 && Info.st_dev == Device)
        return PrepareTrash(DataHome + "/Trash") ? DataHome + "/Trash" : std::string();
    const std::string Top = MountPointOf(Path, Device);
    const std::string Base = Top == "/" ? std::string() : Top;
    const std::string User = std::to_string(getuid());
    const std::string Shared = Base + "/.Trash";
    // The shared folder counts only when it is a real sticky folder.
    if (lstat(Shared.c_str(), &Info) == 0 && S_ISDIR(Info.st_mode) && (Info.st_mode & S_ISVTX) &&
        PrepareTrash(Shared + "/" + User))
        return Shared + "/" + User;
    if (PrepareTrash(Base + "/.Trash-" + User))
        return Base + "/.Trash-" + User;
    return {};
}

std::string TrashInfoText(const std::string& Path)
{
    const QByteArray Encoded = QByteArray(Path.data(), qsizetype(Path.size())).toPercentEncoding("/");
    const std::time_t Now = std::time(nullptr);
    std::tm Local{};
    localtime_r(&Now, &Local);
    char Date[32];
    std::strftime(Date, sizeof Date, "%Y-%m-%dT%H:%M:%S", &Local);
    return "[Trash Info]\nPath=" + std::string(Encoded.constData(), std::size_t(Encoded.size())) +
           "\nDeletionDate=" + Date + "\n";
}

}  // namespace

void MoveToTrash(const std::string& Path)
{
    struct stat Info;
    if (lstat(Path.c_str(), &Info) != 0)
        RaiseSystemError(errno);
    const std::string Refused = ProgramMessage("SUnableToTrash", {Path});
    if (Path.empty() || Path[0] != '/')
        throw EFileSystem(Refused, EINVAL);
    const std::string Name = Path.substr(Path.rfind('/') + 1);
    if (Name.empty())
        throw EFileSystem(Refused, EINVAL);
    // Renaming a tree with a mount inside would carry that file system into the trash,
    // where emptying it deletes the contents.
    if (S_ISDIR(Info.st_mode)) {
        const std::string Mount = FindMountPoint(Path);
        if (!Mount.empty())
            throw EFileSystem(MountPointText("recycle", Mount), EBUSY);
    }
    const std::string Trash = TrashFor(Path, Info.st_dev);
    if (Trash.empty())
        throw EFileSystem(Refused, EIO);
    // The info file is made exclusively first: it reserves the name in the trash.
    for (int Number = 1;; ++Number) {
        const std::string Candidate = Number == 1 ? Name : Name + "." + std::to_string(Number);
        const std::string InfoPath = Trash + "/info/" + Candidate + ".trashinfo";
        const int Fd = open(InfoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (Fd < 0) {
            if (errno == EEXIST)
                continue;
            throw EFileSystem(Refused + ": " + SystemErrorText(errno), errno);
        }
        const std::string Text = TrashInfoText(Path);
        const bool Written = write(Fd, Text.data(), Text.size()) == ssize_t(Text.size());
        const int Error = Written ? 0 : errno;
        if (close(Fd) != 0 || !Written) {
            unlink(InfoPath.c_str());
            throw EFileSystem(Refused + ": " + SystemErrorText(Error ? Error : EIO), Error ? Error : EIO);
        }
        try {
            RenameNoReplace(Path, Trash + "/files/" + Candidate);
        } catch (const EFileSystem& Failure) {
            unlink(InfoPath.c_str());
            if (Failure.ErrorNumber == EEXIST)
                continue;
            throw EFileSystem(Refused + ": " + Failure.Message(), Failure.ErrorNumber);
        }
        return;
    }
}

std::string CanonicalPath(const std::string& Path)
{
    std::unique_ptr<char, void (*)(void*)> Resolved(realpath(Path.c_str(), nullptr), free);
    return Resolved ? std::string(Resolved.get()) : std::string();
}

std::string AbsolutePath(const std::string& Path, const std::string& BaseDirectory)
{
    std::string Joined = (!Path.empty() && Path[0] == '/') ? Path : BaseDirectory + "/" + Path;
    // Resolve "." and ".." by name, as a user reads the text; links are not resolved.
    std::vector<std::string> Parts;
    std::size_t Position = 0;
    while (Position <= Joined.size()) {
        std::size_t Next = Joined.find('/', Position);
        if (Next == std::string::npos)
            Next = Joined.size();
        std::string Part = Joined.substr(Position, Next - Position);
        if (Part == "..") {
            if (!Parts.empty())
                Parts.pop_back();
        } else if (!Part.empty() && Part != ".") {
            Parts.push_back(Part);
        }
        Position = Next + 1;
    }
    std::string Result;
    for (const std::string& Part : Parts)
        Result += "/" + Part;
    return Result.empty() ? "/" : Result;
}

std::uint64_t FileSizeLimit()
{
    rlimit Limit;
    if (getrlimit(RLIMIT_FSIZE, &Limit) != 0)
        RaiseSystemError(errno);
    return Limit.rlim_cur == RLIM_INFINITY ? UINT64_MAX : std::uint64_t(Limit.rlim_cur);
}

void SetFileSizeLimit(std::uint64_t Bytes)
{
    signal(SIGXFSZ, SIG_IGN);
    rlimit Limit;
    if (getrlimit(RLIMIT_FSIZE, &Limit) != 0)
        RaiseSystemError(errno);
    Limit.rlim_cur = Bytes == UINT64_MAX ? RLIM_INFINITY : rlim_t(Bytes);
    if (setrlimit(RLIMIT_FSIZE, &Limit) != 0)
        RaiseSystemError(errno);
}

}  // namespace tavrolin
