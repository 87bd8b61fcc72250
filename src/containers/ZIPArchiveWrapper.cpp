#include "containers/ZIPArchiveWrapper.h"

#include "containers/EntryNames.h"
#include "panels/DirectoryViewUtils.h"
#include "panels/FileListModel.h"
#include "platform/AtomicFile.h"
#include "platform/ConfinedFolder.h"
#include "platform/FileSystem.h"
#include "platform/TextTable.h"

#include <zip.h>

#include <algorithm>
#include <memory>

namespace tavrolin {

namespace {

constexpr std::uint32_t UnixTypeMask = 0170000, UnixFolder = 0040000, UnixLink = 0120000, UnixFile = 0100000;

// An archive with no members: only the end-of-central-directory record.
constexpr char EmptyArchive[22] = {'P', 'K', 5, 6};

std::string ZipErrorText(int Code)
{
    zip_error_t Error;
    zip_error_init_with_code(&Error, Code);
    std::string Text = zip_error_strerror(&Error);
    zip_error_fini(&Error);
    return Text;
}

// Members keep whole seconds at two-second steps.
std::int64_t ZipSeconds(std::int64_t Seconds)
{
    return Seconds - (Seconds & 1);
}

}  // namespace

TZIPArchiveWrapper::TZIPArchiveWrapper(const std::string& ArchivePath, const TProgressCallback& Progress)
    : TArchiveWrapper(ArchivePath)
{
    Capabilities = caExtract | caPut | caDelete;
    RealPath = CanonicalPath(ArchivePath);
    if (RealPath.empty())
        RealPath = ArchivePath;
    Open();
    ReadContents(Progress);
}

TZIPArchiveWrapper::~TZIPArchiveWrapper()
{
    if (Archive)
        zip_discard(Archive);
}

void TZIPArchiveWrapper::Open()
{
    int Code = 0;
    Archive = zip_open(RealPath.c_str(), ZIP_CREATE, &Code);
    if (!Archive)
        throw Exception(ProgramMessage("SCannotOpenFile", {ArchivePath, ZipErrorText(Code)}));
}

void TZIPArchiveWrapper::ReadContents(const TProgressCallback& Progress)
{
    Entries.clear();
    Links.clear();
    if (Progress)
        Progress();
    const zip_int64_t Count = zip_get_num_entries(Archive, 0);
    std::vector<std::pair<std::string, TFindRecord>> Items;
    Items.reserve(size_t(std::max<zip_int64_t>(Count, 0)));
    for (zip_int64_t Index = 0; Index < Count; ++Index) {
        if (Progress && (Index & 4095) == 4095)
            Progress();
        zip_stat_t Status;
        zip_stat_init(&Status);
        if (zip_stat_index(Archive, zip_uint64_t(Index), 0, &Status) != 0 || !Status.name)
            continue;
        const std::string_view Stored(Status.name);
        std::string Key = CleanEntryPath(Stored);
        if (Key.empty())
            continue;
        zip_uint8_t System = 0;
        zip_uint32_t External = 0;
        zip_file_get_external_attributes(Archive, zip_uint64_t(Index), 0, &System, &External);
        const std::uint32_t UnixMode = System == ZIP_OPSYS_UNIX ? External >> 16 : 0;
        bool IsFolder = Stored.back() == '/' || Stored.back() == '\\' || (UnixMode & UnixTypeMask) == UnixFolder;
        TFindRecord Record;
        Record.Attributes = External & (faReadOnly | faHidden | faSystem | faArchive);
        if (IsFolder) {
            Key += '/';
            Record.Attributes |= faDirectory;
        } else {
            Record.Size = std::int64_t(Status.size);
            if ((UnixMode & UnixTypeMask) != 0 && (UnixMode & UnixTypeMask) != UnixFile)
                Links.insert(zip_uint64_t(Index));
        }
        Record.Name = LastPathPart(Key);
        if (Record.Name[0] == '.')
            Record.Attributes |= faHidden;
        if (Status.valid & ZIP_STAT_MTIME) {
            Record.Modified = ModifiedFromUnix(Status.mtime, 0);
            Record.DosTime = DosFromModified(Record.Modified);
        }
        Record.SpecialFolder = std::uint32_t(Index + 1);
        Items.emplace_back(std::move(Key), std::move(Record));
    }
    // Sorted once through indices; a later member of the same name wins.
    std::vector<std::uint32_t> Order(Items.size());
    for (std::uint32_t Index = 0; Index < Order.size(); ++Index)
        Order[Index] = Index;
    std::stable_sort(Order.begin(), Order.end(),
                     [&Items](std::uint32_t A, std::uint32_t B) { return Items[A].first < Items[B].first; });
    if (Progress)
        Progress();
    for (const std::uint32_t Index : Order)
        Entries.insert_or_assign(Entries.end(), std::move(Items[Index].first), std::move(Items[Index].second));
    AddMissingFolders();
    if (Progress)
        Progress();
}

std::uint64_t TZIPArchiveWrapper::MemberOf(const TFindRecord& Record)
{
    return Record.SpecialFolder == 0 ? NoMember : std::uint64_t(Record.SpecialFolder - 1);
}

void TZIPArchiveWrapper::ListDirectory(const std::string& PathInside, TFileListModel& List)
{
    ListDirectoryFromEntries(PathInside, List);
}

void TZIPArchiveWrapper::BeginOperation(const TProgressCallback& Progress)
{
    TArchiveWrapper::BeginOperation(Progress);
    EndOperation();
}

void TZIPArchiveWrapper::EndOperation()
{
    Pending = TPending::None;
    Extractions.clear();
    Additions.clear();
    Deletions.clear();
}

void TZIPArchiveWrapper::QueueExtraction(std::uint64_t Member, const std::string& Root, const std::string& Relative)
{
    Pending = TPending::Extract;
    Extractions.push_back({Member, Root, Relative});
}

bool TZIPArchiveWrapper::ExtractEntry(const std::string& PathInside, const std::string& LocalDestination,
                                      const TConfirmEntryEvent& Confirm, int Kind)
{
    // Folders are queued too, so empty ones appear.
    return PlanExtraction(PathInside, LocalDestination, Confirm, Kind,
                          [this](auto Entry, const std::string& Root, const std::string& Relative) {
                              QueueExtraction(Entry->first.back() == '/' ? NoMember : MemberOf(Entry->second),
                                              Root, Relative);
                          });
}

bool TZIPArchiveWrapper::PutEntry(const std::string& LocalSource, const std::string& DestinationInside,
                                  const TConfirmEntryEvent& Confirm, int Kind)
{
    const std::string Name = RemoveTrailingDelimiter(DestinationInside[0] == '/' ? DestinationInside.substr(1)
                                                                                  : DestinationInside);
    if (Name.find_first_of("/\\") != std::string::npos)
        throw Exception(ProgramMessage("SNoAddInside"));
    if (CleanEntryPath(Name) != Name)
        return false;
    Pending = TPending::Add;
    if (Kind != ckDirectory) {
        std::string Asked = Name;
        if (Confirm && !Confirm(Asked, Entries.count(Name) > 0, -1))
            return false;
        Additions.push_back({LocalSource, Name});
        return true;
    }
    // A folder: every file below it, with paths relative to the folder that holds it;
    // links are not followed.
    std::vector<std::pair<std::string, std::string>> Folders{{RemoveTrailingDelimiter(LocalSource), Name}};
    while (!Folders.empty()) {
        auto [Local, Inside] = std::move(Folders.back());
        Folders.pop_back();
        for (const TFolderEntry& Item : ReadFolderEntries(Local)) {
            const std::string ItemLocal = Local + "/" + Item.Name;
            const std::string ItemInside = Inside + "/" + CleanEntryPath(Item.Name);
            if (Item.Type == TFileType::ftDirectory) {
                Folders.emplace_back(ItemLocal, ItemInside);
            } else if (Item.Type == TFileType::ftRegular) {
                std::string Asked = ItemInside;
                if (Confirm && !Confirm(Asked, Entries.count(ItemInside) > 0, std::int64_t(ReadFileStatus(ItemLocal).Size)))
                    continue;
                Additions.push_back({ItemLocal, ItemInside});
            }
        }
    }
    return true;
}

bool TZIPArchiveWrapper::DeleteEntry(const std::string& PathInside, int Kind)
{
    auto Found = Kind == ckDirectory ? Entries.end() : Entries.find(PathInside);
    if (Found == Entries.end())
        Found = Entries.find(WithTrailingSlash(PathInside));
    if (Found == Entries.end())
        return false;
    Pending = TPending::Delete;
    const std::string Prefix = Found->first;
    for (auto Next = Found; Next != Entries.end() && Next->first.compare(0, Prefix.size(), Prefix) == 0; ++Next) {
        if (Next->second.SpecialFolder != 0)
            Deletions.push_back(MemberOf(Next->second));
        if (Prefix.back() != '/')
            break;
    }
    return true;
}

int TZIPArchiveWrapper::ExecuteOperation(const TProgressCallback& Progress)
{
    ErrorText.clear();
    switch (Pending) {
    case TPending::Extract:
        return RunExtractions(Progress);
    case TPending::Add:
        return RunAdditions(Progress);
    case TPending::Delete:
        return RunDeletions(Progress);
    case TPending::None:
        break;
    }
    return 0;
}

int TZIPArchiveWrapper::RunExtractions(const TProgressCallback& Progress)
{
    int Failures = 0;
    std::unique_ptr<TConfinedFolder> Folder;
    std::vector<char> Buffer(1 << 20);
    for (const TExtraction& Item : Extractions) {
        if (Progress && Item.Member != NoMember)
            Progress();
        try {
            if (!Folder || Folder->Root() != Item.Root)
                Folder = std::make_unique<TConfinedFolder>(Item.Root);
            if (Item.Member == NoMember) {
                Folder->MakeFolders(Item.Relative);
                continue;
            }
            zip_stat_t Status;
            zip_stat_init(&Status);
            if (zip_stat_index(Archive, Item.Member, 0, &Status) != 0)
                throw Exception(zip_strerror(Archive));
            if (Links.count(Item.Member))
                throw Exception(ProgramMessage("SLinkOrDevice", {Status.name}));
            zip_file_t* File = zip_fopen_index(Archive, Item.Member, 0);
            if (!File)
                throw Exception(std::string(Status.name) + ": " + zip_strerror(Archive));
            const std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> Closer(File, zip_fclose);
            zip_uint8_t System = 0;
            zip_uint32_t External = 0;
            zip_file_get_external_attributes(Archive, Item.Member, 0, &System, &External);
            const std::uint32_t Mode = System == ZIP_OPSYS_UNIX && (External >> 16) != 0 ? (External >> 16) & 0777 : 0644;
            TConfinedFile Out(*Folder, Item.Relative, Mode);
            for (;;) {
                const zip_int64_t Read = zip_fread(File, Buffer.data(), Buffer.size());
                if (Read < 0)
                    throw Exception(std::string(Status.name) + ": " + zip_file_strerror(File));
                if (Read == 0)
                    break;
                Out.Write(Buffer.data(), size_t(Read));
            }
            if ((Status.valid & ZIP_STAT_SIZE) && Out.Written() != Status.size)
                throw Exception(ProgramMessage("SMemberShort", {Status.name}));
            Out.Commit((Status.valid & ZIP_STAT_MTIME) ? std::int64_t(Status.mtime) : 0);
        } catch (const EAbort&) {
            throw;
        } catch (const Exception& Error) {
            ++Failures;
            ErrorText = Error.Message();
        }
    }
    Extractions.clear();
    return Failures;
}

int TZIPArchiveWrapper::RunAdditions(const TProgressCallback& Progress)
{
    int Failures = 0;
    std::vector<std::string> Stored;
    for (const TAddition& Item : Additions) {
        if (Progress)
            Progress();
        const TFileStatus Local = ReadFileStatus(Item.LocalPath);
        const zip_int64_t Existing = zip_name_locate(Archive, Item.MemberName.c_str(), 0);
        if (Existing >= 0) {
            zip_stat_t Status;
            zip_stat_init(&Status);
            // An existing member is replaced only by a newer file.
            if (zip_stat_index(Archive, zip_uint64_t(Existing), 0, &Status) == 0 && (Status.valid & ZIP_STAT_MTIME) &&
                ZipSeconds(Local.ModifiedNs / 1000000000) <= ZipSeconds(std::int64_t(Status.mtime)))
                continue;
        }
        zip_source_t* Source = zip_source_file(Archive, Item.LocalPath.c_str(), 0, -1);
        const zip_int64_t Index =
            Source ? zip_file_add(Archive, Item.MemberName.c_str(), Source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) : -1;
        if (Index < 0) {
            if (Source)
                zip_source_free(Source);
            ++Failures;
            ErrorText = Item.LocalPath + ": " + zip_strerror(Archive);
            continue;
        }
        zip_set_file_compression(Archive, zip_uint64_t(Index), ZIP_CM_DEFLATE, 9);
        zip_file_set_external_attributes(Archive, zip_uint64_t(Index), 0, ZIP_OPSYS_UNIX,
                                         (UnixFile | (Local.Mode & 0777)) << 16);
        Stored.push_back(Item.LocalPath);
    }
    Additions.clear();
    if (!Commit())
        return int(Stored.size()) + Failures;
    StoredFiles.insert(StoredFiles.end(), Stored.begin(), Stored.end());
    ReadContents(Progress);
    return Failures;
}

int TZIPArchiveWrapper::RunDeletions(const TProgressCallback& Progress)
{
    const int Count = int(Deletions.size());
    for (const std::uint64_t Member : Deletions)
        zip_delete(Archive, Member);
    Deletions.clear();
    const bool Written = Commit();
    ReadContents(Progress);
    return Written ? 0 : Count;
}

bool TZIPArchiveWrapper::Commit()
{
    const TFileStatus Before = ReadFileStatus(RealPath);
    zip_int64_t Remaining = 0;
    const zip_int64_t Count = zip_get_num_entries(Archive, 0);
    zip_stat_t Status;
    for (zip_int64_t Index = 0; Index < Count; ++Index)
        if (zip_stat_index(Archive, zip_uint64_t(Index), 0, &Status) == 0)
            ++Remaining;
    if (zip_close(Archive) != 0) {
        ErrorText = ArchivePath + ": " + zip_strerror(Archive);
        zip_discard(Archive);
        Archive = nullptr;
        Open();
        return false;
    }
    Archive = nullptr;
    try {
        // The library removes an archive that has no members left; it stays a valid, empty one.
        if (Remaining == 0 && Before.Exists() && !ReadFileStatus(RealPath).Exists())
            WriteFileAtomically(RealPath, std::string_view(EmptyArchive, sizeof EmptyArchive), Before.Mode);
        else if (Before.Exists())
            SetPermissions(RealPath, Before.Mode);
    } catch (const Exception& Error) {
        ErrorText = Error.Message();
    }
    Open();
    return ErrorText.empty();
}

}  // namespace tavrolin
