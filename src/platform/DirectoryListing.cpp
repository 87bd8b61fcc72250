#include "platform/DirectoryListing.h"

#include "platform/Exceptions.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>

namespace tavrolin {

namespace {

struct TDirCloser {
    void operator()(DIR* Dir) const { closedir(Dir); }
};
using TDirHandle = std::unique_ptr<DIR, TDirCloser>;

TDirHandle OpenDirectoryAt(int ParentFd, const char* Name)
{
    int Fd = openat(ParentFd, Name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (Fd < 0)
        return nullptr;
    DIR* Dir = fdopendir(Fd);
    if (!Dir) {
        int Saved = errno;
        close(Fd);
        errno = Saved;
    }
    return TDirHandle(Dir);
}

bool IsDotOrDotDot(const char* Name)
{
    return Name[0] == '.' && (Name[1] == 0 || (Name[1] == '.' && Name[2] == 0));
}

uint32_t AttributesOf(int DirFd, const char* Name, const struct stat& Info)
{
    uint32_t Attributes = 0;
    if (Name[0] == '.')
        Attributes |= faHidden;
    if (!(Info.st_mode & S_IWUSR))
        Attributes |= faReadOnly;
    if (S_ISDIR(Info.st_mode)) {
        Attributes |= faDirectory;
    } else if (S_ISLNK(Info.st_mode)) {
        Attributes |= faReparsePoint;
        struct stat Target;
        if (fstatat(DirFd, Name, &Target, 0) == 0 && S_ISDIR(Target.st_mode))
            Attributes |= faDirectory;
    }
    return Attributes;
}

}  // namespace

void ListDirectoryItems(const std::string& Path, bool IncludeHidden,
                        const std::function<void(const TDirectoryItem&)>& Sink)
{
    TDirHandle Dir = OpenDirectoryAt(AT_FDCWD, Path.c_str());
    if (!Dir) {
        // A link given as the folder itself is followed: the user asked for it by name.
        if (errno == ELOOP || errno == ENOTDIR) {
            int Fd = open(Path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (Fd >= 0)
                Dir.reset(fdopendir(Fd));
        }
        if (!Dir)
            throw Exception(SystemErrorText(errno));
    }
    const int DirFd = dirfd(Dir.get());
    TDirectoryItem Item;
    for (;;) {
        errno = 0;
        struct dirent* Entry = readdir(Dir.get());
        if (!Entry) {
            if (errno != 0)
                throw Exception(SystemErrorText(errno));
            break;
        }
        const char* Name = Entry->d_name;
        if (IsDotOrDotDot(Name) || (Name[0] == '.' && !IncludeHidden))
            continue;
        struct stat Info;
        if (fstatat(DirFd, Name, &Info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        Item.Name.assign(Name);
        Item.Attributes = AttributesOf(DirFd, Name, Info);
        Item.Size = S_ISDIR(Info.st_mode) ? 0 : uint64_t(Info.st_size);
        Item.BrokenLink = false;
        if (S_ISLNK(Info.st_mode)) {
            // What a user wants to know of a link is its target: a file's size, no size
            // for a folder, and whether there is a target at all.
            struct stat Target;
            Item.BrokenLink = fstatat(DirFd, Name, &Target, 0) != 0;
            Item.Size = !Item.BrokenLink && S_ISREG(Target.st_mode) ? uint64_t(Target.st_size) : 0;
        }
        Item.ModifiedSeconds = Info.st_mtim.tv_sec;
        Item.ModifiedNanoseconds = int32_t(Info.st_mtim.tv_nsec);
        Item.Device = Info.st_dev;
        Item.Inode = Info.st_ino;
        Sink(Item);
    }
}

std::vector<TDirectoryItem> ReadDirectoryItems(const std::string& Path, bool IncludeHidden)
{
    std::vector<TDirectoryItem> Items;
    ListDirectoryItems(Path, IncludeHidden, [&](const TDirectoryItem& Item) { Items.push_back(Item); });
    return Items;
}

bool IsDirectoryPath(const std::string& Path)
{
    struct stat Info;
    return !Path.empty() && stat(Path.c_str(), &Info) == 0 && S_ISDIR(Info.st_mode);
}

bool ReadDirectoryIdentity(const std::string& Path, uint64_t& Device, uint64_t& Inode)
{
    struct stat Info;
    if (Path.empty() || stat(Path.c_str(), &Info) != 0 || !S_ISDIR(Info.st_mode))
        return false;
    Device = Info.st_dev;
    Inode = Info.st_ino;
    return true;
}

bool IsExistingPath(const std::string& Path)
{
    struct stat Info;
    return !Path.empty() && lstat(Path.c_str(), &Info) == 0;
}

std::string CurrentDirectory()
{
    char Buffer[PATH_MAX];
    if (!getcwd(Buffer, sizeof Buffer))
        return "/";
    return Buffer;
}

int64_t LocalTimeOffsetSeconds(int64_t UnixSeconds)
{
    static std::mutex Lock;
    static int64_t CachedHour = INT64_MIN;
    static int64_t CachedOffset = 0;
    const int64_t Hour = UnixSeconds >= 0 ? UnixSeconds / 3600 : (UnixSeconds - 3599) / 3600;
    std::lock_guard Guard(Lock);
    if (Hour != CachedHour) {
        time_t Moment = time_t(UnixSeconds);
        struct tm Local;
        CachedOffset = localtime_r(&Moment, &Local) ? Local.tm_gmtoff : 0;
        CachedHour = Hour;
    }
    return CachedOffset;
}

namespace {

uint64_t SumOpenDirectory(DIR* Dir, dev_t Device, bool StayOnDevice, const std::function<void()>& Poll)
{
    uint64_t Total = 0;
    const int DirFd = dirfd(Dir);
    while (struct dirent* Entry = readdir(Dir)) {
        const char* Name = Entry->d_name;
        if (IsDotOrDotDot(Name))
            continue;
        struct stat Info;
        if (fstatat(DirFd, Name, &Info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(Info.st_mode)) {
            if (StayOnDevice && Info.st_dev != Device)
                continue;
            if (Poll)
                Poll();
            TDirHandle Child = OpenDirectoryAt(DirFd, Name);
            if (Child)
                Total += SumOpenDirectory(Child.get(), Device, StayOnDevice, Poll);
        } else if (S_ISREG(Info.st_mode)) {
            Total += uint64_t(Info.st_size);
        }
    }
    return Total;
}

}  // namespace

uint64_t SumDirectoryTree(const std::string& Path, bool StayOnDevice, const std::function<void()>& Poll)
{
    int Fd = open(Path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (Fd < 0)
        throw Exception(SystemErrorText(errno));
    struct stat Info;
    if (fstat(Fd, &Info) != 0) {
        int Saved = errno;
        close(Fd);
        throw Exception(SystemErrorText(Saved));
    }
    TDirHandle Dir(fdopendir(Fd));
    if (!Dir) {
        int Saved = errno;
        close(Fd);
        throw Exception(SystemErrorText(Saved));
    }
    return SumOpenDirectory(Dir.get(), Info.st_dev, StayOnDevice, Poll);
}

bool ProcessBypassesFilePermissions()
{
    return geteuid() == 0;
}

}  // namespace tavrolin
