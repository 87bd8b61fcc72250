#include "platform/FileRemoval.h"

#include "platform/Exceptions.h"
#include "platform/FileSystem.h"
#include "platform/Folders.h"
#include "platform/TextTable.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tavrolin {

namespace {

TRemoveResult Failed(int ErrorNumber)
{
    return {TRemoveOutcome::roFailed, SystemErrorText(ErrorNumber)};
}

TRemoveResult MissingOrFailed(int ErrorNumber)
{
    if (ErrorNumber == ENOENT || ErrorNumber == ENOTDIR)
        return {TRemoveOutcome::roMissing, std::string()};
    return Failed(ErrorNumber);
}

std::vector<std::string> SplitNames(const std::string& RelativePath)
{
    std::vector<std::string> Names;
    std::size_t Start = 0;
    while (Start <= RelativePath.size()) {
        std::size_t End = RelativePath.find('/', Start);
        if (End == std::string::npos)
            End = RelativePath.size();
        if (End > Start)
            Names.push_back(RelativePath.substr(Start, End - Start));
        Start = End + 1;
    }
    return Names;
}

// Closes a descriptor when the scope ends.
class TFolderHandle {
public:
    TFolderHandle() = default;
    ~TFolderHandle() { Reset(-1); }
    TFolderHandle(const TFolderHandle&) = delete;
    TFolderHandle& operator=(const TFolderHandle&) = delete;
    void Reset(int Value)
    {
        if (Descriptor >= 0)
            ::close(Descriptor);
        Descriptor = Value;
    }
    int Get() const { return Descriptor; }

private:
    int Descriptor = -1;
};

// Opens the folder that holds the last name of RelativePath, walking down from Folder
// without following a link. On failure Result tells why and false is returned.
bool OpenParent(const std::string& Folder, const std::string& RelativePath, TFolderHandle& Parent,
                std::string& LastName, TRemoveResult& Result)
{
    const std::vector<std::string> Names = SplitNames(RelativePath);
    if (Names.empty()) {
        Result = Failed(EINVAL);
        return false;
    }
    Parent.Reset(::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (Parent.Get() < 0) {
        Result = MissingOrFailed(errno);
        return false;
    }
    for (std::size_t Index = 0; Index + 1 < Names.size(); ++Index) {
        struct stat Status {};
        if (::fstatat(Parent.Get(), Names[Index].c_str(), &Status, AT_SYMLINK_NOFOLLOW) != 0) {
            Result = MissingOrFailed(errno);
            return false;
        }
        if (S_ISLNK(Status.st_mode)) {
            Result = {TRemoveOutcome::roRefused, ProgramMessage("SPathThroughLink")};
            return false;
        }
        if (!S_ISDIR(Status.st_mode)) {
            Result = {TRemoveOutcome::roMissing, std::string()};
            return false;
        }
        const int Next = ::openat(Parent.Get(), Names[Index].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (Next < 0) {
            Result = Failed(errno);
            return false;
        }
        Parent.Reset(Next);
    }
    LastName = Names.back();
    return true;
}

// Gives a read-only regular file the owner's write permission. The file is opened
// without following a link, so a link swapped in meanwhile changes nothing.
void ClearReadOnly(int Parent, const std::string& Name)
{
    const int File = ::openat(Parent, Name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (File < 0)
        return;
    struct stat Status {};
    if (::fstat(File, &Status) == 0 && S_ISREG(Status.st_mode) && (Status.st_mode & S_IWUSR) == 0)
        ::fchmod(File, (Status.st_mode & 07777) | S_IWUSR);
    ::close(File);
}

}  // namespace

TRemoveResult RemoveFileInside(const std::string& Folder, const std::string& RelativePath)
{
    TFolderHandle Parent;
    std::string Name;
    TRemoveResult Result;
    if (!OpenParent(Folder, RelativePath, Parent, Name, Result))
        return Result;
    struct stat Status {};
    if (::fstatat(Parent.Get(), Name.c_str(), &Status, AT_SYMLINK_NOFOLLOW) != 0)
        return MissingOrFailed(errno);
    if (S_ISREG(Status.st_mode) && (Status.st_mode & S_IWUSR) == 0)
        ClearReadOnly(Parent.Get(), Name);
    if (::unlinkat(Parent.Get(), Name.c_str(), 0) != 0)
        return Failed(errno);
    return Result;
}

TRemoveResult RemoveEmptyFolderInside(const std::string& Folder, const std::string& RelativePath)
{
    TFolderHandle Parent;
    std::string Name;
    TRemoveResult Result;
    if (!OpenParent(Folder, RelativePath, Parent, Name, Result))
        return Result;
    struct stat Status {};
    if (::fstatat(Parent.Get(), Name.c_str(), &Status, AT_SYMLINK_NOFOLLOW) != 0)
        return MissingOrFailed(errno);
    const int Flags = S_ISLNK(Status.st_mode) ? 0 : AT_REMOVEDIR;
    if (::unlinkat(Parent.Get(), Name.c_str(), Flags) != 0)
        return Failed(errno);
    return Result;
}

std::string CreatePrivateFolder(const std::string& Prefix)
{
    std::string Base = UserRuntimeFolder();
    if (Base.empty()) {
        const char* Temp = std::getenv("TMPDIR");
        Base = Temp != nullptr && Temp[0] == '/' ? std::string(Temp) : std::string("/tmp");
        if (Base.back() != '/')
            Base += '/';
    }
    std::string Pattern = Base + Prefix + "XXXXXX";
    if (::mkdtemp(Pattern.data()) == nullptr) {
        const int ErrorNumber = errno;
        throw EFileSystem(ProgramMessage("STempFolderIn", {Base, SystemErrorText(ErrorNumber)}), ErrorNumber);
    }
    return Pattern + '/';
}

void WriteNewFile(const std::string& Path, std::string_view Contents, unsigned Mode)
{
    const int File = ::open(Path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, Mode);
    if (File < 0) {
        const int ErrorNumber = errno;
        throw EFileSystem(Path + ": " + SystemErrorText(ErrorNumber), ErrorNumber);
    }
    while (!Contents.empty()) {
        const ssize_t Written = ::write(File, Contents.data(), Contents.size());
        if (Written < 0 && errno == EINTR)
            continue;
        if (Written < 0) {
            const int ErrorNumber = errno;
            ::close(File);
            ::unlink(Path.c_str());
            throw EFileSystem(Path + ": " + SystemErrorText(ErrorNumber), ErrorNumber);
        }
        Contents.remove_prefix(static_cast<std::size_t>(Written));
    }
    if (::close(File) != 0) {
        const int ErrorNumber = errno;
        ::unlink(Path.c_str());
        throw EFileSystem(Path + ": " + SystemErrorText(ErrorNumber), ErrorNumber);
    }
}

}  // namespace tavrolin
