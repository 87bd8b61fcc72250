#include "platform/Registry.h"

#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"
#include "platform/TextTable.h"

#include <QString>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrolin {

// Hive file form, REGEDIT4-like:
//
//   REGEDIT4
//
//   [HKEY_CURRENT_USER\Software\Orvask\Tavrolin]
//   "Directory1"="/home/ann/Pictures"          REG_SZ; \\ and \" are the only escapes
//   "Line"=hex(1):61,0a,62,00                   REG_SZ holding control characters
//   "Path"=hex(2):24,48,4f,4d,45,00             REG_EXPAND_SZ, UTF-8 and a final 00
//   "Sort1"=dword:00000001                      REG_DWORD
//   "Widths1"=hex:40,00,20,00                   REG_BINARY
//   @="..."                                     the default value
//
// A line ending in "\" continues on the next line (long hex lists). Every key is written
// as a section, so empty keys survive; the parents of a section exist implicitly.

namespace {

constexpr const char* MachineClassesPrefix = "SOFTWARE\\Classes";

struct TKeyData {
    std::string Path;  // as created, names joined by "\"
    std::vector<std::pair<std::string, TRegistryValue>> Values;
};

// One hive in memory: keys by their case-folded path; the root key is "".
struct THive {
    std::map<std::string, TKeyData> Keys;
    std::string Damage;  // number of the first line that could not be read; empty when sound
};

std::string Fold(const std::string& Text)
{
    return QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size())).toCaseFolded().toUtf8().toStdString();
}

std::string NormalisePath(const std::string& Path)
{
    std::string Result;
    std::size_t Start = 0;
    while (Start <= Path.size()) {
        std::size_t End = Path.find('\\', Start);
        if (End == std::string::npos)
            End = Path.size();
        if (End > Start) {
            if (!Result.empty())
                Result += '\\';
            Result.append(Path, Start, End - Start);
        }
        Start = End + 1;
    }
    return Result;
}

std::string JoinPath(const std::string& Parent, const std::string& Name)
{
    return Parent.empty() ? Name : Name.empty() ? Parent : Parent + '\\' + Name;
}

std::string ParentPath(const std::string& Path)
{
    const std::size_t Slash = Path.rfind('\\');
    return Slash == std::string::npos ? std::string() : Path.substr(0, Slash);
}

bool HasControlCharacters(const std::string& Text)
{
    return std::any_of(Text.begin(), Text.end(), [](char C) { return static_cast<unsigned char>(C) < 32; });
}

// Adds the key and every missing parent; gives the key.
TKeyData& EnsureKey(THive& Hive, const std::string& Path)
{
    std::string Folded = Fold(Path);
    auto Found = Hive.Keys.find(Folded);
    if (Found != Hive.Keys.end())
        return Found->second;
    if (!Path.empty())
        EnsureKey(Hive, ParentPath(Path));
    return Hive.Keys.emplace(std::move(Folded), TKeyData{Path, {}}).first->second;
}

const TKeyData* FindKey(const THive& Hive, const std::string& Path)
{
    const auto Found = Hive.Keys.find(Fold(Path));
    return Found == Hive.Keys.end() ? nullptr : &Found->second;
}

TKeyData* FindKey(THive& Hive, const std::string& Path)
{
    const auto Found = Hive.Keys.find(Fold(Path));
    return Found == Hive.Keys.end() ? nullptr : &Found->second;
}

auto FindValue(std::vector<std::pair<std::string, TRegistryValue>>& Values, const std::string& Name)
{
    const std::string Folded = Fold(Name);
    return std::find_if(Values.begin(), Values.end(), [&](const auto& Entry) { return Fold(Entry.first) == Folded; });
}

// ---- Reading the file ----------------------------------------------------------------

std::string Trimmed(const std::string& Text)
{
    const std::size_t First = Text.find_first_not_of(" \t");
    if (First == std::string::npos)
        return std::string();
    return Text.substr(First, Text.find_last_not_of(" \t") - First + 1);
}

