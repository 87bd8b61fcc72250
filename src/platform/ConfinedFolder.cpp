#include "platform/ConfinedFolder.h"

#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"
#include "platform/OpenFileLinks.h"
#include "platform/TextTable.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <ctime>

namespace tavrolin {

namespace {

// Enough for the folders of a large archive written in order, few enough for the descriptor limit.
constexpr std::size_t MaxOpenFolders = 256;

std::string TemporaryNameFor(std::string_view Name)
{
    static const std::string Process = std::to_string(::getpid());
    static std::atomic<unsigned> Counter{0};
    return ".tavrolin-part-" + Process + "-" + std::to_string(++Counter) + "-" + std::string(Name.substr(0, 100));
}

// Below this a member is written in one or a few calls right after its name is made, so the
// time in which a kill could leave it cut off is tiny, and an unnamed file (a quarter slower
// for many small files on ext4) buys nothing.
constexpr std::uint64_t UnnamedFromSize = 1 << 20;

int OpenSubfolder(int Parent, const std::string& Name)
{
    return ::openat(Parent, Name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

}  // namespace

TFolderHandle::~TFolderHandle()
{
    if (Handle >= 0)
        ::close(Handle);
}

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
    const int Handle = ::open(Root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Handle < 0)
        RaiseSystemError(errno);
    RootHandle = std::make_shared<TFolderHandle>(Handle);
}

std::shared_ptr<TFolderHandle> TConfinedFolder::OpenFolder(std::string_view RelativePath, bool Create,
                                                           std::uint32_t Mode) const
{
    if (RelativePath.empty())
        return RootHandle;
    // Only checked paths and their leading parts are ever kept, so a kept one needs no check.
    if (const auto Kept = Opened.find(std::string(RelativePath)); Kept != Opened.end())
        return Kept->second;
    ConfinedPathParts(RelativePath);
    // The nearest folder on the way that is open already.
    std::shared_ptr<TFolderHandle> Current = RootHandle;
    size_t Done = 0;
    for (size_t Slash = RelativePath.rfind('/'); Slash != std::string_view::npos && Slash > 0;
         Slash = RelativePath.rfind('/', Slash - 1)) {
        if (const auto Kept = Opened.find(std::string(RelativePath.substr(0, Slash))); Kept != Opened.end()) {
            Current = Kept->second;
            Done = Slash + 1;
            break;
        }
    }
    if (Opened.size() >= MaxOpenFolders)
        Opened.clear();
    while (Done <= RelativePath.size()) {
        size_t End = RelativePath.find('/', Done);
        if (End == std::string_view::npos)
            End = RelativePath.size();
        const std::string Part(RelativePath.substr(Done, End - Done));
        int Next = OpenSubfolder(Current->Handle, Part);
        if (Next < 0 && errno == ENOENT && Create) {
            if (::mkdirat(Current->Handle, Part.c_str(), mode_t(Mode)) != 0 && errno != EEXIST)
                RaiseSystemError(errno);
            Next = OpenSubfolder(Current->Handle, Part);
        }
        if (Next < 0) {
            const int Error = errno;
            throw EFileSystem(ProgramMessage("SCannotCreate",
                                             {std::string(RelativePath), Error == ELOOP || Error == ENOTDIR
                                                                             ? ProgramMessage("SPartNotFolder")
                                                                             : SystemErrorText(Error)}),
                              Error);
        }
        Current = std::make_shared<TFolderHandle>(Next);
        Opened.emplace(std::string(RelativePath.substr(0, End)), Current);
        Done = End + 1;
    }
    return Current;
}

std::shared_ptr<TFolderHandle> TConfinedFolder::OpenParent(std::string_view RelativePath, bool Create,
                                                           std::string& Name) const
{
    const std::vector<std::string_view> Parts = ConfinedPathParts(RelativePath);
    Name = std::string(Parts.back());
    const size_t Slash = RelativePath.rfind('/');
    return OpenFolder(Slash == std::string_view::npos ? std::string_view() : RelativePath.substr(0, Slash), Create,
                      0777);
}

void TConfinedFolder::MakeFolders(std::string_view RelativePath, std::uint32_t Mode)
{
    OpenFolder(RelativePath, true, Mode);
}

void TConfinedFolder::MakeLink(std::string_view RelativePath, const std::string& Target)
{
    std::string Name;
    const std::shared_ptr<TFolderHandle> Parent = OpenParent(RelativePath, true, Name);
    if (::symlinkat(Target.c_str(), Parent->Handle, Name.c_str()) != 0)
        RaiseSystemError(errno);
}

bool TConfinedFolder::Exists(std::string_view RelativePath) const
{
    std::string Name;
    std::shared_ptr<TFolderHandle> Parent;
    try {
        Parent = OpenParent(RelativePath, false, Name);
    } catch (const Exception&) {
        return false;
    }
    struct stat Status;
    return ::fstatat(Parent->Handle, Name.c_str(), &Status, AT_SYMLINK_NOFOLLOW) == 0;
}

TConfinedFile::TConfinedFile(TConfinedFolder& Folder, std::string_view RelativePath, std::uint32_t Mode,
                             std::uint64_t ExpectedSize)
{
    Parent = Folder.OpenParent(RelativePath, true, FinalName);
    // An unnamed file where the file system makes one: nothing shows until the complete
    // file is linked in, so even a killed extraction leaves no cut-off file behind.
    if (ExpectedSize >= UnnamedFromSize && OpenFileLinksWork()) {
        Handle = ::openat(Parent->Handle, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode_t(Mode & 0777));
        if (Handle >= 0) {
            Unnamed = true;
            return;
        }
    }
    const int Flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    Handle = ::openat(Parent->Handle, FinalName.c_str(), Flags, mode_t(Mode & 0777));
    if (Handle < 0 && errno == EEXIST) {
        // Something has the name: the old file stays whole until the new one is complete.
        TemporaryName = TemporaryNameFor(FinalName);
        Handle = ::openat(Parent->Handle, TemporaryName.c_str(), Flags, mode_t(Mode & 0777));
    }
    if (Handle < 0)
        RaiseSystemError(errno);
}

TConfinedFile::~TConfinedFile()
{
    if (Handle >= 0) {
        ::close(Handle);
        RemoveWritten();
    }
}

void TConfinedFile::RemoveWritten()
{
    if (!Unnamed || !TemporaryName.empty())
        ::unlinkat(Parent->Handle, (TemporaryName.empty() ? FinalName : TemporaryName).c_str(), 0);
}

// Gives the open unnamed file its final name; over an existing file through a hidden
// name and a replacing rename, so the old file stays whole until then.
void TConfinedFile::LinkUnnamed()
{
    const int Error = LinkOpenFile(Handle, Parent->Handle, FinalName);
    if (Error == 0)
        return;
    if (Error != EEXIST)
        RaiseSystemError(Error);
    TemporaryName = TemporaryNameFor(FinalName);
    if (const int Failure = LinkOpenFile(Handle, Parent->Handle, TemporaryName)) {
        TemporaryName.clear();
        RaiseSystemError(Failure);
    }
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
    if (Unnamed) {
        try {
            LinkUnnamed();
        } catch (...) {
            ::close(Handle);
            Handle = -1;
            throw;
        }
    }
    const int Closed = ::close(Handle);
    const int CloseError = errno;
    Handle = -1;
    if (Closed != 0) {
        RemoveWritten();
        if (Unnamed && TemporaryName.empty())  // linked under its final name already
            ::unlinkat(Parent->Handle, FinalName.c_str(), 0);
        RaiseSystemError(CloseError);
    }
    if (!TemporaryName.empty() &&
        ::renameat(Parent->Handle, TemporaryName.c_str(), Parent->Handle, FinalName.c_str()) != 0) {
        const int Error = errno;
        RemoveWritten();
        RaiseSystemError(Error);
    }
}

}  // namespace tavrolin
