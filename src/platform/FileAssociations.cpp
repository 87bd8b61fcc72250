#include "platform/FileAssociations.h"

#include "platform/AtomicFile.h"
#include "platform/Exceptions.h"
#include "platform/FileSystem.h"
#include "platform/TextTable.h"

#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

namespace tavrolin {

namespace {

const char* const DefaultsGroup = "[Default Applications]";
const char* const AddedGroup = "[Added Associations]";

std::string EnvironmentFolder(const char* Variable, const char* BelowHome)
{
    const char* Value = std::getenv(Variable);
    if (Value && Value[0] == '/')
        return Value;
    const char* Home = std::getenv("HOME");
    return std::string(Home ? Home : "") + BelowHome;
}

std::string ConfigHome() { return EnvironmentFolder("XDG_CONFIG_HOME", "/.config"); }
std::string DataHome() { return EnvironmentFolder("XDG_DATA_HOME", "/.local/share"); }

// $XDG_DATA_HOME first, then $XDG_DATA_DIRS: the order in which desktop entries shadow
// each other.
std::vector<std::string> DataFoldersByPrecedence()
{
    std::vector<std::string> Folders{DataHome()};
    const char* Dirs = std::getenv("XDG_DATA_DIRS");
    std::stringstream List(Dirs && *Dirs ? Dirs : "/usr/local/share:/usr/share");
    for (std::string Folder; std::getline(List, Folder, ':');)
        if (!Folder.empty() && Folder[0] == '/')
            Folders.push_back(Folder);
    return Folders;
}

std::string MimeAppsListPath() { return ConfigHome() + "/mimeapps.list"; }

std::string OwnMimeDefinitionPath(const std::string& Extension)
{
    return DataHome() + "/mime/packages/tavrolin-" + Extension.substr(1) + ".xml";
}

bool IsIconFormat(const std::string& Extension)
{
    return Extension == ".ico" || Extension == ".cur" || Extension == ".ani";
}

std::vector<std::string> SplitLines(const std::string& Text)
{
    std::vector<std::string> Lines;
    std::stringstream Stream(Text);
    for (std::string Line; std::getline(Stream, Line);)
        Lines.push_back(Line);
    return Lines;
}

std::string JoinLines(const std::vector<std::string>& Lines)
{
    std::string Text;
    for (const std::string& Line : Lines)
        Text += Line + "\n";
    return Text;
}

bool IsGroupLine(const std::string& Line) { return !Line.empty() && Line[0] == '['; }

// Where Key's line of Group is, and where a new one would go; npos when absent.
struct TKeyPosition {
    std::size_t GroupLine = std::string::npos;
    std::size_t KeyLine = std::string::npos;
    std::size_t InsertLine = std::string::npos;
};

TKeyPosition FindKey(const std::vector<std::string>& Lines, const std::string& Group, const std::string& Key)
{
    TKeyPosition Position;
    for (std::size_t I = 0; I < Lines.size(); ++I) {
        if (IsGroupLine(Lines[I])) {
            if (Position.GroupLine != std::string::npos)
                break;
            if (Lines[I] == Group)
                Position.GroupLine = Position.InsertLine = I;
            continue;
        }
        if (Position.GroupLine == std::string::npos)
            continue;
        if (!Lines[I].empty())
            Position.InsertLine = I;
        const std::size_t Equals = Lines[I].find('=');
        if (Equals != std::string::npos && Lines[I].substr(0, Equals) == Key) {
            Position.KeyLine = I;
            break;
        }
    }
    return Position;
}

std::vector<std::string> ListedIds(const std::vector<std::string>& Lines, const std::string& Group,
                                   const std::string& Key)
{
    std::vector<std::string> Ids;
    const TKeyPosition Position = FindKey(Lines, Group, Key);
    if (Position.KeyLine == std::string::npos)
        return Ids;
    std::stringstream List(Lines[Position.KeyLine].substr(Key.size() + 1));
    for (std::string Id; std::getline(List, Id, ';');)
        if (!Id.empty())
            Ids.push_back(Id);
    return Ids;
}

void SetListedIds(std::vector<std::string>& Lines, const std::string& Group, const std::string& Key,
                  const std::vector<std::string>& Ids)
{
    const TKeyPosition Position = FindKey(Lines, Group, Key);
    std::string Line = Key + "=";
    for (const std::string& Id : Ids)
        Line += Id + ";";
    if (Position.KeyLine != std::string::npos) {
        if (Ids.empty())
            Lines.erase(Lines.begin() + static_cast<std::ptrdiff_t>(Position.KeyLine));
        else
            Lines[Position.KeyLine] = Line;
    } else if (!Ids.empty()) {
        if (Position.GroupLine == std::string::npos) {
            if (!Lines.empty() && !Lines.back().empty())
                Lines.push_back("");
            Lines.push_back(Group);
            Lines.push_back(Line);
        } else {
            Lines.insert(Lines.begin() + static_cast<std::ptrdiff_t>(Position.InsertLine) + 1, Line);
        }
    }
}

std::vector<std::string> ReadMimeAppsList()
{
    std::string Text;
    ReadWholeFile(MimeAppsListPath(), Text);
    return SplitLines(Text);
}

std::string XmlEscaped(const std::string& Text)
{
    std::string Out;
    for (char C : Text) {
        switch (C) {
        case '&': Out += "&amp;"; break;
        case '<': Out += "&lt;"; break;
        case '>': Out += "&gt;"; break;
        case '"': Out += "&quot;"; break;
        default: Out += C;
        }
    }
    return Out;
}

std::string OwnMimeType(const std::string& Extension)
{
    std::string Definition;
    try {
        if (!ReadWholeFile(OwnMimeDefinitionPath(Extension), Definition))
            return {};
    } catch (const Exception&) {
        return {};
    }
    const std::size_t Start = Definition.find("type=\"");
    if (Start == std::string::npos)
        return {};
    const std::size_t End = Definition.find('"', Start + 6);
    return End == std::string::npos ? std::string() : Definition.substr(Start + 6, End - Start - 6);
}

// The MIME cache is rebuilt by the freedesktop tool when it is there; without it the
// definition still serves this program, which reads its own definitions first.
void RefreshMimeDatabase()
{
    const QString Tool = QStandardPaths::findExecutable("update-mime-database");
    if (Tool.isEmpty())
        return;
    QProcess Process;
    Process.start(Tool, {QString::fromStdString(DataHome() + "/mime")});
    if (!Process.waitForFinished(10000))
        Process.kill();
}

std::string DefineOwnMimeType(const std::string& Extension, const std::string& Description, int IconIndex)
{
    const std::string Bare = Extension.substr(1);
    const std::string Type = std::string(IconIndex == 1 ? "image" : "application") + "/x-tavrolin-" + Bare;
    std::string Comment = Description;
    if (Comment.empty()) {
        for (char C : Bare)
            Comment += static_cast<char>(C >= 'a' && C <= 'z' ? C - 'a' + 'A' : C);
        Comment += " file";
    }
    const std::string Xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
        "  <mime-type type=\"" + XmlEscaped(Type) + "\">\n"
        "    <comment>" + XmlEscaped(Comment) + "</comment>\n"
        "    <generic-icon name=\"" + (IconIndex == 1 ? "image-x-generic" : "tavrolin") + "\"/>\n"
        "    <glob pattern=\"*" + XmlEscaped(Extension) + "\"/>\n"
        "  </mime-type>\n"
        "</mime-info>\n";
    CreateFolderPath(DataHome() + "/mime/packages", 0755);
    WriteFileAtomically(OwnMimeDefinitionPath(Extension), Xml, 0644);
    RefreshMimeDatabase();
    return Type;
}

// The program an Exec line starts: its first word, without the quotes of the
// desktop-entry format.
std::string ExecProgram(const std::string& Exec)
{
    std::string Program;
    std::size_t I = 0;
    if (!Exec.empty() && Exec[0] == '"') {
        for (I = 1; I < Exec.size() && Exec[I] != '"'; ++I) {
            if (Exec[I] == '\\' && I + 1 < Exec.size())
                ++I;
            Program += Exec[I];
        }
    } else {
        for (; I < Exec.size() && Exec[I] != ' '; ++I)
            Program += Exec[I];
    }
    return Program;
}

bool SameProgram(const std::string& Program, const std::string& ProgramPath)
{
    const std::string Found = Program.find('/') == std::string::npos
        ? QStandardPaths::findExecutable(QString::fromStdString(Program)).toStdString()
        : Program;
    if (Found.empty())
        return false;
    std::error_code Error;
    const auto A = std::filesystem::canonical(Found, Error);
    if (Error)
        return false;
    const auto B = std::filesystem::canonical(ProgramPath, Error);
    return !Error && A == B;
}

// The entry that the desktop finds first for Id starts ProgramPath.
bool DesktopEntryStarts(const std::string& Id, const std::string& ProgramPath)
{
    for (const std::string& Folder : DataFoldersByPrecedence()) {
        std::string Entry;
        try {
            if (!ReadWholeFile(Folder + "/applications/" + Id, Entry))
                continue;
        } catch (const Exception&) {
            continue;
        }
        for (const std::string& Line : SplitLines(Entry))
            if (Line.rfind("Exec=", 0) == 0)
                return SameProgram(ExecProgram(Line.substr(5)), ProgramPath);
        return false;
    }
    return false;
}

// A path as one quoted argument of an Exec line, then escaped for the key-file format.
std::string ExecQuoted(const std::string& Path)
{
    std::string Quoted = "\"";
    for (char C : Path) {
        if (C == '\n' || C == '\r')
            throw EFileSystem(ProgramMessage("SEntryLineBreak", {Path}), EINVAL);
        if (C == '"' || C == '`' || C == '$' || C == '\\')
            Quoted += '\\';
        if (C == '%')
            Quoted += '%';
        Quoted += C;
    }
    Quoted += '"';
    std::string Escaped;
    for (char C : Quoted)
        Escaped += C == '\\' ? std::string("\\\\") : std::string(1, C);
    return Escaped;
}

void WriteOwnDesktopEntry(const std::string& Id, const std::string& ProgramName, const std::string& ProgramPath)
{
    const std::string Entry =
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=" + ProgramName + "\n"
        "GenericName=File Manager\n"
        "Exec=" + ExecQuoted(ProgramPath) + " %f\n"
        "Icon=tavrolin\n"
        "Terminal=false\n"
        "Categories=Utility;FileManager;\n";
    CreateFolderPath(DataHome() + "/applications", 0755);
    WriteFileAtomically(DataHome() + "/applications/" + Id, Entry, 0644);
}

std::vector<std::string> Without(std::vector<std::string> Ids, const std::string& Id)
{
    std::erase(Ids, Id);
    return Ids;
}

}  // namespace

std::string NormalizeExtension(const std::string& Extension)
{
    std::string Normal = Extension.empty() || Extension[0] != '.' ? "." + Extension : Extension;
    for (char& C : Normal)
        if (C >= 'A' && C <= 'Z')
            C = static_cast<char>(C - 'A' + 'a');
    return Normal;
}

std::string DesktopEntryId(const std::string& ProgramName)
{
    std::string Id;
    for (char C : ProgramName)
        if (C != ' ')
            Id += static_cast<char>(C >= 'A' && C <= 'Z' ? C - 'A' + 'a' : C);
    return Id + ".desktop";
}

std::string MimeTypeForExtension(const std::string& Extension)
{
    const std::string Normal = NormalizeExtension(Extension);
    if (std::string Own = OwnMimeType(Normal); !Own.empty())
        return Own;
    const QMimeType Type = QMimeDatabase().mimeTypeForFile(QString::fromStdString("x" + Normal),
                                                           QMimeDatabase::MatchExtension);
    return Type.isValid() && !Type.isDefault() ? Type.name().toStdString() : std::string();
}

bool IsAssociatedWith(const std::string& Extension, const std::string& ProgramName)
{
    try {
        const std::string Type = MimeTypeForExtension(Extension);
        if (Type.empty())
            return false;
        const std::vector<std::string> Ids = ListedIds(ReadMimeAppsList(), DefaultsGroup, Type);
        return !Ids.empty() && Ids.front() == DesktopEntryId(ProgramName);
    } catch (const Exception&) {
        return false;
    }
}

void AssociateExtension(const std::string& Extension, const std::string& ProgramName,
                        const std::string& Description, int IconIndex, const std::string& ProgramPath)
{
    const std::string Normal = NormalizeExtension(Extension);
    const std::string Id = DesktopEntryId(ProgramName.empty() ? std::string("Tavrolin") : ProgramName);
    std::string Type = MimeTypeForExtension(Normal);
    std::vector<std::string> Lines = ReadMimeAppsList();
    if (ProgramName.empty()) {
        if (IsIconFormat(Normal) || Type.empty())
            return;
        SetListedIds(Lines, DefaultsGroup, Type, Without(ListedIds(Lines, DefaultsGroup, Type), Id));
    } else {
        if (Type.empty())
            Type = DefineOwnMimeType(Normal, Description, IconIndex);
        std::error_code Error;
        const std::string Program = ProgramPath.empty()
            ? std::filesystem::read_symlink("/proc/self/exe", Error).string()
            : ProgramPath;
        if (!DesktopEntryStarts(Id, Program))
            WriteOwnDesktopEntry(Id, ProgramName, Program);
        std::vector<std::string> Defaults = Without(ListedIds(Lines, DefaultsGroup, Type), Id);
        Defaults.insert(Defaults.begin(), Id);
        SetListedIds(Lines, DefaultsGroup, Type, Defaults);
        std::vector<std::string> Added = Without(ListedIds(Lines, AddedGroup, Type), Id);
        Added.insert(Added.begin(), Id);
        SetListedIds(Lines, AddedGroup, Type, Added);
    }
    CreateFolderPath(ConfigHome(), 0700);
    WriteFileAtomically(MimeAppsListPath(), JoinLines(Lines), 0644);
}

}  // namespace tavrolin
