#include "imaging/LoaderUtils.h"

#include "platform/Folders.h"
#include "platform/TextTable.h"
#include "streams/Streams.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <random>

namespace tavrolin {

std::vector<std::uint8_t> ReadAllBytes(TBaseStream& Stream, std::int64_t Limit)
{
    TStrictOff Relaxed(Stream);
    std::vector<std::uint8_t> Bytes;
    // A stream that knows its size is read into a block of that size (plus room to see
    // the end).
    if (auto* Seekable = dynamic_cast<TSeekableStream*>(&Stream)) {
        const std::int64_t Left = Seekable->Size() - Seekable->Position();
        if (Left > Limit)
            throw Exception(ProgramMessage("SFileTooLarge"));
        if (Left > 0)
            Bytes.resize(std::size_t(Left) + 65536);
    }
    std::size_t Used = 0;
    for (;;) {
        if (Bytes.size() - Used < 65536) {
            if (std::int64_t(Bytes.size()) > Limit)
                throw Exception(ProgramMessage("SFileTooLarge"));
            Bytes.resize(Bytes.size() < 65536 ? 65536 : Bytes.size() * 2);
        }
        const std::int64_t Got = Stream.Read(Bytes.data() + Used, std::int64_t(Bytes.size() - Used));
        if (Got <= 0)
            break;
        Used += std::size_t(Got);
    }
    if (std::int64_t(Used) > Limit)
        throw Exception(ProgramMessage("SFileTooLarge"));
    Bytes.resize(Used);
    return Bytes;
}

std::size_t ReadUpTo(TBaseStream& Stream, void* Buffer, std::size_t Count)
{
    TStrictOff Relaxed(Stream);
    std::size_t Done = 0;
    while (Done < Count) {
        const std::int64_t Got = Stream.Read(static_cast<std::uint8_t*>(Buffer) + Done, std::int64_t(Count - Done));
        if (Got <= 0)
            break;
        Done += std::size_t(Got);
    }
    return Done;
}

void WriteBytes(TBaseStream& Stream, const void* Buffer, std::size_t Count)
{
    if (Count == 0)
        return;
    const std::int64_t Written = Stream.Write(Buffer, std::int64_t(Count));
    if (Written != std::int64_t(Count))
        throw EInOutError(WriteErrorText(ProgramMessage(WroteLessThanExpectedText)));
}

TStrictOff::TStrictOff(TBaseStream& Stream) : Stream(Stream), WasStrict(Stream.Strict())
{
    if (WasStrict)
        Stream.SetStrict(false);
}

TStrictOff::~TStrictOff()
{
    if (WasStrict)
        Stream.SetStrict(true);
}

TByteSpanStream::TByteSpanStream(const void* Data, std::size_t Size)
    : Data(static_cast<const std::uint8_t*>(Data)), Length(Size)
{
    IsReadable = true;
}

int64_t TByteSpanStream::Write(const void*, int64_t) { throw EInOutError("Stream not open for write"); }

int64_t TByteSpanStream::Read(void* Buffer, int64_t Count)
{
    const int64_t Got = std::max<int64_t>(0, std::min<int64_t>(Count, int64_t(Length) - At));
    if (Got > 0)
        std::memcpy(Buffer, Data + At, std::size_t(Got));
    At += Got;
    if (Strict() && Got < Count)
        throw EInOutError(ReadErrorText(ProgramMessage(ReadLessThanExpectedText)));
    return Got;
}

void TByteSpanStream::Seek(int64_t Position)
{
    if (Position < 0 || Position > int64_t(Length))
        throw EInOutError("Error moving stream pointer");
    At = Position;
}

void TByteSpanStream::Truncate() { throw EInOutError("Stream not open for write"); }

namespace {

// Made on first use; the static's destructor removes it with its contents at exit.
struct TTempFolderOwner {
    std::string Path;
    ~TTempFolderOwner()
    {
        if (!Path.empty())
            RemoveFolderTree(Path);
    }
};

std::mutex TempFolderLock;
std::string GivenTempFolder;

}  // namespace

void SetLoaderTempFolder(const std::string& Folder)
{
    std::lock_guard Guard(TempFolderLock);
    GivenTempFolder = Folder.empty() || Folder.back() == '/' ? Folder : Folder + "/";
}

std::string LoaderTempFolder()
{
    static TTempFolderOwner Owner;
    std::lock_guard Guard(TempFolderLock);
    if (!GivenTempFolder.empty())
        return GivenTempFolder;
    if (Owner.Path.empty())
        Owner.Path = CreateTempFolder();
    return Owner.Path;
}

std::string CreateLoaderTempFile(const std::string& Extension)
{
    static std::mutex Lock;
    static std::mt19937 Random{std::random_device{}()};
    const std::string Folder = LoaderTempFolder();
    std::lock_guard Guard(Lock);
    for (;;) {
        const std::string Name = Folder + std::to_string(Random() % 2147483647u) + "." + Extension;
        if (std::filesystem::exists(std::filesystem::path(Name)))
            continue;
        TFileStream Created(Name, faRead | faWrite | faCreate);
        return Name;
    }
}

}  // namespace tavrolin
