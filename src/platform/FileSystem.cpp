#include "platform/FileSystem.h"

#include <QFile>
#include <QString>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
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

TFileStatus ReadFileStatus(const std::string& Path)
{
    struct stat Info;
    TFileStatus Status;
    if (lstat(Path.c_str(), &Info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return Status;
        RaiseSystemError(errno);
    }
    Status.Type = TypeOfMode(Info.st_mode);
    Status.Device = Info.st_dev;
    Status.Inode = Info.st_ino;
    Status.Size = std::uint64_t(Info.st_size);
    Status.Mode = Info.st_mode & 07777;
    Status.AccessedNs = Nanoseconds(Info.st_atim);
    Status.ModifiedNs = Nanoseconds(Info.st_mtim);
    return Status;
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

// Removes the entries of the open folder DirFd, then the folder Name in ParentFd.
static int RemoveTreeAt(int ParentFd, const char* Name, std::string& LastError)
{
    if (unlinkat(ParentFd, Name, 0) == 0)
        return 0;
    if (errno != EISDIR && errno != EPERM) {
        LastError = SystemErrorText(errno);
        return 1;
    }
    int Fd = openat(ParentFd, Name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (Fd < 0) {
        LastError = SystemErrorText(errno);
        return 1;
    }
    DIR* Dir = fdopendir(Fd);
    if (!Dir) {
        LastError = SystemErrorText(errno);
        close(Fd);
        return 1;
    }
    // Read the whole folder first: removing while reading may skip entries.
    std::vector<std::string> Names;
    while (dirent* Entry = readdir(Dir)) {
        const char* Child = Entry->d_name;
        if (Child[0] == '.' && (Child[1] == 0 || (Child[1] == '.' && Child[2] == 0)))
            continue;
        Names.emplace_back(Child);
    }
    int Failures = 0;
    for (const std::string& Child : Names)
        Failures += RemoveTreeAt(dirfd(Dir), Child.c_str(), LastError);
    closedir(Dir);
    if (unlinkat(ParentFd, Name, AT_REMOVEDIR) != 0) {
        LastError = SystemErrorText(errno);
        ++Failures;
    }
    return Failures;
}

int RemoveTree(const std::string& Path, std::string& LastError)
{
    return RemoveTreeAt(AT_FDCWD, Path.c_str(), LastError);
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

void MoveToTrash(const std::string& Path)
{
    struct stat Info;
    if (lstat(Path.c_str(), &Info) != 0)
        RaiseSystemError(errno);
    if (!QFile::moveToTrash(QString::fromUtf8(Path)))
        throw EFileSystem("Unable to move \"" + Path + "\" to the trash", EIO);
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