// A quoted text starting at Position (on the opening quote); Position ends behind the
// closing quote.
bool ParseQuoted(const std::string& Line, std::size_t& Position, std::string& Text)
{
    if (Position >= Line.size() || Line[Position] != '"')
        return false;
    Text.clear();
    for (++Position; Position < Line.size(); ++Position) {
        char Character = Line[Position];
        if (Character == '"') {
            ++Position;
            return true;
        }
        if (Character == '\\' && Position + 1 < Line.size())
            Character = Line[++Position];
        Text += Character;
    }
    return false;
}

bool ParseHexBytes(const std::string& Text, std::vector<std::uint8_t>& Bytes)
{
    Bytes.clear();
    std::size_t Position = 0;
    const std::string Digits = "0123456789abcdef";
    while (Position < Text.size()) {
        while (Position < Text.size() && (Text[Position] == ' ' || Text[Position] == '\t'))
            ++Position;
        if (Position >= Text.size())
            break;
        unsigned Byte = 0;
        int DigitCount = 0;
        while (Position < Text.size() && DigitCount < 3) {
            const std::size_t Digit = Digits.find(static_cast<char>(std::tolower(static_cast<unsigned char>(Text[Position]))));
            if (Digit == std::string::npos)
                break;
            Byte = Byte * 16 + static_cast<unsigned>(Digit);
            ++DigitCount;
            ++Position;
        }
        if (DigitCount == 0 || DigitCount > 2)
            return false;
        Bytes.push_back(static_cast<std::uint8_t>(Byte));
        while (Position < Text.size() && (Text[Position] == ' ' || Text[Position] == '\t'))
            ++Position;
        if (Position < Text.size() && Text[Position++] != ',')
            return false;
    }
    return true;
}

std::string BytesToText(std::vector<std::uint8_t> Bytes)
{
    if (!Bytes.empty() && Bytes.back() == 0)
        Bytes.pop_back();
    return std::string(Bytes.begin(), Bytes.end());
}

bool ParseValue(const std::string& Text, TRegistryValue& Value)
{
    std::size_t Position = 0;
    if (!Text.empty() && Text[0] == '"') {
        std::string String;
        if (!ParseQuoted(Text, Position, String) || !Trimmed(Text.substr(Position)).empty())
            return false;
        Value = TRegistryValue::String(std::move(String));
        return true;
    }
    const std::size_t Colon = Text.find(':');
    if (Colon == std::string::npos)
        return false;
    const std::string Kind = Fold(Trimmed(Text.substr(0, Colon)));
    const std::string Data = Text.substr(Colon + 1);
    if (Kind == "dword") {
        const std::string Digits = Trimmed(Data);
        std::uint32_t Integer = 0;
        const char* End = Digits.data() + Digits.size();
        const auto Parsed = std::from_chars(Digits.data(), End, Integer, 16);
        if (Digits.empty() || Digits.size() > 8 || Parsed.ec != std::errc() || Parsed.ptr != End)
            return false;
        Value = TRegistryValue::Integer32(Integer);
        return true;
    }
    std::vector<std::uint8_t> Bytes;
    if (!ParseHexBytes(Data, Bytes))
        return false;
    if (Kind == "hex")
        Value = TRegistryValue::Binary(std::move(Bytes));
    else if (Kind == "hex(1)")
        Value = TRegistryValue::String(BytesToText(std::move(Bytes)));
    else if (Kind == "hex(2)")
        Value = TRegistryValue::ExpandString(BytesToText(std::move(Bytes)));
    else
        return false;
    return true;
}

struct TJoinedLine {
    std::size_t Number;  // of the line in the file where it starts, from 1
    std::string Text;
};

