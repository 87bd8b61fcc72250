#include "containers/ZIPArchiveWrapper.h"

#include "containers/EntryNames.h"
#include "containers/KeyOrder.h"
#include "containers/ZipDirectory.h"
#include "panels/DirectoryViewUtils.h"
#include "panels/FileListModel.h"
#include "platform/AtomicFile.h"
#include "platform/ConfinedFolder.h"
#include "platform/FileSystem.h"
#include "platform/RandomAccessFile.h"
#include "platform/TextTable.h"
#include "platform/TimeZone.h"

#include <zip.h>

#include <algorithm>
#include <memory>
#include <unordered_map>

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

constexpr std::int64_t NoTime = INT64_MIN;

// Unchanged since it was listed: the same file, size and modification time.
bool SameContents(const TFileStatus& Before, const TFileStatus& After)
{
    return Before.Type == After.Type && Before.Device == After.Device && Before.Inode == After.Inode &&
           Before.Size == After.Size && Before.ModifiedNs == After.ModifiedNs;
}

// The library's time of a member: its DOS date and time taken as local time. Kept per
// value, since mktime is slow and the members of an archive share few distinct times.
class TDosTimeCache {
public:
    std::int64_t UnixSeconds(std::uint16_t Time, std::uint16_t Date)
    {
        const std::uint32_t Key = std::uint32_t(Date) << 16 | Time;
        if (Key == LastKey && !Values.empty())
            return LastSeconds;
        auto [Found, Added] = Values.try_emplace(Key, 0);
        if (Added)
            Found->second = UnixSecondsFromLocal(1980 + (Date >> 9 & 127), Date >> 5 & 15, Date & 31, Time >> 11 & 31,
                                                 Time >> 5 & 63, (Time & 31) * 2);
        LastKey = Key;
        LastSeconds = Found->second;
        return LastSeconds;
    }

private:
    std::unordered_map<std::uint32_t, std::int64_t> Values;
    std::uint32_t LastKey = 0;
    std::int64_t LastSeconds = 0;
};

// Members keep whole seconds at two-second steps.
std::int64_t ZipSeconds(std::int64_t Seconds)
{
    return Seconds - (Seconds & 1);
}

}  // namespace

