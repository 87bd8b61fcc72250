#include "platform/AtomicFile.h"

#include "platform/FileSystem.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrolin {

namespace {

[[noreturn]] void RaiseFor(const std::string& Path, int ErrorNumber)
{
    throw EFileSystem(Path + ": " + SystemErrorText(ErrorNumber), ErrorNumber);
}

// Closes a descriptor when the scope ends, also while an error passes.
class TDescriptor {
public:
    explicit TDescriptor(int Value) : Value(Value) {}
    ~TDescriptor()
    {
        if (Value >= 0)
            ::close(Value);
    }
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;
    int Get() const { return Value; }
    int Release()
    {
        const int Result = Value;
        Value = -1;
        return Result;
    }

private:
    int Value;
};

std::string FolderOf(const std::string& Path)
{
    const std::size_t Slash = Path.rfind('/');
    if (Slash == std::string::npos)
        return ".";
    return Slash == 0 ? "/" : Path.substr(0, Slash);
}

// The file a path names once every link on the final name is followed: a link to the
// settings file stays a link, and the file it leads to gets the new contents. A link to
// a missing file leads to that file, which is created.
std::string FollowFinalLinks(const std::string& Path)
{
    std::string Current = Path;
    for (int Hop = 0; Hop < 40; ++Hop) {
        struct stat Status {};
        if (::lstat(Current.c_str(), &Status) != 0 || !S_ISLNK(Status.st_mode))
            return Current;
        std::string Target(std::size_t(Status.st_size > 0 ? Status.st_size : 255) + 1, '\0');
        const ssize_t Length = ::readlink(Current.c_str(), Target.data(), Target.size());
        if (Length < 0 || std::size_t(Length) >= Target.size())
            RaiseFor(Path, Length < 0 ? errno : ENAMETOOLONG);
        Target.resize(std::size_t(Length));
        Current = Target[0] == '/' ? Target : FolderOf(Current) + "/" + Target;
    }
    RaiseFor(Path, ELOOP);
}

void WriteAll(int Descriptor, std::string_view Contents, const std::string& Path)
{
    while (!Contents.empty()) {
        const ssize_t Written = ::write(Descriptor, Contents.data(), Contents.size());
        if (Written < 0) {
            if (errno == EINTR)
                continue;
            RaiseFor(Path, errno);
        }
        Contents.remove_prefix(static_cast<std::size_t>(Written));
    }
}

}  // namespace

bool ReadWholeFile(const std::string& Path, std::string& Contents)
{
    Contents.clear();
    // Non-blocking so that a FIFO planted under the name is refused instead of waited on.
    TDescriptor File(::open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (File.Get() < 0) {
        if (errno == ENOENT)
            return false;
        RaiseFor(Path, errno);
    }
    struct stat Status {};
    if (::fstat(File.Get(), &Status) != 0)
        RaiseFor(Path, errno);
    if (!S_ISREG(Status.st_mode))
        RaiseFor(Path, EISDIR);
    char Buffer[65536];
    for (;;) {
        const ssize_t Read = ::read(File.Get(), Buffer, sizeof Buffer);
        if (Read < 0) {
            if (errno == EINTR)
                continue;
            RaiseFor(Path, errno);
        }
        if (Read == 0)
            break;
        Contents.append(Buffer, static_cast<std::size_t>(Read));
    }
    return true;
}

bool ReadFileStart(const std::string& Path, std::size_t Count, std::string& Start)
{
    Start.clear();
    TDescriptor File(::open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat Status {};
    if (File.Get() < 0 || ::fstat(File.Get(), &Status) != 0 || !S_ISREG(Status.st_mode))
        return false;
    Start.resize(Count);
    std::size_t Done = 0;
    while (Done < Count) {
        const ssize_t Read = ::read(File.Get(), Start.data() + Done, Count - Done);
        if (Read < 0 && errno == EINTR)
            continue;
        if (Read < 0) {
            Start.clear();
            return false;
        }
        if (Read == 0)
            break;
        Done += static_cast<std::size_t>(Read);
    }
    Start.resize(Done);
    return true;
}

void WriteFileAtomically(const std::string& LinkOrPath, std::string_view Contents, unsigned NewFileMode)
{
    const std::string Path = FollowFinalLinks(LinkOrPath);
    unsigned Mode = NewFileMode;
    struct stat Existing {};
    if (::stat(Path.c_str(), &Existing) == 0)
        Mode = Existing.st_mode & 07777;

    std::string TempPath = Path + ".XXXXXX";
    TDescriptor File(::mkostemp(TempPath.data(), O_CLOEXEC));
    if (File.Get() < 0)
        RaiseFor(Path, errno);
    try {
        if (::fchmod(File.Get(), Mode) != 0)
            RaiseFor(Path, errno);
        WriteAll(File.Get(), Contents, Path);
        if (::fsync(File.Get()) != 0)
            RaiseFor(Path, errno);
        if (::close(File.Release()) != 0)
            RaiseFor(Path, errno);
        if (::rename(TempPath.c_str(), Path.c_str()) != 0)
            RaiseFor(Path, errno);
    } catch (...) {
        ::unlink(TempPath.c_str());
        throw;
    }
    // The rename is durable only once the folder itself has reached the disk.
    TDescriptor Folder(::open(FolderOf(Path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (Folder.Get() >= 0)
        ::fsync(Folder.Get());
}

void CreateFolderPath(const std::string& Path, unsigned Mode)
{
    if (Path.empty())
        return;
    std::size_t Position = 0;
    while (Position != std::string::npos) {
        Position = Path.find('/', Position + 1);
        const std::string Part = Path.substr(0, Position);
        if (Part.empty() || ::mkdir(Part.c_str(), Mode) == 0 || errno == EEXIST)
            continue;
        RaiseFor(Part, errno);
    }
    struct stat Status {};
    if (::stat(Path.c_str(), &Status) != 0)
        RaiseFor(Path, errno);
    if (!S_ISDIR(Status.st_mode))
        RaiseFor(Path, ENOTDIR);
}

TFileLock::TFileLock(const std::string& LockFilePath)
{
    TDescriptor File(::open(LockFilePath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (File.Get() < 0)
        RaiseFor(LockFilePath, errno);
    while (::flock(File.Get(), LOCK_EX) != 0) {
        if (errno != EINTR)
            RaiseFor(LockFilePath, errno);
    }
    Descriptor = File.Release();
}

TFileLock::~TFileLock()
{
    if (Descriptor >= 0)
        ::close(Descriptor);
}

}  // namespace tavrolin