std::vector<TJoinedLine> JoinedLines(const std::string& Contents)
{
    std::vector<TJoinedLine> Lines;
    bool Continues = false;
    std::size_t Start = 0;
    std::size_t Number = 0;
    while (Start < Contents.size()) {
        std::size_t End = Contents.find('\n', Start);
        if (End == std::string::npos)
            End = Contents.size();
        std::string Line = Contents.substr(Start, End - Start);
        if (!Line.empty() && Line.back() == '\r')
            Line.pop_back();
        Start = End + 1;
        ++Number;
        if (Continues)
            Lines.back().Text += Trimmed(Line);
        else
            Lines.push_back({Number, Line});
        std::string& Current = Lines.back().Text;
        Current = Trimmed(Current);
        Continues = !Current.empty() && Current.back() == '\\';
        if (Continues)
            Current.pop_back();
    }
    return Lines;
}

THive ParseHive(const std::string& Contents, const std::string& RootName)
{
    THive Hive;
    EnsureKey(Hive, std::string());
    const std::vector<TJoinedLine> Lines = JoinedLines(Contents);
    TKeyData* Key = nullptr;
    bool HeaderSeen = false;
    for (std::size_t Index = 0; Index < Lines.size() && Hive.Damage.empty(); ++Index) {
        const std::string& Line = Lines[Index].Text;
        const std::string Where = std::to_string(Lines[Index].Number);
        if (Line.empty() || Line[0] == ';')
            continue;
        if (!HeaderSeen) {
            if (Line != "REGEDIT4")
                Hive.Damage = Where;
            HeaderSeen = true;
            continue;
        }
        if (Line[0] == '[') {
            const std::size_t Close = Line.rfind(']');
            const std::string Path = Close == std::string::npos ? std::string() : Line.substr(1, Close - 1);
            const std::string FoldedRoot = Fold(RootName);
            const std::string FoldedPath = Fold(Path);
            if (FoldedPath == FoldedRoot)
                Key = &EnsureKey(Hive, std::string());
            else if (FoldedPath.compare(0, FoldedRoot.size() + 1, FoldedRoot + '\\') == 0)
                Key = &EnsureKey(Hive, NormalisePath(Path.substr(RootName.size() + 1)));
            else
                Hive.Damage = Where;
            continue;
        }
        std::string Name;
        std::size_t Position = 0;
        if (Line[0] == '@')
            Position = 1;
        else if (!ParseQuoted(Line, Position, Name))
            Hive.Damage = Where;
        while (Position < Line.size() && (Line[Position] == ' ' || Line[Position] == '\t'))
            ++Position;
        TRegistryValue Value;
        if (!Hive.Damage.empty() || Key == nullptr || Position >= Line.size() || Line[Position] != '='
            || !ParseValue(Trimmed(Line.substr(Position + 1)), Value)) {
            Hive.Damage = Where;
            continue;
        }
        const auto Existing = FindValue(Key->Values, Name);
        if (Existing != Key->Values.end())
            Existing->second = std::move(Value);
        else
            Key->Values.emplace_back(std::move(Name), std::move(Value));
    }
    return Hive;
}

// ---- Writing the file ----------------------------------------------------------------

std::string Quoted(const std::string& Text)
{
    std::string Result = "\"";
    for (const char Character : Text) {
        if (Character == '"' || Character == '\\')
            Result += '\\';
        Result += Character;
    }
    return Result + '"';
}

void AppendHex(std::string& Line, std::string& Out, const std::vector<std::uint8_t>& Bytes)
{
    static const char Digits[] = "0123456789abcdef";
    for (std::size_t Index = 0; Index < Bytes.size(); ++Index) {
        Line += Digits[Bytes[Index] >> 4];
        Line += Digits[Bytes[Index] & 15];
        if (Index + 1 < Bytes.size()) {
            Line += ',';
            if (Line.size() > 76) {
                Out += Line + "\\\n";
                Line = "  ";
            }
        }
    }
}

