#pragma once
// The uninstaller's two modes. Registration ("*") enters the installation in the list of
// installed programs (the registry's uninstall entry and a desktop-menu entry) and starts
// the installed program; removal (anything else) asks, then deletes the registry keys,
// shortcuts and files that "Install.ini" lists, reports the files that could not be
// deleted and leaves the removal of itself and its folder to a clean-up script that runs
// once it has ended.
//
// Shell folders of the log and where they are here:
//   Programs, Start menu  $XDG_DATA_HOME/applications (all users: the first folder of
//                         $XDG_DATA_DIRS + "/applications")
//   Startup               $XDG_CONFIG_HOME/autostart
//   Desktop               the XDG desktop folder

#include "InstallLog.h"
#include "UninstallDialogs.h"
#include "platform/Registry.h"

#include <string>
#include <vector>

namespace tavrolin::uninstall {

inline constexpr char UninstallKeyPrefix[] = "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
inline constexpr char CleanupScriptName[] = "Uninstall66982.sh";

struct TUninstallRun {
    std::string UninstallerPath;  // full path of the running uninstaller
    TUninstallDialogs* Dialogs = nullptr;
    bool StartCleanupScript = true;
};

struct TRemovalResult {
    bool Confirmed = false;
    std::string Report;                    // path CR "  " TAB reason CR, per file
    std::vector<std::string> RetryFolders;  // folders the clean-up script tries again
    std::string ScriptPath;
};

// The folder of the uninstaller, ending in "/".
std::string ProgramFolderOf(const std::string& UninstallerPath);

// A key whose deletion would take other programs' settings along: a hive root, a
// first-level key ("Software") or "Software\Classes" itself. Such keys are reported,
// never deleted.
bool IsSharedRegistryKey(TRegistryRoot Root, const std::string& Key);

// The start: "*" as the first argument registers, anything else removes. Errors end the
// run and are shown in the error box. Gives the process's exit code.
int RunUninstaller(const TUninstallRun& Run, const std::vector<std::string>& Arguments);

void RegisterUninstaller(const TUninstallRun& Run);
TRemovalResult RemoveInstallation(const TUninstallRun& Run);

// True when Item ("\" or "/" between names) names something inside the folder it is
// relative to: not absolute, no "..", not the folder itself.
bool IsItemInside(const std::string& Item);
// Deletes one item below Folder (a trailing delimiter names a folder, which must be
// empty); failures go to Result as the report and retry lines need them.
void DeleteInstalledItem(const std::string& Folder, const std::string& Item, TRemovalResult& Result);
// Deletes the items of the section Marker below ShellFolder; nothing when the section is
// missing or ShellFolder is empty.
void DeleteSectionItems(const TLogLines& Lines, const std::string& Marker, const std::string& ShellFolder,
                        TRemovalResult& Result);

std::string CleanupScriptText(const TRemovalResult& Result, const std::string& UninstallerPath,
                              const std::string& ScriptPath);
// The desktop-menu entry "Uninstall " + Name, and the file it is kept in.
std::string UninstallEntryText(const std::string& Name, const std::string& UninstallerPath,
                               const std::string& IconPath);
std::string UninstallEntryPath(const std::string& Name);

std::string UserProgramsFolder();
std::string AllUsersProgramsFolder();
std::string StartupFolder();
std::string DesktopFolder();

}  // namespace tavrolin::uninstall
