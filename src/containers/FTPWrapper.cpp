#include "containers/FTPWrapper.h"

#include "containers/EntryNames.h"
#include "panels/DirectoryViewUtils.h"
#include "panels/FileListModel.h"
#include "platform/ConfinedFolder.h"
#include "platform/DirectoryListing.h"
#include "platform/FileHandle.h"
#include "platform/FileSystem.h"
#include "platform/TextTable.h"

#include <QDate>

#include <algorithm>
#include <mutex>

namespace tavrolin {

namespace {

// Passwords typed in this session, by "user@host:port"; in memory only.
std::map<std::string, std::string>& SessionPasswords()
{
    static std::map<std::string, std::string> Passwords;
    return Passwords;
}

std::string SessionKey(const TFtpAddress& Address)
{
    return Address.User + "@" + Address.Host + ":" + std::to_string(Address.Port);
}

// The entry name a command takes: the text after the last ":", "/" or "\".
std::string EntryName(const std::string& Path)
{
    const size_t Separator = Path.find_last_of(":/\\");
    return Separator == std::string::npos ? Path : Path.substr(Separator + 1);
}

std::string Trimmed(std::string Text)
{
    while (!Text.empty() && Text.back() == ' ')
        Text.pop_back();
    while (!Text.empty() && Text.front() == ' ')
        Text.erase(0, 1);
    return Text;
}

TListingToday Today()
{
    const QDate Date = QDate::currentDate();
    return {Date.year(), Date.month()};
}

}  // namespace

TFtpAddress ParseFtpPrefix(const std::string& Prefix)
{
    TFtpAddress Address;
    std::string Rest = Prefix.size() >= 6 ? Prefix.substr(6) : std::string();
    std::string UserPart;
    const size_t At = Rest.rfind('@');
    if (At != std::string::npos && At >= 1) {
        UserPart = Rest.substr(0, At);
        Rest.erase(0, At + 1);
        const size_t Colon = UserPart.find(':');
        if (Colon != std::string::npos) {
            Address.User = UserPart.substr(0, Colon);
            Address.Password = UserPart.substr(Colon + 1);
            Address.HasPassword = true;
        } else {
            Address.User = UserPart;
        }
    } else {
        if (At == 0)
            Rest.erase(0, 1);
        Address.HasPassword = true;  // anonymous, empty password
    }
    std::string PortText;
    if (!Rest.empty() && Rest[0] == '[') {
        // An IPv6 address in brackets.
        const size_t Close = Rest.find(']');
        Address.Host = Rest.substr(1, Close == std::string::npos ? std::string::npos : Close - 1);
        const std::string After = Close == std::string::npos ? std::string() : Rest.substr(Close + 1);
        if (!After.empty() && After[0] == ':')
            PortText = After.substr(1);
    } else if (const size_t Colon = Rest.find(':'); Colon != std::string::npos) {
        Address.Host = Rest.substr(0, Colon);
        PortText = Rest.substr(Colon + 1);
    } else {
        Address.Host = Trimmed(Rest);
    }
    PortText = Trimmed(PortText);
    std::string Digits;
    for (const char Character : PortText) {
        if (Character == 'p' || Character == 'P')
            Address.Passive = true;
        else if (Character >= '0' && Character <= '9')
            Digits += Character;
    }
    if (!Digits.empty() && Digits.size() <= 5) {
        const int Port = std::stoi(Digits);
        if (Port > 0 && Port <= 65535)
            Address.Port = Port;
    }
    const std::string HostText = Address.Host.find(':') != std::string::npos ? "[" + Address.Host + "]" : Address.Host;
    Address.Shown = "ftp://" + (UserPart.empty() ? std::string() : Address.User + "@") + HostText;
    if (!PortText.empty())
        Address.Shown += ":" + PortText;
    return Address;
}

TFTPWrapper::TFTPWrapper(const std::string& Prefix, const TProgressCallback& Progress, const TPasswordPrompt& Prompt)
    : TArchiveWrapper(std::string())
{
    Capabilities = caExtract | caPut | caMakeDir | caRename | caDelete | caMoveOut;
    TFtpAddress Address = ParseFtpPrefix(Prefix);
    ArchivePath = Address.Shown;
    if (Address.Host.empty())
        throw Exception(ProgramMessage("SNoServerNamed", {Address.Shown}));
    if (!Address.HasPassword) {
        const auto Known = SessionPasswords().find(SessionKey(Address));
        if (Known != SessionPasswords().end())
            Address.Password = Known->second;
        else if (!Prompt || !Prompt(Address.User, Address.Host, Address.Password))
            throw EAbort();
    }
    Client.Host = Address.Host;
    Client.Port = Address.Port;
    Client.User = Address.User;
    Client.Password = Address.Password;
    Client.Passive = Address.Passive;
    Client.ReadTimeoutMs = 20000;
    Client.KeepAlive = [this] {
        if (Callback)
            Callback();
    };
    Callback = Progress;
    InOperation = true;
    try {
        ConnectSession();
    } catch (...) {
        Callback = {};
        InOperation = false;
        throw;
    }
    Callback = {};
    InOperation = false;
    if (!Address.HasPassword)
        SessionPasswords()[SessionKey(Address)] = Address.Password;
}

TFTPWrapper::~TFTPWrapper()
{
    Callback = {};
    Client.KeepAlive = {};
    Client.Disconnect(true);
}

void TFTPWrapper::ConnectSession()
{
    try {
        Client.Connect();
    } catch (const EAbort&) {
        Client.Disconnect(false);
        throw;
    }
}

std::string TFTPWrapper::NormalizePath(const std::string& Path)
{
    std::string Result = Path;
    std::replace(Result.begin(), Result.end(), '\\', '/');
    if (Result.empty())
        return "/";
    if (Result[0] != '/' && Result[0] != '~')
        Result.insert(Result.begin(), '/');
    return Result;
}

void TFTPWrapper::ChangeTo(const std::string& Path)
{
    if (Path == "~" || Path.rfind("~/", 0) == 0) {
        Client.ChangeDirectory("~");
        size_t Start = 2;
        while (Start < Path.size()) {
            size_t End = Path.find('/', Start);
            if (End == std::string::npos)
                End = Path.size();
            if (End > Start)
                Client.ChangeDirectory(Path.substr(Start, End - Start));
            Start = End + 1;
        }
        return;
    }
    Client.ChangeDirectory(Path);
}

bool TFTPWrapper::Attempt(const std::function<void()>& Step)
{
    try {
        Step();
        return true;
    } catch (const EAbort&) {
        throw;
    } catch (const Exception& Error) {
        Fail(Error);
        return false;
    }
}

void TFTPWrapper::ReturnToCurrent()
{
    if (!Client.Connected())
        return;
    Attempt([this] { ChangeTo(CurrentPath); });
}

void TFTPWrapper::Fail(const std::exception& Error)
{
    ErrorText = Error.what();
    ++FailureCount;
}

const std::vector<std::string>& TFTPWrapper::ServerGreeting()
{
    if (Greeting.empty()) {
        Greeting = Client.Greeting();
        Greeting.emplace_back();
        std::string System = "Unknown";
        try {
            System = Client.SystemDescription();
        } catch (const Exception&) {
        }
        Greeting.push_back(System);
    }
    return Greeting;
}

std::vector<std::string> TFTPWrapper::RawCommand(const std::string& Line)
{
    BeginOperation({});
    struct TEnd {
        TFTPWrapper& Wrapper;
        ~TEnd() { Wrapper.EndOperation(); }
    } End{*this};
    return Client.SendCommand(Line).Lines;
}

void TFTPWrapper::BeginOperation(const TProgressCallback& Progress)
{
    TArchiveWrapper::BeginOperation(Progress);
    Callback = Progress;
    bool Reconnected = false;
    if (Client.Connected()) {
        try {
            Client.Noop();
        } catch (const EAbort&) {
            throw;
        } catch (const Exception&) {
            // The server dropped the connection (an idle time-out): make it again, silently.
            Client.Disconnect(false);
            ConnectSession();
            Reconnected = true;
        }
    } else {
        ConnectSession();
        Reconnected = true;
    }
    if (Reconnected)
        ChangeTo(CurrentPath);
    FailureCount = 0;
    InOperation = true;
}

int TFTPWrapper::ExecuteOperation(const TProgressCallback&)
{
    Callback = {};
    InOperation = false;
    if (FailureCount > 0 && Client.Connected()) {
        try {
            Client.Noop();
        } catch (const Exception& Error) {
            ErrorText = Error.Message();
            Client.Disconnect(false);
        }
    }
    return FailureCount;
}

void TFTPWrapper::EndOperation()
{
    Callback = {};
    InOperation = false;
}

std::vector<TFtpListItem> TFTPWrapper::ListHere()
{
    return ParseFtpListing(Client.List("-la"), Today());
}

void TFTPWrapper::ListDirectory(const std::string& PathInside, TFileListModel& List)
{
    BeginOperation({});
    struct TEnd {
        TFTPWrapper& Wrapper;
        ~TEnd() { Wrapper.EndOperation(); }
    } End{*this};
    const std::string Path = NormalizePath(PathInside);
    ChangeTo(Path);
    CurrentPath = Path;
    const std::string Text = Client.List(List.IncludeHiddenFiles ? "-la" : "");
    Listing.clear();
    List.BeginUpdate();
    struct TEndUpdate {
        TFileListModel& List;
        ~TEndUpdate() { List.EndUpdate(); }
    } EndUpdate{List};
    for (const TFtpListItem& Item : ParseFtpListing(Text, Today())) {
        if (Item.Kind != TFtpItemKind::File && Item.Kind != TFtpItemKind::Directory)
            continue;
        // A name that would not survive as a local name, or as a command argument, is left out.
        if (Item.Name == "." || Item.Name == ".." || CleanEntryName(Item.Name) != Item.Name)
            continue;
        TFindRecord Record;
        Record.Name = Item.Name;
        Record.Modified = Item.Modified;
        Record.DosTime = DosFromModified(Item.Modified);
        if (Item.Kind == TFtpItemKind::Directory) {
            Record.Attributes = faDirectory;
        } else {
            Record.Size = Item.Size;
        }
        if (Item.Name[0] == '.')
            Record.Attributes |= faHidden;
        Listing[Item.Name] = {Record.Attributes, Record.Size};
        if (List.IncludeHiddenFiles || (Record.Attributes & faHidden) == 0)
            List.AddEntry(Record, false);
    }
}

void TFTPWrapper::MakeDirectory(const std::string& PathInside)
{
    BeginOperation({});
    struct TEnd {
        TFTPWrapper& Wrapper;
        ~TEnd() { Wrapper.EndOperation(); }
    } End{*this};
    Client.MakeDirectory(NormalizePath(PathInside));
}

bool TFTPWrapper::RenameEntry(const std::string& OldPath, const std::string& NewPath)
{
    try {
        BeginOperation({});
        struct TEnd {
            TFTPWrapper& Wrapper;
            ~TEnd() { Wrapper.EndOperation(); }
        } End{*this};
        const std::string From = EntryName(OldPath), To = EntryName(NewPath);
        Client.Rename(From, To);
        const auto Found = Listing.find(From);
        if (Found != Listing.end()) {
            const TListed Entry = Found->second;
            Listing.erase(Found);
            Listing[To] = Entry;
        }
        return true;
    } catch (const EAbort&) {
        throw;
    } catch (const Exception& Error) {
        ErrorText = Error.Message();
        return false;
    }
}

int TFTPWrapper::KindOf(const std::string& Name) const
{
    const auto Found = Listing.find(Name);
    if (Found == Listing.end())
        return 3;
    return (Found->second.Attributes & faDirectory) != 0 ? ckDirectory : ckFile;
}

bool TFTPWrapper::DeleteTree(const std::string& Name)
{
    try {
        Client.RemoveDirectory(Name);
        return true;
    } catch (const EFtpError&) {
    }
    try {
        Client.ChangeDirectory(Name);
        bool Done = true;
        std::vector<std::string> Folders;
        for (const TFtpListItem& Item : ListHere()) {
            if (Item.Name == "." || Item.Name == "..")
                continue;
            if (Item.Kind == TFtpItemKind::Directory) {
                Folders.push_back(Item.Name);
                continue;
            }
            try {
                Client.Delete(Item.Name);
            } catch (const EFtpError& Error) {
                Fail(Error);
                Done = false;
            }
        }
        for (const std::string& Folder : Folders)
            Done = DeleteTree(Folder) && Done;
        Client.ChangeToParent();
        if (Done)
            Client.RemoveDirectory(Name);
        return Done;
    } catch (const EAbort&) {
        throw;
    } catch (const Exception& Error) {
        Fail(Error);
        return false;
    }
}

bool TFTPWrapper::DeleteEntry(const std::string& PathInside, int Kind)
{
    const std::string Name = EntryName(PathInside);
    if (Kind == ckLookUp)
        Kind = KindOf(Name);
    try {
        if (Kind == ckFile) {
            Client.Delete(Name);
            Listing.erase(Name);
            return true;
        }
        if (Kind != ckDirectory)
            return false;
        const bool Done = DeleteTree(Name);
        ReturnToCurrent();
        if (Done)
            Listing.erase(Name);
        return Done;
    } catch (const EAbort&) {
        Client.Disconnect(false);
        throw;
    } catch (const Exception& Error) {
        Fail(Error);
        return false;
    }
}

bool TFTPWrapper::DownloadFile(const std::string& Name, TConfinedFolder& Folder, const std::string& Relative)
{
    try {
        TConfinedFile Out(Folder, Relative);
        Client.Retrieve(Name, [&Out](const char* Bytes, std::size_t Count) { Out.Write(Bytes, Count); });
        Out.Commit();
        return true;
    } catch (const EAbort&) {
        Client.Disconnect(false);
        throw;
    } catch (const Exception& Error) {
        Fail(Error);
        return false;
    }
}

bool TFTPWrapper::DownloadTree(const std::string& Name, TConfinedFolder& Folder, const std::string& Relative,
                               const TConfirmEntryEvent& Confirm)
{
    try {
        Folder.MakeFolders(Relative);
        Client.ChangeDirectory(Name);
    } catch (const EAbort&) {
        throw;
    } catch (const Exception& Error) {
        Fail(Error);
        return false;
    }
    bool Done = true;
    std::vector<std::pair<std::string, std::string>> Folders;
    std::vector<TFtpListItem> Items;
    Done = Attempt([&] { Items = ListHere(); }) && Done;
    for (const TFtpListItem& Item : Items) {
        const std::string Local = CleanEntryName(Item.Name);
        if (Item.Name == "." || Item.Name == ".." || Local.empty())
            continue;
        if (Item.Kind == TFtpItemKind::Directory) {
            Folders.emplace_back(Item.Name, Relative + "/" + Local);
            continue;
        }
        if (Item.Kind != TFtpItemKind::File)
            continue;
        std::string Target = Folder.Root() + "/" + Relative + "/" + Local;
        if (Confirm && !Confirm(Target, true, Item.Size)) {
            Done = false;
            continue;
        }
        const std::string Chosen = CleanEntryName(ExtractFileName(Target));
        Done = !Chosen.empty() && DownloadFile(Item.Name, Folder, Relative + "/" + Chosen) && Done;
    }
    for (const auto& [Remote, Local] : Folders)
        Done = DownloadTree(Remote, Folder, Local, Confirm) && Done;
    Done = Attempt([&] { Client.ChangeToParent(); }) && Done;
    return Done;
}

bool TFTPWrapper::ExtractEntry(const std::string& PathInside, const std::string& LocalDestination,
                               const TConfirmEntryEvent& Confirm, int Kind)
{
    const std::string Name = EntryName(PathInside);
    if (Kind == ckLookUp)
        Kind = KindOf(Name);
    if (!Listing.count(Name) || (Kind != ckFile && Kind != ckDirectory))
        return false;
    const std::string Destination = RemoveTrailingDelimiter(LocalDestination);
    try {
        if (Kind == ckFile) {
            std::string Target = Destination;
            if (Confirm && !Confirm(Target, true, Listing[Name].Size))
                return false;
            TConfinedFolder Folder(ExtractFileDir(Target));
            return DownloadFile(Name, Folder, ExtractFileName(Target));
        }
        // The folder that holds the destination is the confined root; a file skipped
        // inside the tree makes the result false, so a move never deletes the tree.
        TConfinedFolder Folder(ExtractFileDir(Destination));
        const bool Done = DownloadTree(Name, Folder, ExtractFileName(Destination), Confirm);
        ReturnToCurrent();
        return Done;
    } catch (const EAbort&) {
        Client.Disconnect(false);
        throw;
    } catch (const Exception& Error) {
        Fail(Error);
        return false;
    }
}

bool TFTPWrapper::UploadFile(const std::string& Local, const std::string& Name)
{
    try {
        int Error = 0;
        const int Handle = platform::FileOpen(Local, true, false, false, Error);
        if (Handle < 0)
            RaiseSystemError(Error);
        struct TClose {
            int Handle;
            ~TClose()
            {
                int Ignored = 0;
                platform::FileClose(Handle, Ignored);
            }
        } Close{Handle};
        Client.Store(Name, [Handle](char* Buffer, std::size_t Size) {
            int ReadError = 0;
            const std::int64_t Got = platform::FileRead(Handle, Buffer, Size, ReadError);
            if (Got < 0)
                RaiseSystemError(ReadError);
            return std::size_t(Got);
        });
        StoredFiles.push_back(Local);
        return true;
    } catch (const EAbort&) {
        Client.Disconnect(false);
        throw;
    } catch (const Exception& Error) {
        Fail(Error);
        return false;
    }
}

bool TFTPWrapper::UploadTree(const std::string& Local, const std::string& Name, const std::string& Shown,
                             const TConfirmEntryEvent& Confirm)
{
    try {
        Client.MakeDirectory(Name);
    } catch (const EFtpError&) {
        // It may exist already: the upload merges into it.
    }
    if (!Attempt([&] { Client.ChangeDirectory(Name); }))
        return false;
    std::vector<std::string> Existing;
    try {
        Existing = Client.NameList();
    } catch (const EAbort&) {
        throw;
    } catch (const Exception&) {
    }
    bool Done = true;
    std::vector<std::string> Folders;
    for (const TFolderEntry& Item : ReadFolderEntries(Local)) {
        if (Item.Type == TFileType::ftDirectory) {
            Folders.push_back(Item.Name);
            continue;
        }
        if (Item.Type != TFileType::ftRegular)
            continue;
        const std::string Path = Local + "/" + Item.Name;
        std::string Asked = Shown + "/" + Item.Name;
        const bool Exists = std::find(Existing.begin(), Existing.end(), Item.Name) != Existing.end();
        if (Confirm && !Confirm(Asked, Exists, std::int64_t(ReadFileStatus(Path).Size))) {
            Done = false;
            continue;
        }
        Done = UploadFile(Path, Item.Name) && Done;
    }
    for (const std::string& Folder : Folders)
        Done = UploadTree(Local + "/" + Folder, Folder, Shown + "/" + Folder, Confirm) && Done;
    Done = Attempt([&] { Client.ChangeToParent(); }) && Done;
    return Done;
}

bool TFTPWrapper::PutEntry(const std::string& LocalSource, const std::string& DestinationInside,
                           const TConfirmEntryEvent& Confirm, int Kind)
{
    const std::string Name = EntryName(RemoveTrailingDelimiter(DestinationInside));
    const std::string Local = RemoveTrailingDelimiter(LocalSource);
    if (Kind == ckLookUp)
        Kind = IsDirectoryPath(Local) ? ckDirectory : ckFile;
    try {
        if (Kind == ckFile) {
            std::string Asked = DestinationInside;
            if (Confirm && !Confirm(Asked, Listing.count(Name) > 0, -1))
                return false;
            const bool Done = UploadFile(Local, Name);
            if (Done)
                Listing[Name] = {0, std::int64_t(ReadFileStatus(Local).Size)};
            return Done;
        }
        if (Kind != ckDirectory)
            return false;
        const bool Done = UploadTree(Local, Name, RemoveTrailingDelimiter(DestinationInside), Confirm);
        ReturnToCurrent();
        Listing[Name] = {faDirectory, 0};
        return Done;
    } catch (const EAbort&) {
        Client.Disconnect(false);
        throw;
    } catch (const Exception& Error) {
        Fail(Error);
        return false;
    }
}

}  // namespace tavrolin