std::string FormatValue(const std::string& Name, const TRegistryValue& Value)
{
    std::string Line = Name.empty() ? std::string("@=") : Quoted(Name) + '=';
    std::string Out;
    const auto TextBytes = [](const std::string& Text) {
        std::vector<std::uint8_t> Bytes(Text.begin(), Text.end());
        Bytes.push_back(0);
        return Bytes;
    };
    switch (Value.Type) {
    case TRegistryDataType::rdString:
        if (!HasControlCharacters(Value.Text)) {
            Line += Quoted(Value.Text);
        } else {
            Line += "hex(1):";
            AppendHex(Line, Out, TextBytes(Value.Text));
        }
        break;
    case TRegistryDataType::rdExpandString:
        Line += "hex(2):";
        AppendHex(Line, Out, TextBytes(Value.Text));
        break;
    case TRegistryDataType::rdInteger: {
        char Digits[16];
        std::snprintf(Digits, sizeof Digits, "dword:%08x", static_cast<unsigned>(Value.Integer));
        Line += Digits;
        break;
    }
    case TRegistryDataType::rdBinary:
        Line += "hex:";
        AppendHex(Line, Out, Value.Data);
        break;
    }
    return Out + Line + '\n';
}

std::string FormatHive(const THive& Hive, const std::string& RootName)
{
    std::string Out = "REGEDIT4\n";
    for (const auto& [Folded, Key] : Hive.Keys) {
        if (Key.Path.empty() && Key.Values.empty())
            continue;
        Out += "\n[" + JoinPath(RootName, Key.Path) + "]\n";
        for (const auto& [Name, Value] : Key.Values)
            Out += FormatValue(Name, Value);
    }
    return Out;
}

// ---- Hive files ----------------------------------------------------------------------

struct THiveLocation {
    std::string Folder;    // ends in "/"
    std::string File;
    std::string RootName;  // section prefix in the file
    unsigned FolderMode;
    unsigned FileMode;
};

std::string WithSlash(std::string Folder)
{
    if (!Folder.empty() && Folder.back() != '/')
        Folder += '/';
    return Folder;
}

std::string EnvironmentFolder(const char* Name)
{
    const char* Value = std::getenv(Name);
    return Value != nullptr && *Value != '\0' ? WithSlash(Value) : std::string();
}

std::string UserConfigFolder()
{
    std::string Folder = EnvironmentFolder("XDG_CONFIG_HOME");
    if (!Folder.empty() && Folder[0] == '/')
        return Folder;
    std::string Home = EnvironmentFolder("HOME");
    if (Home.empty()) {
        if (const passwd* Entry = ::getpwuid(::getuid()); Entry != nullptr && Entry->pw_dir != nullptr)
            Home = WithSlash(Entry->pw_dir);
    }
    return Home + ".config/";
}

THiveLocation HiveLocation(TRegistryRoot Root)
{
    THiveLocation Location;
    if (Root == TRegistryRoot::rrCurrentUser) {
        Location.Folder = EnvironmentFolder("ORVASK_REGISTRY_USER_DIR");
        if (Location.Folder.empty())
            Location.Folder = UserConfigFolder() + "Orvask/registry/";
        Location.RootName = "HKEY_CURRENT_USER";
        Location.FolderMode = 0700;
        Location.FileMode = 0600;
    } else {
        Location.Folder = EnvironmentFolder("ORVASK_REGISTRY_MACHINE_DIR");
        if (Location.Folder.empty())
            Location.Folder = "/var/lib/Orvask/registry/";
        Location.RootName = "HKEY_LOCAL_MACHINE";
        Location.FolderMode = 0755;
        Location.FileMode = 0644;
    }
    Location.File = Location.Folder + Location.RootName + ".reg";
    return Location;
}

// The hive that holds Root's keys, and the path of Root's key Path inside it.
std::string HivePath(TRegistryRoot Root, const std::string& Path)
{
    const std::string Normal = NormalisePath(Path);
    return Root == TRegistryRoot::rrClassesRoot ? JoinPath(MachineClassesPrefix, Normal) : Normal;
}

struct TCachedHive {
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    std::int64_t ModifiedNs = 0;
    std::int64_t ChangedNs = 0;
    std::int64_t Size = -1;
    std::shared_ptr<const THive> Hive;
};

