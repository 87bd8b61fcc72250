#include "app/ShortcutFiles.h"

#include "panels/ShellWords.h"
#include "platform/AtomicFile.h"
#include "platform/Exceptions.h"
#include "platform/FileSystem.h"
#include "platform/SecretKey.h"
#include "platform/TextTable.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace tavrolin {

namespace {

constexpr std::string_view SealedMark = "{sealed}";

std::string Lower(std::string Text)
{
    std::transform(Text.begin(), Text.end(), Text.begin(), [](unsigned char C) { return char(std::tolower(C)); });
    return Text;
}

std::string Trimmed(const std::string& Text)
{
    const std::size_t First = Text.find_first_not_of(" \t");
    if (First == std::string::npos)
        return {};
    return Text.substr(First, Text.find_last_not_of(" \t") - First + 1);
}

// Replaces the first Placeholder in the words by Values.
void FillPlaceholder(std::vector<std::string>& Words, const std::string& Placeholder,
                     const std::vector<std::string>& Values, bool AppendWhenMissing)
{
    for (std::size_t Index = 0; Index < Words.size(); ++Index) {
        const std::size_t At = Words[Index].find(Placeholder);
        if (At == std::string::npos)
            continue;
        const std::string Word = Words[Index];
        Words.erase(Words.begin() + std::ptrdiff_t(Index));
        std::vector<std::string> Filled;
        if (Word == Placeholder)
            Filled = Values;
        else if (Values.empty())
            Filled.push_back(Word.substr(0, At) + Word.substr(At + Placeholder.size()));
        else
            for (const std::string& Value : Values)
                Filled.push_back(Word.substr(0, At) + Value + Word.substr(At + Placeholder.size()));
        Words.insert(Words.begin() + std::ptrdiff_t(Index), Filled.begin(), Filled.end());
        return;
    }
    if (AppendWhenMissing)
        Words.insert(Words.end(), Values.begin(), Values.end());
}

}  // namespace

TShortcutKind ShortcutKind(const std::string& Target)
{
    if (!Target.empty() && Target.back() == '/')
        return TShortcutKind::skFolder;
    if (Lower(Target.substr(0, 6)) == "ftp://")
        return TShortcutKind::skFTP;
    return TShortcutKind::skProgram;
}

bool IsShortcutFileName(const std::string& Name)
{
    return Name.size() > 9 && Lower(Name.substr(Name.size() - 9)) == ".shortcut";
}

std::optional<std::string> ReadShortcutTarget(const std::string& Path)
{
    const std::string Name = Path.substr(Path.rfind('/') + 1);
    if (!IsShortcutFileName(Name))
        return Path;
    std::string Contents;
    try {
        if (!ReadWholeFile(Path, Contents))
            return std::nullopt;
    } catch (const Exception&) {
        return std::nullopt;
    }
    const std::size_t End = Contents.find_first_of("\r\n");
    return End == std::string::npos ? Contents : Contents.substr(0, End);
}

void WriteShortcutFile(const std::string& Path, const std::string& Target)
{
    WriteFileAtomically(Path, Target + "\r\n");
}

std::string BuildFTPLocation(const TFTPShortcutFields& Fields)
{
    std::string Location = "ftp://";
    if (!Fields.User.empty()) {
        Location += Fields.User;
        if (Fields.StorePassword && !Fields.Password.empty())
            Location += ":" + std::string(SealedMark) + SealSecret(Fields.Password);
        Location += "@";
    }
    Location += Fields.Host;
    if (Fields.Port != 21 || Fields.Passive) {
        Location += ":";
        if (Fields.Port != 21)
            Location += std::to_string(Fields.Port);
        if (Fields.Passive)
            Location += "P";
    }
    if (!Fields.Directory.empty())
        Location += (Fields.Directory[0] == '/' ? "" : "/") + Fields.Directory;
    return Location;
}

namespace {

// The user part ends at the last "@" before the path.
std::size_t UserPartEnd(const std::string& Rest)
{
    const std::size_t PathStart = Rest.find('/', Rest.find('@') == std::string::npos ? 0 : Rest.rfind('@'));
    return Rest.substr(0, PathStart).rfind('@');
}

}  // namespace

