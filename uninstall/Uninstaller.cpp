#include "Uninstaller.h"

#include "platform/AtomicFile.h"
#include "platform/Exceptions.h"
#include "platform/FileRemoval.h"
#include "platform/ProcessStart.h"
#include "platform/Registry.h"

#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cstdlib>

namespace tavrolin::uninstall {

namespace {

std::string ToSlashes(std::string Item)
{
    for (char& Character : Item) {
        if (Character == '\\')
            Character = '/';
    }
    return Item;
}

std::string WithSlash(std::string Folder)
{
    if (!Folder.empty() && Folder.back() != '/')
        Folder += '/';
    return Folder;
}

std::string StandardFolder(QStandardPaths::StandardLocation Location, const char* Below = "")
{
    const QString Found = QStandardPaths::writableLocation(Location);
    if (Found.isEmpty())
        return std::string();
    return WithSlash(WithSlash(Found.toStdString()) + Below);
}

QString Utf8(const std::string& Text)
{
    return QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size()));
}

// A name made only of delimiters would make the uninstall entry the shared parent key.
bool UsableName(const std::string& Name)
{
    return Name.find_first_not_of('\\') != std::string::npos;
}

void AppendReport(TRemovalResult& Result, const std::string& Path, const std::string& Reason)
{
    Result.Report += Path + "\r  \t" + Reason + "\r";
}

const char* RootName(TRegistryRoot Root)
{
    switch (Root) {
    case TRegistryRoot::rrCurrentUser: return "HKEY_CURRENT_USER";
    case TRegistryRoot::rrLocalMachine: return "HKEY_LOCAL_MACHINE";
    case TRegistryRoot::rrClassesRoot: return "HKEY_CLASSES_ROOT";
    }
    return "";
}

void DeleteRegistryKeys(TRegistryRoot Root, const std::vector<std::string>& Keys, TRemovalResult& Result)
{
    TRegistry Registry(Root);
    for (const std::string& Key : Keys) {
        if (IsSharedRegistryKey(Root, Key)) {
            const std::size_t NameStart = std::min(Key.find_first_not_of('\\'), Key.size());
            AppendReport(Result, std::string(RootName(Root)) + "\\" + Key.substr(NameStart),
                         "The key holds the settings of other programs too; it was left alone");
            continue;
        }
        Registry.DeleteKeyTree(Key);
    }
}

std::string ShellQuoted(const std::string& Text)
{
    std::string Quoted = "'";
    for (const char Character : Text) {
        if (Character == '\'')
            Quoted += "'\\''";
        else
            Quoted += Character;
    }
    return Quoted + "'";
}

// A string value of a desktop entry.
std::string EntryString(const std::string& Text)
{
    std::string Escaped;
    for (const char Character : Text) {
        switch (Character) {
        case '\\': Escaped += "\\\\"; break;
        case '\n': Escaped += "\\n"; break;
        case '\r': Escaped += "\\r"; break;
        case '\t': Escaped += "\\t"; break;
        default: Escaped += Character;
        }
    }
    return Escaped;
}

// One argument of an Exec line: quoted, with the characters the quoting reserves escaped.
std::string ExecArgument(const std::string& Argument)
{
    std::string Quoted = "\"";
    for (const char Character : Argument) {
        if (Character == '"' || Character == '`' || Character == '$' || Character == '\\')
            Quoted += '\\';
        Quoted += Character;
        if (Character == '%')
            Quoted += '%';
    }
    return Quoted + "\"";
}

void StartRunCommand(const std::string& Folder, const std::string& Command)
{
    const QStringList Parts = QProcess::splitCommand(Utf8(Command));
    if (Parts.isEmpty())
        return;
    const std::string Program = Parts.front().toStdString();
    if (!IsItemInside(Program))
        throw Exception("The program to start lies outside the program folder: " + Command);
    std::vector<std::string> Arguments;
    for (qsizetype Index = 1; Index < Parts.size(); ++Index)
        Arguments.push_back(Parts[Index].toStdString());
    StartDetachedProcess(Folder + ToSlashes(Program), Arguments, std::string());
}

}  // namespace