std::mutex CacheLock;
std::map<std::string, TCachedHive> HiveCache;  // guarded by CacheLock

std::shared_ptr<const THive> LoadHiveFile(const THiveLocation& Location)
{
    std::string Contents;
    if (!ReadWholeFile(Location.File, Contents))
        Contents.clear();
    return std::make_shared<const THive>(ParseHive(Contents, Location.RootName));
}

// The hive as the file holds it now; an unreadable file reads as an empty hive. Parsed
// again only when the file has been replaced or changed since the last read.
std::shared_ptr<const THive> ReadHive(TRegistryRoot Root)
{
    const THiveLocation Location = HiveLocation(Root);
    struct stat Status {};
    const bool Exists = ::stat(Location.File.c_str(), &Status) == 0;
    TCachedHive Stamp;
    if (Exists) {
        Stamp.Device = Status.st_dev;
        Stamp.Inode = Status.st_ino;
        Stamp.ModifiedNs = Status.st_mtim.tv_sec * 1000000000LL + Status.st_mtim.tv_nsec;
        Stamp.ChangedNs = Status.st_ctim.tv_sec * 1000000000LL + Status.st_ctim.tv_nsec;
        Stamp.Size = Status.st_size;
    }
    std::lock_guard Guard(CacheLock);
    TCachedHive& Cached = HiveCache[Location.File];
    if (Cached.Hive && Cached.Device == Stamp.Device && Cached.Inode == Stamp.Inode
        && Cached.ModifiedNs == Stamp.ModifiedNs && Cached.ChangedNs == Stamp.ChangedNs && Cached.Size == Stamp.Size)
        return Cached.Hive;
    try {
        Stamp.Hive = Exists ? LoadHiveFile(Location) : std::make_shared<const THive>(ParseHive("", Location.RootName));
    } catch (const Exception&) {
        return std::make_shared<const THive>(ParseHive("", Location.RootName));
    }
    Cached = Stamp;
    return Cached.Hive;
}

// One change of a hive: under the hive's lock the file is read, Change applied and, when
// it reports a change, the file replaced atomically. Failures raise ERegistryError with
// the reason alone.
void ModifyHive(TRegistryRoot Root, const std::function<bool(THive&)>& Change)
{
    const THiveLocation Location = HiveLocation(Root);
    try {
        CreateFolderPath(Location.Folder.substr(0, Location.Folder.size() - 1), Location.FolderMode);
        TFileLock Lock(Location.Folder + Location.RootName + ".lock");
        std::string Contents;
        ReadWholeFile(Location.File, Contents);
        THive Hive = ParseHive(Contents, Location.RootName);
        if (!Hive.Damage.empty())
            throw ERegistryError(ProgramMessage("SRegistryDamaged", {Location.File, Hive.Damage}));
        if (Change(Hive))
            WriteFileAtomically(Location.File, FormatHive(Hive, Location.RootName), Location.FileMode);
    } catch (const ERegistryError&) {
        throw;
    } catch (const Exception& Error) {
        throw ERegistryError(Error.Message());
    }
}

}  // namespace

TRegistryValue TRegistryValue::String(std::string Text)
{
    TRegistryValue Value;
    Value.Type = TRegistryDataType::rdString;
    Value.Text = std::move(Text);
    return Value;
}

TRegistryValue TRegistryValue::ExpandString(std::string Text)
{
    TRegistryValue Value;
    Value.Type = TRegistryDataType::rdExpandString;
    Value.Text = std::move(Text);
    return Value;
}

TRegistryValue TRegistryValue::Integer32(std::uint32_t Integer)
{
    TRegistryValue Value;
    Value.Type = TRegistryDataType::rdInteger;
    Value.Integer = Integer;
    return Value;
}

TRegistryValue TRegistryValue::Binary(std::vector<std::uint8_t> Data)
{
    TRegistryValue Value;
    Value.Type = TRegistryDataType::rdBinary;
    Value.Data = std::move(Data);
    return Value;
}

