#include "containers/LibArchiveWrapper.h"

#include "containers/EntryNames.h"
#include "containers/LibArchiveReader.h"
#include "panels/DirectoryViewUtils.h"
#include "panels/FileListModel.h"
#include "platform/ConfinedFolder.h"
#include "platform/TextTable.h"

#include <functional>
#include <memory>

namespace tavrolin {

namespace {

std::string KeyOf(const TLibArchiveEntry& Entry)
{
    std::string Key = CleanEntryPath(Entry.Path);
    if (!Key.empty() && Entry.Type == TArchiveEntryType::Directory)
        Key += '/';
    return Key;
}

// The data member of a Debian package ("data.tar.xz" and its kin), shown as a folder.
bool IsPackageData(const TLibArchiveReader& Reader, const TLibArchiveEntry& Entry)
{
    return Entry.Type == TArchiveEntryType::File && Reader.IsArArchive() && Entry.Path.rfind("data.tar", 0) == 0 &&
           Entry.Path.find('/') == std::string::npos;
}

// Calls Visit for each entry in archive order with the reader of its data; the members of
// a package's data member come named below it. Visit returns false to stop.
using TEntryVisitor = std::function<bool(const TLibArchiveEntry&, TLibArchiveReader&)>;

void ForEachEntry(const std::string& ArchivePath, const TEntryVisitor& Visit)
{
    TLibArchiveReader Reader(ArchivePath, TArchiveFormats::Any);
    TLibArchiveEntry Entry;
    while (Reader.Next(Entry)) {
        if (!IsPackageData(Reader, Entry)) {
            if (!Visit(Entry, Reader))
                return;
            continue;
        }
        const std::string Member = Entry.Path;
        TLibArchiveEntry Folder = Entry;
        Folder.Type = TArchiveEntryType::Directory;
        Folder.Size = 0;
        if (!Visit(Folder, Reader))
            return;
        TLibArchiveReader Inner(Reader, Member);
        while (Inner.Next(Entry)) {
            const std::string Clean = CleanEntryPath(Entry.Path);
            if (Clean.empty())
                continue;
            Entry.Path = Member + "/" + Clean;
            if (!Visit(Entry, Inner))
                return;
        }
    }
}

}  // namespace

bool LinkStaysInside(const std::string& RelativeLink, const std::string& Target)
{
    if (Target.empty() || Target[0] == '/' || Target.find('\\') != std::string::npos)
        return false;
    // Depth of the folder that holds the link, below the destination.
    long Depth = 0;
    for (const char Character : RelativeLink)
        if (Character == '/')
            ++Depth;
    size_t Start = 0;
    while (Start <= Target.size()) {
        size_t End = Target.find('/', Start);
        if (End == std::string::npos)
            End = Target.size();
        const std::string Part = Target.substr(Start, End - Start);
        if (Part == "..") {
            if (--Depth < 0)
                return false;
        } else if (!Part.empty() && Part != ".") {
            ++Depth;
        }
        Start = End + 1;
    }
    return true;
}

TLibArchiveWrapper::TLibArchiveWrapper(const std::string& ArchivePath, const TProgressCallback& Progress)
    : TOnePassArchiveWrapper(ArchivePath)
{
    Capabilities = caExtract;
    std::size_t Count = 0;
    ForEachEntry(ArchivePath, [&](const TLibArchiveEntry& Entry, TLibArchiveReader&) {
        if (Progress && (++Count & 1023) == 0)
            Progress();
        std::string Key = KeyOf(Entry);
        if (Key.empty())
            return true;
        TFindRecord Record;
        Record.Name = LastPathPart(Key);
        const bool Folder = Entry.Type == TArchiveEntryType::Directory;
        Record.Attributes = Folder ? std::uint32_t(faDirectory) : 0u;
        if (Record.Name[0] == '.')
            Record.Attributes |= faHidden;
        if (Entry.Type == TArchiveEntryType::SymbolicLink || Entry.Type == TArchiveEntryType::HardLink)
            Record.Attributes |= faReparsePoint;
        Record.Size = Folder ? 0 : std::int64_t(Entry.Size);
        if (Entry.ModifiedSeconds != 0)
            Record.Modified = ModifiedFromUnix(Entry.ModifiedSeconds, 0);
        Entries.insert_or_assign(std::move(Key), std::move(Record));
        return true;
    });
    AddMissingFolders();
}

int TLibArchiveWrapper::ExtractQueuedMembers(const TProgressCallback& Progress)
{
    int Failures = 0;
    try {
        std::vector<char> Buffer(1 << 20);
        ForEachEntry(ArchivePath, [&](const TLibArchiveEntry& Entry, TLibArchiveReader& Reader) {
            const std::vector<TTarget> Wanted = TakeQueued(KeyOf(Entry));
            if (Wanted.empty())
                return true;
            try {
                if (Entry.Type == TArchiveEntryType::SymbolicLink) {
                    for (const TTarget& Target : Wanted) {
                        if (!LinkStaysInside(Target.Relative, Entry.LinkTarget))
                            throw Exception(ProgramMessage("SLinksOutside", {Entry.Path}));
                        FolderFor(Target.Root).MakeLink(Target.Relative, Entry.LinkTarget);
                    }
                } else if (Entry.Type != TArchiveEntryType::File) {
                    throw Exception(ProgramMessage("SHardLinkOrDevice", {Entry.Path}));
                } else {
                    if (Entry.Encrypted)
                        throw Exception(ProgramMessage("SEntryEncrypted", {Entry.Path}));
                    std::vector<std::unique_ptr<TConfinedFile>> Files;
                    for (const TTarget& Target : Wanted)
                        Files.push_back(std::make_unique<TConfinedFile>(
                            FolderFor(Target.Root), Target.Relative, (Entry.Mode & 0777) | 0600,
                            Entry.SizeKnown ? Entry.Size : TConfinedFile::UnknownSize));
                    std::uint64_t Written = 0;
                    for (std::size_t Got; (Got = Reader.Read(Buffer.data(), Buffer.size())) > 0;) {
                        Written += Got;
                        for (auto& File : Files)
                            File->Write(Buffer.data(), Got);
                    }
                    if (Entry.SizeKnown && Written != Entry.Size)
                        throw Exception(ProgramMessage("SEntryShort", {Entry.Path}));
                    for (auto& File : Files)
                        File->Commit(Entry.ModifiedSeconds);
                }
            } catch (const EAbort&) {
                throw;
            } catch (const Exception& Error) {
                Failures += int(Wanted.size());
                ErrorText = Error.Message();
            }
            if (Progress)
                Progress();
            return PendingCount() > 0;
        });
    } catch (const EAbort&) {
        throw;
    } catch (const Exception& Error) {
        ErrorText = Error.Message();
    }
    const int Unreached = PendingCount();
    EndOperation();
    return Failures + Unreached;
}

}  // namespace tavrolin
