#include "containers/RARArchiveWrapper.h"

#include "containers/EntryNames.h"
#include "containers/LibArchiveReader.h"
#include "panels/DirectoryViewUtils.h"
#include "panels/FileListModel.h"
#include "platform/ConfinedFolder.h"
#include "platform/FileHandle.h"
#include "platform/FileSystem.h"
#include "platform/TextTable.h"
#include "streams/CRC32Stream.h"

#include <memory>

namespace tavrolin {

namespace {

// A member's failure whose message is shown as it stands.
class EMemberMessage : public Exception {
    using Exception::Exception;
};

// A failure of the RAR reading itself, marked "UNRAR: ".
class EUnrar : public EMemberMessage {
public:
    explicit EUnrar(const std::string& Text) : EMemberMessage("UNRAR: " + Text) {}
};

[[noreturn]] void RaiseUnrar(const char* Symbol, std::initializer_list<std::string> Arguments = {})
{
    throw EUnrar(ProgramMessage(Symbol, Arguments));
}

class TOpenFile {
public:
    explicit TOpenFile(const std::string& Path)
    {
        int Error = 0;
        Handle = platform::FileOpen(Path, true, false, false, Error);
        if (Handle < 0)
            RaiseUnrar("SCannotOpenArchive");
    }
    ~TOpenFile()
    {
        int Ignored = 0;
        platform::FileClose(Handle, Ignored);
    }
    TOpenFile(const TOpenFile&) = delete;
    TOpenFile& operator=(const TOpenFile&) = delete;

    std::size_t ReadAt(std::uint64_t Offset, void* Buffer, std::size_t Count)
    {
        int Error = 0;
        if (platform::FileSeek(Handle, std::int64_t(Offset), Error) < 0)
            return 0;
        std::size_t Done = 0;
        while (Done < Count) {
            const std::int64_t Got = platform::FileRead(Handle, static_cast<char*>(Buffer) + Done, Count - Done, Error);
            if (Got <= 0)
                break;
            Done += std::size_t(Got);
        }
        return Done;
    }

private:
    int Handle = -1;
};

std::string KeyOf(const std::string& StoredName, bool Directory)
{
    std::string Key = CleanEntryPath(StoredName);
    if (!Key.empty() && Directory)
        Key += '/';
    return Key;
}

}  // namespace

TRARArchiveWrapper::TRARArchiveWrapper(const std::string& ArchivePath, const TProgressCallback& Progress)
    : TOnePassArchiveWrapper(ArchivePath)
{
    Capabilities = caExtract;
    TRarHeaders Headers;
    {
        TOpenFile File(ArchivePath);
        try {
            Headers = ReadRarHeaders(
                [&File](std::uint64_t Offset, void* Buffer, std::size_t Count) { return File.ReadAt(Offset, Buffer, Count); });
        } catch (const Exception& Error) {
            throw EUnrar(Error.Message());
        }
    }
    if (Progress)
        Progress();
    if (Headers.EncryptedHeaders)
        RaiseUnrar("SArchiveEncrypted");
    if (Headers.Broken || Headers.Members.empty())
        RaiseUnrar("SHeaderBroken");
    Members = std::move(Headers.Members);
    for (std::size_t Index = 0; Index < Members.size(); ++Index) {
        const TRarMember& Member = Members[Index];
        std::string Key = KeyOf(Member.Name, Member.Directory);
        if (Key.empty())
            continue;
        TFindRecord Record;
        Record.Name = LastPathPart(Key);
        Record.Attributes = Member.Directory ? std::uint32_t(faDirectory) : 0u;
        if (Record.Name[0] == '.')
            Record.Attributes |= faHidden;
        Record.Size = Member.Directory ? 0 : std::int64_t(Member.Size);
        if (Member.UnixTime != 0)
            Record.Modified = ModifiedFromUnix(Member.UnixTime, 0);
        else
            Record.DosTime = Member.DosTime;
        MemberOfKey[Key] = Index;
        Entries.insert_or_assign(std::move(Key), std::move(Record));
    }
    AddMissingFolders();
}

int TRARArchiveWrapper::ExtractQueuedMembers(const TProgressCallback& Progress)
{
    int Failures = 0;

    std::unique_ptr<TLibArchiveReader> Reader;
    try {
        Reader = std::make_unique<TLibArchiveReader>(ArchivePath, TArchiveFormats::Rar);
    } catch (const Exception&) {
        ErrorText = EUnrar(ProgramMessage("SCannotOpenArchive")).Message();
        return Failures + PendingCount();
    }
    std::vector<char> Buffer(1 << 20);
    TLibArchiveEntry Entry;
    while (PendingCount() > 0) {
        try {
            if (!Reader->Next(Entry))
                break;
        } catch (const Exception&) {
            ErrorText = EUnrar(ProgramMessage("SHeaderBroken")).Message();
            break;
        }
        const std::string Key = KeyOf(Entry.Path, Entry.Type == TArchiveEntryType::Directory);
        const auto Member = MemberOfKey.find(Key);
        if (Member == MemberOfKey.end())
            continue;
        const std::vector<TTarget> Wanted = TakeQueued(Key);
        if (Wanted.empty())
            continue;
        const TRarMember& Header = Members[Member->second];
        try {
            if (Header.Link || Entry.Type != TArchiveEntryType::File)
                throw EMemberMessage(ProgramMessage("SLinkOrDevice", {Header.Name}));
            if (Header.Encrypted || Entry.Encrypted)
                RaiseUnrar("SMissingPassword", {Header.Name});
            std::vector<std::unique_ptr<TConfinedFile>> Files;
            for (const TTarget& Target : Wanted)
                Files.push_back(std::make_unique<TConfinedFile>(FolderFor(Target.Root), Target.Relative, 0644, Header.Size));
            std::uint32_t Crc = 0;
            std::uint64_t Written = 0;
            for (std::size_t Got; (Got = Reader->Read(Buffer.data(), Buffer.size())) > 0;) {
                Crc = CRC32(Crc, Buffer.data(), Got);
                Written += Got;
                for (auto& File : Files)
                    File->Write(Buffer.data(), Got);
            }
            if ((Header.HasCrc && Crc != Header.Crc) || Written != Header.Size)
                RaiseUnrar("SCrcError");
            const std::int64_t Modified = Entry.ModifiedSeconds;
            for (auto& File : Files)
                File->Commit(Modified);
        } catch (const EAbort&) {
            throw;
        } catch (const EMemberMessage& Error) {
            Failures += int(Wanted.size());
            ErrorText = Error.Message();
        } catch (const Exception& Error) {
            Failures += int(Wanted.size());
            ErrorText = EUnrar(Error.Message()).Message();
        }
        if (Progress)
            Progress();
    }
    const int Unreached = PendingCount();
    EndOperation();
    return Failures + Unreached;
}

}  // namespace tavrolin