std::string RegistryHiveFile(TRegistryRoot Root)
{
    return HiveLocation(Root).File;
}

std::string RegistryHiveDamage(TRegistryRoot Root)
{
    const THiveLocation Location = HiveLocation(Root);
    const std::shared_ptr<const THive> Hive = ReadHive(Root);
    if (!Hive || Hive->Damage.empty())
        return {};
    return ProgramMessage("SRegistryDamaged", {Location.File, Hive->Damage});
}

TRegistry::TRegistry(TRegistryRoot Root) : Root(Root) {}

bool TRegistry::OpenKey(const std::string& KeyPath, bool CanCreate)
{
    CloseKey();
    const std::string Normal = NormalisePath(KeyPath);
    if (HasControlCharacters(Normal)) {
        LastError = ProgramMessage("SInvalidKeyName");
        return false;
    }
    if (!KeyExists(Normal)) {
        if (!CanCreate) {
            LastError = ProgramMessage("SKeyMissing");
            return false;
        }
        try {
            const std::string InHive = HivePath(Root, Normal);
            ModifyHive(Root, [&](THive& Hive) {
                if (FindKey(Hive, InHive) != nullptr)
                    return false;
                EnsureKey(Hive, InHive);
                return true;
            });
        } catch (const ERegistryError& Error) {
            LastError = Error.Message();
            return false;
        }
    }
    Path = Normal;
    KeyOpen = true;
    ReadOnly = false;
    LastError.clear();
    return true;
}

bool TRegistry::OpenKeyReadOnly(const std::string& KeyPath)
{
    CloseKey();
    const std::string Normal = NormalisePath(KeyPath);
    if (!KeyExists(Normal)) {
        LastError = ProgramMessage("SKeyMissing");
        return false;
    }
    Path = Normal;
    KeyOpen = true;
    ReadOnly = true;
    LastError.clear();
    return true;
}

void TRegistry::CloseKey()
{
    KeyOpen = false;
    ReadOnly = false;
    Path.clear();
}

std::optional<TRegistryValue> TRegistry::ReadValue(const std::string& Name) const
{
    if (!KeyOpen)
        return std::nullopt;
    const std::shared_ptr<const THive> Hive = ReadHive(Root);
    const TKeyData* Key = FindKey(*Hive, HivePath(Root, Path));
    if (Key == nullptr)
        return std::nullopt;
    const std::string Folded = Fold(Name);
    for (const auto& [ValueName, Value] : Key->Values) {
        if (Fold(ValueName) == Folded)
            return Value;
    }
    return std::nullopt;
}

bool TRegistry::ValueExists(const std::string& Name) const
{
    return ReadValue(Name).has_value();
}

std::vector<std::string> TRegistry::GetValueNames() const
{
    std::vector<std::string> Names;
    if (!KeyOpen)
        return Names;
    const std::shared_ptr<const THive> Hive = ReadHive(Root);
    if (const TKeyData* Key = FindKey(*Hive, HivePath(Root, Path)); Key != nullptr) {
        for (const auto& Entry : Key->Values)
            Names.push_back(Entry.first);
    }
    return Names;
}

std::vector<std::string> TRegistry::GetKeyNames() const
{
    std::vector<std::string> Names;
    if (!KeyOpen)
        return Names;
    const std::shared_ptr<const THive> Hive = ReadHive(Root);
    const std::string Prefix = Fold(HivePath(Root, Path));
    const std::string ChildPrefix = Prefix.empty() ? std::string() : Prefix + '\\';
    for (auto Found = Hive->Keys.lower_bound(ChildPrefix); Found != Hive->Keys.end(); ++Found) {
        const std::string& Folded = Found->first;
        if (Folded.compare(0, ChildPrefix.size(), ChildPrefix) != 0)
            break;
        if (Folded.size() > ChildPrefix.size() && Folded.find('\\', ChildPrefix.size()) == std::string::npos) {
            const std::string& Full = Found->second.Path;
            Names.push_back(Full.substr(Full.rfind('\\') == std::string::npos ? 0 : Full.rfind('\\') + 1));
        }
    }
    return Names;
}