bool IsSharedRegistryKey(TRegistryRoot Root, const std::string& Key)
{
    std::vector<std::string> Names;
    std::size_t Start = 0;
    const std::string Path = ToSlashes(Key);
    while (Start <= Path.size()) {
        std::size_t End = Path.find('/', Start);
        if (End == std::string::npos)
            End = Path.size();
        if (End > Start)
            Names.push_back(QString::fromStdString(Path.substr(Start, End - Start)).toLower().toStdString());
        Start = End + 1;
    }
    if (Names.empty())
        return true;
    // The first level of the classes root holds file types and program identifiers,
    // which installations register and remove on their own.
    if (Root == TRegistryRoot::rrClassesRoot)
        return false;
    return Names.size() == 1 || (Names.size() == 2 && Names[0] == "software" && Names[1] == "classes");
}

std::string ProgramFolderOf(const std::string& UninstallerPath)
{
    const std::size_t Slash = ToSlashes(UninstallerPath).rfind('/');
    return Slash == std::string::npos ? std::string("./") : UninstallerPath.substr(0, Slash + 1);
}

bool IsItemInside(const std::string& Item)
{
    const std::string Path = ToSlashes(Item);
    if (Path.empty() || Path[0] == '/')
        return false;
    bool NamesSomething = false;
    std::size_t Start = 0;
    while (Start <= Path.size()) {
        std::size_t End = Path.find('/', Start);
        if (End == std::string::npos)
            End = Path.size();
        const std::string Name = Path.substr(Start, End - Start);
        if (Name == "..")
            return false;
        if (!Name.empty() && Name != ".")
            NamesSomething = true;
        Start = End + 1;
    }
    return NamesSomething;
}

void DeleteInstalledItem(const std::string& Folder, const std::string& Item, TRemovalResult& Result)
{
    const bool IsFolder = !Item.empty() && (Item.back() == '\\' || Item.back() == '/');
    std::string Relative = ToSlashes(Item);
    while (!Relative.empty() && Relative.back() == '/')
        Relative.pop_back();
    const std::string FullPath = Folder + Relative;
    if (!IsItemInside(Item)) {
        AppendReport(Result, Folder + ToSlashes(Item), "The path leads outside its folder; it was left alone");
        return;
    }
    const TRemoveResult Removal =
        IsFolder ? RemoveEmptyFolderInside(Folder, Relative) : RemoveFileInside(Folder, Relative);
    // A path through a link is reported rather than retried: the script would follow it.
    if (Removal.Outcome == TRemoveOutcome::roRefused || (!IsFolder && Removal.Outcome == TRemoveOutcome::roFailed))
        AppendReport(Result, FullPath, Removal.ErrorText);
    else if (IsFolder && Removal.Outcome != TRemoveOutcome::roRemoved)
        Result.RetryFolders.push_back(FullPath);
}

void DeleteSectionItems(const TLogLines& Lines, const std::string& Marker, const std::string& ShellFolder,
                        TRemovalResult& Result)
{
    const std::optional<std::vector<std::string>> Items = SectionItems(Lines, Marker);
    if (!Items || ShellFolder.empty())
        return;
    const std::string Folder = WithSlash(ShellFolder);
    for (const std::string& Item : *Items)
        DeleteInstalledItem(Folder, Item, Result);
}