TFTPShortcutFields ParseFTPLocation(const std::string& Location)
{
    TFTPShortcutFields Fields;
    Fields.Passive = false;
    std::string Rest = Location.substr(std::min<std::size_t>(6, Location.size()));
    const std::size_t At = UserPartEnd(Rest);
    if (At != std::string::npos && At > 0) {
        const std::string UserPart = Rest.substr(0, At);
        const std::size_t Colon = UserPart.find(':');
        Fields.User = UserPart.substr(0, Colon);
        if (Colon != std::string::npos) {
            const std::string Stored = UserPart.substr(Colon + 1);
            if (Stored.rfind(SealedMark, 0) == 0) {
                const std::optional<std::string> Opened = OpenSealedSecret(Stored.substr(SealedMark.size()));
                if (!Opened)
                    throw Exception(ProgramMessage("SSealedPassword", {Fields.User}));
                Fields.Password = *Opened;
            } else {
                Fields.Password = Stored;
            }
            Fields.StorePassword = true;
        }
    }
    if (At != std::string::npos)
        Rest.erase(0, At + 1);
    const std::size_t Slash = Rest.find('/');
    if (Slash != std::string::npos) {
        Fields.Directory = Rest.substr(Slash + 1);
        Rest.erase(Slash);
    }
    const std::size_t Colon = Rest.find(':');
    Fields.Host = Rest.substr(0, Colon);
    if (Colon != std::string::npos) {
        std::string PortText = Trimmed(Rest.substr(Colon + 1));
        std::transform(PortText.begin(), PortText.end(), PortText.begin(),
                       [](unsigned char C) { return char(std::toupper(C)); });
        if (const std::size_t P = PortText.find('P'); P != std::string::npos) {
            Fields.Passive = true;
            PortText.erase(P, 1);
        }
        if (!PortText.empty()) {
            const auto [End, Error] =
                std::from_chars(PortText.data(), PortText.data() + PortText.size(), Fields.Port);
            if (Error != std::errc() || End != PortText.data() + PortText.size())
                throw Exception("'" + PortText + "' is not a valid port number");
        }
    }
    return Fields;
}

std::string FTPLocationWithoutPassword(const std::string& Location)
{
    const std::size_t Start = std::min<std::size_t>(6, Location.size());
    const std::size_t At = UserPartEnd(Location.substr(Start));
    if (At == std::string::npos || At == 0)
        return Location;
    const std::size_t Colon = Location.find(':', Start);
    if (Colon >= Start + At)
        return Location;
    return Location.substr(0, Colon) + Location.substr(Start + At);
}

std::string OpenableFTPLocation(const std::string& Location)
{
    const TFTPShortcutFields Fields = ParseFTPLocation(Location);
    std::string Result = "ftp://";
    if (!Fields.User.empty())
        Result += Fields.User + (Fields.StorePassword ? ":" + Fields.Password : std::string()) + "@";
    Result += Fields.Host;
    if (Fields.Port != 21 || Fields.Passive)
        Result += ":" + (Fields.Port != 21 ? std::to_string(Fields.Port) : std::string()) + (Fields.Passive ? "P" : "");
    if (!Fields.Directory.empty())
        Result += "/" + Fields.Directory;
    return Result;
}

TProgramTarget SplitProgramTarget(const std::string& Target)
{
    const std::string Text = Trimmed(Target);
    if (Text.empty() || Text[0] != '"') {
        // Unquoted: the whole text when it names a file, else the first run of words
        // that names one (a path with blanks), else the first word.
        if (ReadFileStatus(Text).Exists())
            return {Text, {}};
        const std::size_t First = Text.find(' ');
        std::size_t Blank = First;
        while (Blank != std::string::npos && ReadFileStatus(Text.substr(0, Blank)).Type != TFileType::ftRegular)
            Blank = Text.find(' ', Blank + 1);
        if (Blank == std::string::npos)
            Blank = First;
        if (Blank == std::string::npos)
            return {Text, {}};
        return {Text.substr(0, Blank), Trimmed(Text.substr(Blank + 1))};
    }
    const std::size_t Close = Text.find('"', 1);
    if (Close == std::string::npos)
        return {Text.substr(1), {}};
    // One character (the blank) after the closing quote is skipped.
    return {Text.substr(1, Close - 1), Close + 2 <= Text.size() ? Text.substr(Close + 2) : std::string()};
}

std::vector<std::string> ProgramArguments(const std::string& Parameters, const std::vector<std::string>& Files,
                                          const std::string& Other, bool AppendFiles)
{
    std::vector<std::string> Words = SplitShellWords(Parameters);
    FillPlaceholder(Words, "%1", Files, AppendFiles);
    FillPlaceholder(Words, "%2", Other.empty() ? std::vector<std::string>{} : std::vector<std::string>{Other}, false);
    return Words;
}

}  // namespace tavrolin
