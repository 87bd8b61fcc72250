#include "platform/ConfinedFolder.h"

#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"
#include "platform/TextTable.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <ctime>

namespace tavrolin {

namespace {

void CloseQuietly(int Handle)
{
    if (Handle >= 0)
        ::close(Handle);
}

std::string TemporaryNameFor(std::string_view Name)
{
    static std::atomic<unsigned> Counter{0};
    return ".tavrolin-part-" + std::to_string(::getpid()) + "-" + std::to_string(++Counter) + "-" +
           std::string(Name.substr(0, 100));
}

}  // namespace

std::vector<std::string_view> ConfinedPathParts(std::string_view RelativePath)
{
    std::vector<std::string_view> Parts;
    size_t Start = 0;
    while (Start <= RelativePath.size()) {
        size_t End = RelativePath.find('/', Start);
        if (End == std::string_view::npos)
            End = RelativePath.size();
        const std::string_view Part = RelativePath.substr(Start, End - Start);
        if (Part.empty() || Part == "." || Part == ".." || Part.find('\0') != std::string_view::npos)
            throw Exception(ProgramMessage("SUnsafeName", {std::string(RelativePath)}));
        Parts.push_back(Part);
        Start = End + 1;
    }
    return Parts;
}

TConfinedFolder::TConfinedFolder(const std::string& Root, bool Create) : RootPath(Root)
{
    if (Create)
        CreateFolderPath(Root, 0777);
    RootHandle = ::open(Root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (RootHandle < 0)
        RaiseSystemError(errno);
}

TConfinedFolder::~TConfinedFolder()
{
    CloseQuietly(RootHandle);
}

int TConfinedFolder::OpenFolder(std::string_view RelativePath, bool Create, std::uint32_t Mode) const
{
    int Current = ::fcntl(RootHandle, F_DUPFD_CLOEXEC, 0);
    if (Current < 0)
        RaiseSystemError(errno);
    if (RelativePath.empty())
        return Current;
    for (std::string_view PartView : ConfinedPathParts(RelativePath)) {
        const std::string Part(PartView);
        int Next = ::openat(Current, Part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (Next < 0 && errno == ENOENT && Create) {
            if (::mkdirat(Current, Part.c_str(), mode_t(Mode)) != 0 && errno != EEXIST) {
                const int Error = errno;
                ::close(Current);
                RaiseSystemError(Error);
            }
            Next = ::openat(Current, Part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        const int Error = errno;
        ::close(Current);
        if (Next < 0)
            throw EFileSystem(ProgramMessage("SCannotCreate",
                                             {std::string(RelativePath), Error == ELOOP || Error == ENOTDIR
                                                                             ? ProgramMessage("SPartNotFolder")
                                                                             : SystemErrorText(Error)}),
                              Error);
        Current = Next;
    }
    return Current;
}

void TConfinedFolder::MakeFolders(std::string_view RelativePath, std::uint32_t Mode)
{
    CloseQuietly(OpenFolder(RelativePath, true, Mode));
}

void TConfinedFolder::MakeLink(std::string_view RelativePath, const std::string& Target)
{
    const std::vector<std::string_view> Parts = ConfinedPathParts(RelativePath);
    const size_t Slash = RelativePath.rfind('/');
    const int Parent = OpenFolder(Slash == std::string_view::npos ? std::string_view() : RelativePath.substr(0, Slash),
                                  true, 0777);
    const std::string Name(Parts.back());
    const int Result = ::symlinkat(Target.c_str(), Parent, Name.c_str());
    const int Error = errno;
    ::close(Parent);
    if (Result != 0)
        RaiseSystemError(Error);
}

bool TConfinedFolder::Exists(std::string_view RelativePath) const
{
    const size_t Slash = RelativePath.rfind('/');
    const std::string_view Parent = Slash == std::string_view::npos ? std::string_view() : RelativePath.substr(0, Slash);
    const std::string Name(Slash == std::string_view::npos ? RelativePath : RelativePath.substr(Slash + 1));
    int Handle = -1;
    try {
        Handle = OpenFolder(Parent, false, 0);
    } catch (const Exception&) {
        return false;
    }
    struct stat Status;
    const bool Found = ::fstatat(Handle, Name.c_str(), &Status, AT_SYMLINK_NOFOLLOW) == 0;
    ::close(Handle);
    return Found;
}

TConfinedFile::TConfinedFile(TConfinedFolder& Folder, std::string_view RelativePath, std::uint32_t Mode)
    : Mode(Mode & 0777)
{
    const std::vector<std::string_view> Parts = ConfinedPathParts(RelativePath);
    const size_t Slash = RelativePath.rfind('/');
    FolderHandle = Folder.OpenFolder(Slash == std::string_view::npos ? std::string_view() : RelativePath.substr(0, Slash),
                                     true, 0777);
    FinalName = std::string(Parts.back());
    TemporaryName = TemporaryNameFor(FinalName);
    Handle = ::openat(FolderHandle, TemporaryName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode_t(this->Mode));
    if (Handle < 0) {
        const int Error = errno;
        CloseQuietly(FolderHandle);
        RaiseSystemError(Error);
    }
}

TConfinedFile::~TConfinedFile()
{
    if (Handle >= 0) {
        ::close(Handle);
        ::unlinkat(FolderHandle, TemporaryName.c_str(), 0);
    }
    CloseQuietly(FolderHandle);
}

void TConfinedFile::Write(const void* Bytes, std::size_t Count)
{
    const char* Next = static_cast<const char*>(Bytes);
    while (Count > 0) {
        const ssize_t Done = ::write(Handle, Next, Count);
        if (Done < 0) {
            if (errno == EINTR)
                continue;
            RaiseSystemError(errno);
        }
        Next += Done;
        Count -= size_t(Done);
        WrittenBytes += std::uint64_t(Done);
    }
}

void TConfinedFile::Commit(std::int64_t ModifiedSeconds)
{
    if (ModifiedSeconds != 0) {
        const struct timespec Times[2] = {{0, UTIME_OMIT}, {time_t(ModifiedSeconds), 0}};
        ::futimens(Handle, Times);
    }
    if (::close(Handle) != 0) {
        Handle = -1;
        const int Error = errno;
        ::unlinkat(FolderHandle, TemporaryName.c_str(), 0);
        RaiseSystemError(Error);
    }
    Handle = -1;
    if (::renameat(FolderHandle, TemporaryName.c_str(), FolderHandle, FinalName.c_str()) != 0) {
        const int Error = errno;
        ::unlinkat(FolderHandle, TemporaryName.c_str(), 0);
        RaiseSystemError(Error);
    }
}

}  // namespace tavrolin