void RegisterUninstaller(const TUninstallRun& Run)
{
    const std::string Folder = ProgramFolderOf(Run.UninstallerPath);
    TLogLines Lines = ReadInstallLog(Folder + "Install.ini");
    DropLinesAfterLastMarker(Lines);
    const std::string Name = LogValue(Lines, "Name");
    if (!UsableName(Name))
        throw Exception("Install.ini names no program: it needs a line \"Name=\" ahead of its sections");
    const std::string Icon = LogValue(Lines, "Icon");
    const std::string RunCommand = LogValue(Lines, "Run");

    TRegistry Registry(TRegistryRoot::rrLocalMachine);
    // A key that cannot be made fails the first write with the reason.
    Registry.OpenKey(UninstallKeyPrefix + Name, true);
    Registry.WriteValue("DisplayName", TRegistryValue::String(Name));
    Registry.WriteValue("UninstallString", TRegistryValue::String(Run.UninstallerPath));
    if (!Icon.empty())
        Registry.WriteValue("DisplayIcon", TRegistryValue::String(Folder + Icon));

    const std::string EntryFolder = UserProgramsFolder();
    if (!EntryFolder.empty()) {
        CreateFolderPath(EntryFolder.substr(0, EntryFolder.size() - 1), 0755);
        WriteFileAtomically(UninstallEntryPath(Name),
                            UninstallEntryText(Name, Run.UninstallerPath, Icon.empty() ? std::string() : Folder + Icon));
    }
    if (!RunCommand.empty())
        StartRunCommand(Folder, RunCommand);
}

TRemovalResult RemoveInstallation(const TUninstallRun& Run)
{
    const std::string Folder = ProgramFolderOf(Run.UninstallerPath);
    TLogLines Lines = ReadInstallLog(Folder + "Install.ini");
    DropEmptyLines(Lines);
    TRemovalResult Result;
    const std::string Name = LogValue(Lines, "Name");
    if (!Run.Dialogs->AskYesNo("Do you wish to remove " + Utf8(Name) + " from the computer?"))
        return Result;
    Result.Confirmed = true;

    if (UsableName(Name)) {
        TRegistry(TRegistryRoot::rrLocalMachine).DeleteKeyTree(UninstallKeyPrefix + Name);
        const std::string EntryFolder = UserProgramsFolder();
        if (!EntryFolder.empty())
            RemoveFileInside(EntryFolder, UninstallEntryPath(Name).substr(EntryFolder.size()));
    }
    const struct {
        const char* Marker;
        TRegistryRoot Root;
    } RegistrySections[] = {{":1", TRegistryRoot::rrLocalMachine},
                            {":2", TRegistryRoot::rrCurrentUser},
                            {":8", TRegistryRoot::rrClassesRoot}};
    for (const auto& Section : RegistrySections) {
        if (const auto Keys = SectionItems(Lines, Section.Marker))
            DeleteRegistryKeys(Section.Root, *Keys, Result);
    }
    // Section ":9" lists component servers to unregister; this system has none.

    DeleteSectionItems(Lines, ":4", UserProgramsFolder(), Result);
    DeleteSectionItems(Lines, ":4", AllUsersProgramsFolder(), Result);
    DeleteSectionItems(Lines, ":5", UserProgramsFolder(), Result);
    DeleteSectionItems(Lines, ":6", StartupFolder(), Result);
    DeleteSectionItems(Lines, ":7", DesktopFolder(), Result);
    if (const auto Items = SectionItems(Lines, ":3")) {
        for (const std::string& Item : *Items)
            DeleteInstalledItem(Folder, Item, Result);
    }
    if (!Result.Report.empty())
        Run.Dialogs->ShowWarning("Some files could not be deleted:\r" + Utf8(Result.Report));

    const std::string ScriptFolder = CreatePrivateFolder("Uninstall-");
    Result.ScriptPath = ScriptFolder + CleanupScriptName;
    WriteNewFile(Result.ScriptPath, CleanupScriptText(Result, Run.UninstallerPath, Result.ScriptPath), 0700);
    if (Run.StartCleanupScript) {
        TDetachedStart Options;
        Options.IdlePriority = true;
        Options.Quiet = true;
        Options.InputUntilThisProcessEnds = true;
        StartDetachedProcess("/bin/sh", {Result.ScriptPath}, std::string(), Options);
    }
    return Result;
}

