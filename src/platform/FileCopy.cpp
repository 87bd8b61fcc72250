#include "platform/FileCopy.h"

#include "platform/FileSystem.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string_view>
#include <vector>

namespace tavrolin {

namespace {

constexpr std::string_view TemporaryPrefix = ".tavrolin-";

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
        int Result = close(Fd);
        Fd = -1;
        if (Result != 0)
            RaiseSystemError(errno);
    }
private:
    int Fd;
};

// Removes the file it names unless Release() was called: the partial target on failure.
class TRemoveOnFailure {
public:
    explicit TRemoveOnFailure(std::string Path) : Path(std::move(Path)) {}
    ~TRemoveOnFailure() { if (!Path.empty()) unlink(Path.c_str()); }
    void Release() { Path.clear(); }
private:
    std::string Path;
};

std::string FolderOf(const std::string& Path)
{
    std::size_t Slash = Path.rfind('/');
    if (Slash == std::string::npos)
        return ".";
    return Slash == 0 ? "/" : Path.substr(0, Slash);
}

std::string TemporaryNameBeside(const std::string& Target)
{
    static thread_local std::mt19937_64 Generator{std::random_device{}()};
    static const char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string Name = FolderOf(Target) + "/" + std::string(TemporaryPrefix);
    for (int Index = 0; Index < 10; ++Index)
        Name += Letters[Generator() % (sizeof Letters - 1)];
    return Name;
}