TZIPArchiveWrapper::TZIPArchiveWrapper(const std::string& ArchivePath, const TProgressCallback& Progress,
                                       TZipListing Listing)
    : TArchiveWrapper(ArchivePath), Listing(Listing)
{
    Capabilities = caExtract | caPut | caDelete;
    RealPath = CanonicalPath(ArchivePath);
    if (RealPath.empty())
        RealPath = ArchivePath;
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

bool TZIPArchiveWrapper::OpenLibrary(const TProgressCallback& Progress)
{
    if (Archive)
        return true;
    Open();
    const std::optional<TFileStatus> Listed = std::move(ListedFile);
    ListedFile.reset();
    if (!Listed || SameContents(*Listed, ReadFileStatus(RealPath)))
        return true;
    // Member indices of the old listing would name other members now.
    ReadContents(Progress);
    ErrorText = ProgramMessage("SArchiveChanged", {ArchivePath});
    return false;
}

void TZIPArchiveWrapper::ReadContents(const TProgressCallback& Progress)
{
    Entries.clear();
    Links.clear();
    if (Progress)
        Progress();
    TItems Items;
    if (!ReadOwnDirectory(Items, Progress)) {
        Items.clear();
        Links.clear();
        if (!Archive)
            Open();
        ReadLibraryDirectory(Items, Progress);
    }
    // Sorted once through indices; a later member of the same name wins.
    std::vector<std::string_view> Keys;
    Keys.reserve(Items.size());
    for (const auto& Item : Items)
        Keys.emplace_back(Item.first);
    const std::vector<std::uint32_t> Order = ByteWiseOrder(Keys);
    if (Progress)
        Progress();
    for (const std::uint32_t Index : Order)
        Entries.insert_or_assign(Entries.end(), std::move(Items[Index].first), std::move(Items[Index].second));
    AddMissingFolders();
    if (Progress)
        Progress();
}

bool TZIPArchiveWrapper::ReadOwnDirectory(TItems& Items, const TProgressCallback& Progress)
{
    ListedFile.reset();
    if (Listing != TZipListing::OwnReader || Archive)
        return false;
    TZipDirectory Directory;
    TFileStatus Before;
    {
        TRandomAccessFile File(RealPath);
        Before = File.Status();
        if (!File.IsOpen() ||
            !Directory.Read(Before.Size, [&File](std::uint64_t Offset, void* Buffer, std::size_t Count) {
                return File.ReadAt(Offset, Buffer, Count);
            }))
            return false;
    }
    // The path must still name the file that was read, unchanged; otherwise the library
    // reads it (and later opens the same one).
    try {
        if (!SameContents(Before, ReadFileStatus(RealPath)))
            return false;
    } catch (const Exception&) {
        return false;
    }
    if (Progress)
        Progress();
    const std::vector<TZipMember>& Members = Directory.Members();
    Items.reserve(Members.size());
    TDosTimeCache Times;
    for (std::uint64_t Index = 0; Index < Members.size(); ++Index) {
        if (Progress && (Index & 4095) == 4095)
            Progress();
        const TZipMember& Member = Members[Index];
        AddItem(Items, Index, Member.Name, Member.Size, Member.System, Member.External,
                Times.UnixSeconds(Member.DosTime, Member.DosDate));
    }
    ListedFile = Before;
    return true;
}

void TZIPArchiveWrapper::ReadLibraryDirectory(TItems& Items, const TProgressCallback& Progress)
{
    const zip_int64_t Count = zip_get_num_entries(Archive, 0);
    Items.reserve(size_t(std::max<zip_int64_t>(Count, 0)));
    for (zip_int64_t Index = 0; Index < Count; ++Index) {
        if (Progress && (Index & 4095) == 4095)
            Progress();
        zip_stat_t Status;
        zip_stat_init(&Status);
        if (zip_stat_index(Archive, zip_uint64_t(Index), 0, &Status) != 0 || !Status.name)
            continue;
        zip_uint8_t System = 0;
        zip_uint32_t External = 0;
        zip_file_get_external_attributes(Archive, zip_uint64_t(Index), 0, &System, &External);
        AddItem(Items, zip_uint64_t(Index), Status.name, Status.size, System, External,
                (Status.valid & ZIP_STAT_MTIME) ? std::int64_t(Status.mtime) : NoTime);
    }
}

void TZIPArchiveWrapper::AddItem(TItems& Items, std::uint64_t Index, std::string_view Stored, std::uint64_t Size,
                                 std::uint8_t System, std::uint32_t External, std::int64_t Modified)
{
    std::string Key = CleanEntryPath(Stored);
    if (Key.empty())
        return;
    const std::uint32_t UnixMode = System == ZIP_OPSYS_UNIX ? External >> 16 : 0;
    const bool IsFolder = Stored.back() == '/' || Stored.back() == '\\' || (UnixMode & UnixTypeMask) == UnixFolder;
    TFindRecord Record;
    Record.Attributes = External & (faReadOnly | faHidden | faSystem | faArchive);
    if (IsFolder) {
        Key += '/';
        Record.Attributes |= faDirectory;
    } else {
        Record.Size = std::int64_t(Size);
        if ((UnixMode & UnixTypeMask) != 0 && (UnixMode & UnixTypeMask) != UnixFile)
            Links.insert(Index);
    }
    Record.Name = LastPathPart(Key);
    if (Record.Name[0] == '.')
        Record.Attributes |= faHidden;
    if (Modified != NoTime) {
        if (Modified != LastTime.Unix) {
            LastTime.Modified = ModifiedFromUnix(Modified, 0);
            LastTime.DosTime = DosFromModified(LastTime.Modified);
            LastTime.Unix = Modified;
        }
        Record.Modified = LastTime.Modified;
        Record.DosTime = LastTime.DosTime;
    }
    Record.SpecialFolder = std::uint32_t(Index + 1);
    Items.emplace_back(std::move(Key), std::move(Record));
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
    if (!OpenLibrary(Progress)) {
        const int Count = int(std::count_if(Extractions.begin(), Extractions.end(),
                                            [](const TExtraction& Item) { return Item.Member != NoMember; }));
        Extractions.clear();
        return Count;
    }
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
            TConfinedFile Out(*Folder, Item.Relative, Mode,
                              (Status.valid & ZIP_STAT_SIZE) ? Status.size : TConfinedFile::UnknownSize);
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
    if (!OpenLibrary(Progress)) {
        const int Count = int(Additions.size());
        Additions.clear();
        return Count;
    }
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
    if (!Commit()) {
        ReadContents(Progress);
        return int(Stored.size()) + Failures;
    }
    StoredFiles.insert(StoredFiles.end(), Stored.begin(), Stored.end());
    ReadContents(Progress);
    return Failures;
}

int TZIPArchiveWrapper::RunDeletions(const TProgressCallback& Progress)
{
    const int Count = int(Deletions.size());
    if (!OpenLibrary(Progress)) {
        Deletions.clear();
        return Count;
    }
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
    // Either way the handle is gone; the next listing reads the file again.
    if (zip_close(Archive) != 0) {
        ErrorText = ArchivePath + ": " + zip_strerror(Archive);
        zip_discard(Archive);
        Archive = nullptr;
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
    return ErrorText.empty();
}

}  // namespace tavrolin