int RunUninstaller(const TUninstallRun& Run, const std::vector<std::string>& Arguments)
{
    try {
        if (!Arguments.empty() && Arguments.front() == "*")
            RegisterUninstaller(Run);
        else
            RemoveInstallation(Run);
        return 0;
    } catch (const Exception& Error) {
        Run.Dialogs->ShowError(Utf8(Error.Message()));
    } catch (const std::exception& Error) {
        Run.Dialogs->ShowError(QString::fromLocal8Bit(Error.what()));
    }
    return 1;
}

std::string CleanupScriptText(const TRemovalResult& Result, const std::string& UninstallerPath,
                              const std::string& ScriptPath)
{
    std::string ProgramFolder = ProgramFolderOf(UninstallerPath);
    ProgramFolder.pop_back();
    std::string ScriptFolder = ProgramFolderOf(ScriptPath);
    ScriptFolder.pop_back();
    std::string Text =
        "#!/bin/sh\n"
        "# Finishes an uninstall. Standard input is a pipe the uninstaller holds until it\n"
        "# ends, so the read returns once it has ended; then the folders it could not\n"
        "# remove are tried again and the uninstaller, its folder and this script removed.\n"
        "read -r Ended\n"
        "cd /\n";
    for (const std::string& Folder : Result.RetryFolders)
        Text += "rmdir -- " + ShellQuoted(Folder) + "\n";
    Text += "rm -f -- " + ShellQuoted(UninstallerPath) + "\n";
    Text += "rmdir -- " + ShellQuoted(ProgramFolder) + "\n";
    Text += "rm -f -- " + ShellQuoted(ScriptPath) + "\n";
    Text += "rmdir -- " + ShellQuoted(ScriptFolder) + "\n";
    return Text;
}

std::string UninstallEntryText(const std::string& Name, const std::string& UninstallerPath,
                               const std::string& IconPath)
{
    std::string Text = "[Desktop Entry]\nType=Application\n";
    Text += "Name=" + EntryString("Uninstall " + Name) + "\n";
    Text += "Exec=" + EntryString(ExecArgument(UninstallerPath)) + "\n";
    if (!IconPath.empty())
        Text += "Icon=" + EntryString(IconPath) + "\n";
    Text += "Terminal=false\nCategories=System;\n";
    return Text;
}

std::string UninstallEntryPath(const std::string& Name)
{
    std::string FileName = "uninstall-";
    for (const char Character : Name) {
        const bool Plain = (Character >= 'a' && Character <= 'z') || (Character >= 'A' && Character <= 'Z')
                           || (Character >= '0' && Character <= '9') || Character == '-' || Character == '.';
        FileName += Plain ? Character : '_';
    }
    return UserProgramsFolder() + FileName + ".desktop";
}

std::string UserProgramsFolder()
{
    return StandardFolder(QStandardPaths::ApplicationsLocation);
}

std::string AllUsersProgramsFolder()
{
    const char* Value = std::getenv("XDG_DATA_DIRS");
    std::string Dirs = Value != nullptr && *Value != '\0' ? Value : "/usr/local/share/:/usr/share/";
    std::size_t Start = 0;
    while (Start <= Dirs.size()) {
        std::size_t End = Dirs.find(':', Start);
        if (End == std::string::npos)
            End = Dirs.size();
        const std::string Folder = Dirs.substr(Start, End - Start);
        if (!Folder.empty() && Folder[0] == '/')
            return WithSlash(Folder) + "applications/";
        Start = End + 1;
    }
    return std::string();
}

std::string StartupFolder()
{
    return StandardFolder(QStandardPaths::GenericConfigLocation, "autostart");
}

std::string DesktopFolder()
{
    return StandardFolder(QStandardPaths::DesktopLocation);
}

}  // namespace tavrolin::uninstall