void TRegistry::WriteValue(const std::string& Name, const TRegistryValue& Value)
{
    const auto Failure = [&Name](const std::string& Reason) {
        return ERegistryError(ProgramMessage("SRegistrySetFailed", {Name, Reason}));
    };
    if (!KeyOpen)
        throw Failure(LastError.empty() ? ProgramMessage("SNoKeyOpen") : LastError);
    if (ReadOnly)
        throw Failure(SystemErrorText(EACCES));
    if (HasControlCharacters(Name))
        throw Failure(ProgramMessage("SInvalidValueName"));
    const std::string InHive = HivePath(Root, Path);
    bool KeyDeleted = false;
    try {
        ModifyHive(Root, [&](THive& Hive) {
            TKeyData* Key = FindKey(Hive, InHive);
            if (Key == nullptr) {
                KeyDeleted = true;
                return false;
            }
            const auto Existing = FindValue(Key->Values, Name);
            if (Existing == Key->Values.end()) {
                Key->Values.emplace_back(Name, Value);
                return true;
            }
            if (Existing->second == Value)
                return false;
            Existing->second = Value;
            return true;
        });
    } catch (const ERegistryError& Error) {
        throw Failure(Error.Message());
    }
    if (KeyDeleted)
        throw Failure(ProgramMessage("SKeyDeleted"));
}

bool TRegistry::DeleteValue(const std::string& Name)
{
    if (!KeyOpen || ReadOnly)
        return false;
    const std::string InHive = HivePath(Root, Path);
    bool Deleted = false;
    try {
        ModifyHive(Root, [&](THive& Hive) {
            TKeyData* Key = FindKey(Hive, InHive);
            if (Key == nullptr)
                return false;
            const auto Existing = FindValue(Key->Values, Name);
            if (Existing == Key->Values.end())
                return false;
            Key->Values.erase(Existing);
            Deleted = true;
            return true;
        });
    } catch (const ERegistryError& Error) {
        LastError = Error.Message();
        return false;
    }
    return Deleted;
}

bool TRegistry::KeyExists(const std::string& KeyPath) const
{
    const std::shared_ptr<const THive> Hive = ReadHive(Root);
    return FindKey(*Hive, HivePath(Root, KeyPath)) != nullptr;
}

bool TRegistry::DeleteKeyTree(const std::string& KeyPath)
{
    const std::string Normal = NormalisePath(KeyPath);
    if (Normal.empty()) {
        LastError = ProgramMessage("SHiveRoot");
        return false;
    }
    const std::string InHive = HivePath(Root, Normal);
    bool Deleted = false;
    try {
        ModifyHive(Root, [&](THive& Hive) {
            const std::string Folded = Fold(InHive);
            if (Hive.Keys.find(Folded) == Hive.Keys.end())
                return false;
            // The key and everything below it, deepest and last first: the reverse of the
            // sorted order puts every sub-key before its parent.
            std::vector<std::string> Doomed;
            for (auto Found = Hive.Keys.lower_bound(Folded); Found != Hive.Keys.end(); ++Found) {
                const std::string& Candidate = Found->first;
                if (Candidate.compare(0, Folded.size(), Folded) != 0)
                    break;
                if (Candidate.size() == Folded.size() || Candidate[Folded.size()] == '\\')
                    Doomed.push_back(Candidate);
            }
            std::sort(Doomed.begin(), Doomed.end(), std::greater<>());
            for (const std::string& Key : Doomed)
                Hive.Keys.erase(Key);
            Deleted = true;
            return true;
        });
    } catch (const ERegistryError& Error) {
        LastError = Error.Message();
        return false;
    }
    if (!Deleted)
        LastError = ProgramMessage("SKeyMissing");
    return Deleted;
}

}  // namespace tavrolin