// Creates a fresh file for writing; EEXIST on a taken name is the caller's to handle.
int CreateExclusive(const std::string& Path)
{
    return open(Path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

bool KernelCopyUnsupported(int Error)
{
    return Error == EXDEV || Error == EINVAL || Error == ENOSYS || Error == EOPNOTSUPP ||
           Error == EBADF || Error == EPERM;
}

void CopyData(int SourceFd, int TargetFd, std::uint64_t BlockSize, const TBlockCallback& OnBlock)
{
    std::uint64_t Done = 0;
    bool KernelCopy = true;
    std::unique_ptr<char[]> Buffer;
    const std::size_t BufferSize = std::size_t(std::min<std::uint64_t>(BlockSize, 1 << 20));
    for (;;) {
        std::uint64_t BlockDone = 0;
        while (BlockDone < BlockSize) {
            std::size_t Want = std::size_t(BlockSize - BlockDone);
            ssize_t Copied;
            if (KernelCopy) {
                Copied = copy_file_range(SourceFd, nullptr, TargetFd, nullptr, Want, 0);
                if (Copied < 0 && Done == 0 && BlockDone == 0 && KernelCopyUnsupported(errno)) {
                    KernelCopy = false;
                    continue;
                }
            } else {
                if (!Buffer)
                    Buffer = std::make_unique<char[]>(BufferSize);
                Copied = read(SourceFd, Buffer.get(), std::min(Want, BufferSize));
                for (ssize_t Written = 0; Copied > 0 && Written < Copied;) {
                    ssize_t Part = write(TargetFd, Buffer.get() + Written, std::size_t(Copied - Written));
                    if (Part < 0) {
                        if (errno == EINTR)
                            continue;
                        RaiseSystemError(errno);
                    }
                    Written += Part;
                }
            }
            if (Copied < 0) {
                if (errno == EINTR)
                    continue;
                RaiseSystemError(errno);
            }
            if (Copied == 0) {
                if (OnBlock && BlockDone > 0)
                    OnBlock(Done + BlockDone);
                return;
            }
            BlockDone += std::uint64_t(Copied);
        }
        Done += BlockDone;
        if (OnBlock)
            OnBlock(Done);
    }
}

void KeepTimesAndMode(int TargetFd, const struct stat& Source)
{
    if (fchmod(TargetFd, Source.st_mode & 07777) != 0)
        RaiseSystemError(errno);
    const timespec Times[2] = {Source.st_atim, Source.st_mtim};
    if (futimens(TargetFd, Times) != 0)
        RaiseSystemError(errno);
}

void CopyRegularFile(const std::string& Source, const std::string& Target, TCopyTarget Mode,
                     std::uint64_t BlockSize, const TBlockCallback& OnBlock)
{
    // Under a file size limit (ulimit -f) an oversize write must fail with EFBIG and be
    // reported, not end the program with SIGXFSZ in the middle of an operation.
    static const bool SizeSignalIgnored = [] { return signal(SIGXFSZ, SIG_IGN) != SIG_ERR; }();
    (void)SizeSignalIgnored;
    // O_NONBLOCK: a pipe that replaced the file meanwhile must not hang the open.
    TFd SourceFd(open(Source.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (SourceFd.Get() < 0)
        RaiseSystemError(errno);
    struct stat SourceInfo;
    if (fstat(SourceFd.Get(), &SourceInfo) != 0)
        RaiseSystemError(errno);
    if (!S_ISREG(SourceInfo.st_mode))
        RaiseSystemError(EINVAL);

    std::string WritePath = Target;
    int Fd;
    if (Mode == TCopyTarget::ctCreateNew) {
        Fd = CreateExclusive(Target);
    } else {
        do {
            WritePath = TemporaryNameBeside(Target);
            Fd = CreateExclusive(WritePath);
        } while (Fd < 0 && errno == EEXIST);
    }
    if (Fd < 0)
        RaiseSystemError(errno);
    TFd TargetFd(Fd);
    TRemoveOnFailure Partial(WritePath);

    if (SourceInfo.st_size > 0)
        posix_fadvise(SourceFd.Get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    CopyData(SourceFd.Get(), TargetFd.Get(), BlockSize, OnBlock);
    KeepTimesAndMode(TargetFd.Get(), SourceInfo);
    TargetFd.CloseChecked();
    if (Mode == TCopyTarget::ctReplace)
        RenameReplace(WritePath, Target);
    Partial.Release();
}

void CopyLink(const std::string& Source, const std::string& Target, TCopyTarget Mode)
{
    std::vector<char> Contents(256);
    for (;;) {
        ssize_t Length = readlink(Source.c_str(), Contents.data(), Contents.size());
        if (Length < 0)
            RaiseSystemError(errno);
        if (std::size_t(Length) < Contents.size()) {
            Contents.resize(std::size_t(Length));
            break;
        }
        Contents.resize(Contents.size() * 2);
    }
    const std::string LinkText(Contents.begin(), Contents.end());
    struct stat SourceInfo;
    if (lstat(Source.c_str(), &SourceInfo) != 0)
        RaiseSystemError(errno);

    std::string WritePath = Mode == TCopyTarget::ctReplace ? TemporaryNameBeside(Target) : Target;
    if (symlink(LinkText.c_str(), WritePath.c_str()) != 0)
        RaiseSystemError(errno);
    TRemoveOnFailure Partial(WritePath);
    const timespec Times[2] = {SourceInfo.st_atim, SourceInfo.st_mtim};
    utimensat(AT_FDCWD, WritePath.c_str(), Times, AT_SYMLINK_NOFOLLOW);
    if (Mode == TCopyTarget::ctReplace)
        RenameReplace(WritePath, Target);
    Partial.Release();
}

}  // namespace

void CopyFileWithTimes(const std::string& Source, const std::string& Target, TCopyTarget Mode,
                       std::uint64_t BlockSize, const TBlockCallback& OnBlock)
{
    struct stat Info;
    if (lstat(Source.c_str(), &Info) != 0)
        RaiseSystemError(errno);
    if (S_ISLNK(Info.st_mode))
        CopyLink(Source, Target, Mode);
    else if (!S_ISREG(Info.st_mode))
        RaiseSystemError(EINVAL);
    else
        CopyRegularFile(Source, Target, Mode, BlockSize ? BlockSize : 16 << 20, OnBlock);
}

bool IsCopyTemporaryName(const std::string& FileName)
{
    return FileName.rfind(TemporaryPrefix, 0) == 0;
}

}  // namespace tavrolin
