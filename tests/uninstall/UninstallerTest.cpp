#include "Uninstaller.h"

#include "platform/Registry.h"

#include "support/TempDir.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <thread>

using namespace tavrolin;
using namespace tavrolin::uninstall;
using tavrolin::test::TTempDir;
namespace fs = std::filesystem;

namespace {

// Answers the question as told and keeps every message it was shown.
class TScriptedDialogs : public TUninstallDialogs {
public:
    explicit TScriptedDialogs(bool Answer) : Answer(Answer) {}
    bool AskYesNo(const QString& Question) override
    {
        Questions.push_back(Question);
        return Answer;
    }
    void ShowWarning(const QString& Message) override { Warnings.push_back(Message); }
    void ShowError(const QString& Message) override { Errors.push_back(Message); }

    bool Answer;
    std::vector<QString> Questions, Warnings, Errors;
};

// A fixture installation: the program folder, and the registry and the XDG folders moved
// into the temporary folder.
class UninstallerTest : public testing::Test {
protected:
    void SetUp() override
    {
        for (const char* Folder : {"program", "home/Desktop", "data/applications", "shared/applications",
                                   "config/autostart", "runtime"})
            Temp.MakeDir(Folder);
        fs::permissions(Temp / "runtime", fs::perms::owner_all, fs::perm_options::replace);
        SetVariable("HOME", Temp / "home");
        SetVariable("XDG_CONFIG_HOME", Temp / "config");
        SetVariable("XDG_DATA_HOME", Temp / "data");
        SetVariable("XDG_DATA_DIRS", Temp / "shared");
        SetVariable("XDG_RUNTIME_DIR", Temp / "runtime");
        SetVariable("ORVASK_REGISTRY_USER_DIR", Temp / "registry/user");
        SetVariable("ORVASK_REGISTRY_MACHINE_DIR", Temp / "registry/machine");
        Temp.WriteFile("program/uninstall", "stands in for the program");
    }
    void TearDown() override
    {
        for (const auto& [Name, Value] : SavedVariables) {
            if (Value)
                setenv(Name.c_str(), Value->c_str(), 1);
            else
                unsetenv(Name.c_str());
        }
    }
    void SetVariable(const std::string& Name, const fs::path& Value)
    {
        if (!SavedVariables.count(Name)) {
            const char* Old = std::getenv(Name.c_str());
            SavedVariables[Name] = Old ? std::optional<std::string>(Old) : std::nullopt;
        }
        setenv(Name.c_str(), Value.c_str(), 1);
    }
    std::string ProgramFolder() const { return (Temp / "program").string() + "/"; }
    TUninstallRun Run(TScriptedDialogs& Dialogs) const
    {
        TUninstallRun Run;
        Run.UninstallerPath = ProgramFolder() + "uninstall";
        Run.Dialogs = &Dialogs;
        Run.StartCleanupScript = false;
        return Run;
    }
    static void MakeKey(TRegistryRoot Root, const std::string& Key)
    {
        TRegistry Registry(Root);
        ASSERT_TRUE(Registry.OpenKey(Key, true)) << Registry.LastErrorText();
        Registry.WriteValue("Value", TRegistryValue::String(Key));
    }
    static bool KeyExists(TRegistryRoot Root, const std::string& Key) { return TRegistry(Root).KeyExists(Key); }

    // Keys, files, shortcuts and a log that lists them (and a few things it does not).
    void BuildInstallation(const std::string& NameLine = "Name=Tavrolin")
    {
        MakeKey(TRegistryRoot::rrLocalMachine, std::string(UninstallKeyPrefix) + "Tavrolin");
        MakeKey(TRegistryRoot::rrLocalMachine, "Software\\Orvask\\Tavrolin\\Sub\\Deeper");
        MakeKey(TRegistryRoot::rrLocalMachine, "Software\\Orvask\\Quillograph");
        MakeKey(TRegistryRoot::rrCurrentUser, "Software\\Orvask\\Tavrolin\\Settings");
        MakeKey(TRegistryRoot::rrCurrentUser, "Software\\Orvask\\Kept");
        MakeKey(TRegistryRoot::rrClassesRoot, "Tavrolin.Image\\shell\\open");
        Temp.WriteFile("program/tavrolin", "program");
        Temp.WriteFile("program/Syntax/C.syn", "syntax");
        Temp.WriteFile("program/ReadOnly.txt", "read-only");
        fs::permissions(Temp / "program/ReadOnly.txt", fs::perms::owner_read | fs::perms::group_read);
        Temp.WriteFile("program/UserFiles/notes.txt", "the user's own file");
        Temp.WriteFile("program/Unlisted.txt", "not in the log");
        Temp.WriteFile("data/applications/Tavrolin/Tavrolin.desktop", "[Desktop Entry]");
        Temp.WriteFile("shared/applications/Tavrolin/Tavrolin.desktop", "[Desktop Entry]");
        Temp.WriteFile("data/applications/Tavrolin Help.desktop", "[Desktop Entry]");
        Temp.WriteFile("config/autostart/Tavrolin.desktop", "[Desktop Entry]");
        Temp.WriteFile("home/Desktop/Tavrolin.desktop", "[Desktop Entry]");
        Temp.WriteFile("program/Install.ini",
                       NameLine + "\r\n"
                       "Icon=tavrolin.png\r\n"
                       ":1\r\n"
                       "\\Software\\Orvask\\Tavrolin\r\n"
                       ":2\r\n"
                       "Software\\Orvask\\Tavrolin\r\n"
                       "\r\n"
                       ":8\r\n"
                       "Tavrolin.Image\r\n"
                       ":4\r\n"
                       "Tavrolin\\Tavrolin.desktop\r\n"
                       "Tavrolin\\\r\n"
                       ":5\r\n"
                       "Tavrolin Help.desktop\r\n"
                       ":6\r\n"
                       "Tavrolin.desktop\r\n"
                       ":7\r\n"
                       "Tavrolin.desktop\r\n"
                       ":3\r\n"
                       "tavrolin\r\n"
                       "Syntax\\C.syn\r\n"
                       "Syntax\\Missing.syn\r\n"
                       "ReadOnly.txt\r\n"
                       "NeverInstalled.txt\r\n"
                       "Syntax\\\r\n"
                       "UserFiles\\\r\n"
                       "uninstall\r\n"
                       "Install.ini\r\n");
    }

    TTempDir Temp;
    std::map<std::string, std::optional<std::string>> SavedVariables;
};

}  // namespace

TEST_F(UninstallerTest, AnsweringNoChangesNothing)
{
    BuildInstallation();
    TScriptedDialogs Dialogs(false);
    const TRemovalResult Result = RemoveInstallation(Run(Dialogs));
    EXPECT_FALSE(Result.Confirmed);
    ASSERT_EQ(Dialogs.Questions.size(), 1u);
    EXPECT_EQ(Dialogs.Questions[0], "Do you wish to remove Tavrolin from the computer?");
    EXPECT_TRUE(KeyExists(TRegistryRoot::rrLocalMachine, std::string(UninstallKeyPrefix) + "Tavrolin"));
    EXPECT_TRUE(KeyExists(TRegistryRoot::rrLocalMachine, "Software\\Orvask\\Tavrolin\\Sub\\Deeper"));
    EXPECT_TRUE(KeyExists(TRegistryRoot::rrCurrentUser, "Software\\Orvask\\Tavrolin"));
    EXPECT_TRUE(KeyExists(TRegistryRoot::rrClassesRoot, "Tavrolin.Image"));
    for (const char* File : {"program/tavrolin", "program/ReadOnly.txt", "program/Syntax/C.syn",
                             "data/applications/Tavrolin/Tavrolin.desktop", "home/Desktop/Tavrolin.desktop"})
        EXPECT_TRUE(fs::exists(Temp / File)) << File;
    EXPECT_TRUE(fs::is_empty(Temp / "runtime"));  // no clean-up script either
    EXPECT_TRUE(Dialogs.Warnings.empty());
}

TEST_F(UninstallerTest, AnsweringYesRemovesWhatTheLogLists)
{
    BuildInstallation();
    TScriptedDialogs Dialogs(true);
    const TRemovalResult Result = RemoveInstallation(Run(Dialogs));
    EXPECT_TRUE(Result.Confirmed);

    struct TKeyCase {
        TRegistryRoot Root;
        std::string Key;
        bool Kept;
    };
    const TKeyCase Keys[] = {
        {TRegistryRoot::rrLocalMachine, std::string(UninstallKeyPrefix) + "Tavrolin", false},
        {TRegistryRoot::rrLocalMachine, "Software\\Orvask\\Tavrolin", false},
        {TRegistryRoot::rrLocalMachine, "Software\\Orvask\\Tavrolin\\Sub\\Deeper", false},
        {TRegistryRoot::rrLocalMachine, "Software\\Orvask\\Quillograph", true},
        {TRegistryRoot::rrCurrentUser, "Software\\Orvask\\Tavrolin", false},
        {TRegistryRoot::rrCurrentUser, "Software\\Orvask\\Kept", true},
        {TRegistryRoot::rrClassesRoot, "Tavrolin.Image", false},
        {TRegistryRoot::rrLocalMachine, std::string(UninstallKeyPrefix).substr(1, std::string(UninstallKeyPrefix).size() - 2), true},
    };
    for (const TKeyCase& Case : Keys)
        EXPECT_EQ(KeyExists(Case.Root, Case.Key), Case.Kept) << Case.Key;

    struct TFileCase {
        const char* Path;
        bool Kept;
    };
    const TFileCase Files[] = {
        {"program/tavrolin", false},
        {"program/Syntax/C.syn", false},
        {"program/Syntax", false},
        {"program/ReadOnly.txt", false},
        {"program/Install.ini", false},
        {"program/UserFiles/notes.txt", true},
        {"program/Unlisted.txt", true},
        {"data/applications/Tavrolin/Tavrolin.desktop", false},
        {"data/applications/Tavrolin", false},
        {"shared/applications/Tavrolin", false},
        {"data/applications/Tavrolin Help.desktop", false},
        {"config/autostart/Tavrolin.desktop", false},
        {"home/Desktop/Tavrolin.desktop", false},
        {"program/uninstall", false},
    };
    for (const TFileCase& Case : Files)
        EXPECT_EQ(fs::exists(fs::symlink_status(Temp / Case.Path)), Case.Kept) << Case.Path;

    // Missing files are no failures; the folder that still holds a file is left to the
    // clean-up script, once, without a report.
    EXPECT_EQ(Result.Report, "");
    EXPECT_TRUE(Dialogs.Warnings.empty());
    EXPECT_EQ(Result.RetryFolders, std::vector<std::string>{ProgramFolder() + "UserFiles"});
    const std::string Script = TTempDir::ReadFile(Result.ScriptPath);
    EXPECT_EQ(Script.substr(Script.find("read -r")),
              "read -r Ended\n"
              "cd /\n"
              "rmdir -- '" + ProgramFolder() + "UserFiles'\n"
              "rm -f -- '" + ProgramFolder() + "uninstall'\n"
              "rmdir -- '" + (Temp / "program").string() + "'\n"
              "rm -f -- '" + Result.ScriptPath + "'\n"
              "rmdir -- '" + fs::path(Result.ScriptPath).parent_path().string() + "'\n");
    EXPECT_EQ(fs::path(Result.ScriptPath).parent_path().parent_path(), Temp / "runtime");
    EXPECT_EQ(fs::status(fs::path(Result.ScriptPath).parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(UninstallerTest, FilesThatCannotBeDeletedAreReportedWithTheSystemsReason)
{
    Temp.WriteFile("program/Busy/inside.txt", "a folder where the log lists a file");
    Temp.WriteFile("outside/victim.txt", "must survive");
    Temp.WriteFile("program/Install.ini",
                   "Name=Tavrolin\n"
                   ":3\n"
                   "Busy\n"
                   "..\\outside\\victim.txt\n"
                   "/etc/hostname\n"
                   "..\\outside\\\n");
    TScriptedDialogs Dialogs(true);
    const TRemovalResult Result = RemoveInstallation(Run(Dialogs));
    const std::string Folder = ProgramFolder();
    EXPECT_EQ(Result.Report,
              Folder + "Busy\r  \tIs a directory\r"
              + Folder + "../outside/victim.txt\r  \tThe path leads outside its folder; it was left alone\r"
              + Folder + "/etc/hostname\r  \tThe path leads outside its folder; it was left alone\r"
              + Folder + "../outside/\r  \tThe path leads outside its folder; it was left alone\r");
    ASSERT_EQ(Dialogs.Warnings.size(), 1u);
    EXPECT_EQ(Dialogs.Warnings[0], QString::fromStdString("Some files could not be deleted:\r" + Result.Report));
    EXPECT_TRUE(fs::exists(Temp / "outside/victim.txt"));
    EXPECT_TRUE(fs::exists(Temp / "program/Busy/inside.txt"));
    EXPECT_TRUE(Result.RetryFolders.empty());
}

TEST_F(UninstallerTest, KeysSharedWithOtherProgramsAreReportedNotDeleted)
{
    MakeKey(TRegistryRoot::rrCurrentUser, "Software\\Orvask\\Tavrolin");
    MakeKey(TRegistryRoot::rrCurrentUser, "Software\\Other\\Settings");
    MakeKey(TRegistryRoot::rrCurrentUser, "Software\\Classes\\.txt");
    MakeKey(TRegistryRoot::rrLocalMachine, "Software\\Other");
    MakeKey(TRegistryRoot::rrLocalMachine, "System\\Setup");
    MakeKey(TRegistryRoot::rrClassesRoot, "Tavrolin.Image\\shell");
    Temp.WriteFile("program/Install.ini",
                   "Name=Tavrolin\n"
                   ":2\n"
                   "\\\n"
                   "Software\n"
                   "\\software\\classes\\\n"
                   "Software\\Orvask\\Tavrolin\n"
                   ":1\n"
                   "SYSTEM\n"
                   ":8\n"
                   "\\\n"
                   "Tavrolin.Image\n");
    TScriptedDialogs Dialogs(true);
    const TRemovalResult Result = RemoveInstallation(Run(Dialogs));
    const std::string Shared = "\r  \tThe key holds the settings of other programs too; it was left alone\r";
    EXPECT_EQ(Result.Report, "HKEY_LOCAL_MACHINE\\SYSTEM" + Shared + "HKEY_CURRENT_USER\\" + Shared +
                                 "HKEY_CURRENT_USER\\Software" + Shared + "HKEY_CURRENT_USER\\software\\classes\\" +
                                 Shared + "HKEY_CLASSES_ROOT\\" + Shared);
    ASSERT_EQ(Dialogs.Warnings.size(), 1u);
    EXPECT_TRUE(KeyExists(TRegistryRoot::rrCurrentUser, "Software\\Other\\Settings"));
    EXPECT_TRUE(KeyExists(TRegistryRoot::rrCurrentUser, "Software\\Classes\\.txt"));
    EXPECT_TRUE(KeyExists(TRegistryRoot::rrLocalMachine, "System\\Setup"));
    EXPECT_TRUE(KeyExists(TRegistryRoot::rrLocalMachine, "Software\\Other"));
    EXPECT_FALSE(KeyExists(TRegistryRoot::rrCurrentUser, "Software\\Orvask\\Tavrolin"));
    EXPECT_FALSE(KeyExists(TRegistryRoot::rrClassesRoot, "Tavrolin.Image"));
}

TEST_F(UninstallerTest, LinksAreRemovedAndNeverFollowed)
{
    Temp.WriteFile("outside/keep.txt", "must survive");
    Temp.MakeDir("outside/folder");
    fs::create_symlink(Temp / "outside/keep.txt", Temp / "program/LinkToFile");
    fs::create_symlink(Temp / "outside/folder", Temp / "program/LinkToFolder");
    fs::create_symlink(Temp / "outside", Temp / "program/Through");
    Temp.WriteFile("program/Install.ini",
                   "Name=Tavrolin\n:3\nLinkToFile\nLinkToFolder\\\nThrough\\keep.txt\nThrough\\folder\\\n");
    TScriptedDialogs Dialogs(true);
    const TRemovalResult Result = RemoveInstallation(Run(Dialogs));
    EXPECT_FALSE(fs::exists(fs::symlink_status(Temp / "program/LinkToFile")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(Temp / "program/LinkToFolder")));
    EXPECT_TRUE(fs::exists(Temp / "outside/keep.txt"));
    EXPECT_TRUE(fs::exists(Temp / "outside/folder"));
    const std::string Refused = "\r  \tThe path passes through a link, which is not followed\r";
    EXPECT_EQ(Result.Report, ProgramFolder() + "Through/keep.txt" + Refused + ProgramFolder() + "Through/folder" + Refused);
    EXPECT_TRUE(Result.RetryFolders.empty());
}

TEST_F(UninstallerTest, ALogWithoutANameStillRemovesItsSections)
{
    MakeKey(TRegistryRoot::rrLocalMachine, std::string(UninstallKeyPrefix) + "Other");
    MakeKey(TRegistryRoot::rrCurrentUser, "Software\\Gone");
    Temp.WriteFile("program/file.txt", "x");
    Temp.WriteFile("program/Install.ini", ":2\nSoftware\\Gone\n:3\nfile.txt\n");
    TScriptedDialogs Dialogs(true);
    RemoveInstallation(Run(Dialogs));
    ASSERT_EQ(Dialogs.Questions.size(), 1u);
    EXPECT_EQ(Dialogs.Questions[0], "Do you wish to remove  from the computer?");
    EXPECT_FALSE(KeyExists(TRegistryRoot::rrCurrentUser, "Software\\Gone"));
    EXPECT_FALSE(fs::exists(Temp / "program/file.txt"));
    EXPECT_TRUE(KeyExists(TRegistryRoot::rrLocalMachine, std::string(UninstallKeyPrefix) + "Other"));
}

TEST_F(UninstallerTest, AProgramFolderItemInBothProgramsFoldersIsTriedInEach)
{
    Temp.WriteFile("data/applications/Suite/a.desktop", "");
    Temp.WriteFile("program/Install.ini", "Name=Suite\n:4\nSuite\\a.desktop\nSuite\\\n");
    TScriptedDialogs Dialogs(true);
    const TRemovalResult Result = RemoveInstallation(Run(Dialogs));
    EXPECT_FALSE(fs::exists(Temp / "data/applications/Suite"));
    EXPECT_EQ(Result.RetryFolders, std::vector<std::string>{(Temp / "shared/applications/Suite").string()});
}

TEST_F(UninstallerTest, RegistrationWritesTheEntriesAndStartsRun)
{
    Temp.WriteFile("program/setup/first-run.sh", "#!/bin/sh\nprintf '%s|%s' \"$1\" \"$2\" > \"$0.out\"\n");
    fs::permissions(Temp / "program/setup/first-run.sh", fs::perms::owner_all);
    Temp.WriteFile("program/Install.ini",
                   "Name=Tavrolin 1.0\nIcon=tavrolin.png\nRun=setup/first-run.sh \"two words\" x\n:3\ntavrolin\n:4\nName=Ignored\n");
    TScriptedDialogs Dialogs(true);
    TUninstallRun Registration = Run(Dialogs);
    EXPECT_EQ(RunUninstaller(Registration, {"*"}), 0);
    EXPECT_TRUE(Dialogs.Errors.empty()) << Dialogs.Errors.front().toStdString();
    EXPECT_TRUE(Dialogs.Questions.empty());

    TRegistry Registry(TRegistryRoot::rrLocalMachine);
    ASSERT_TRUE(Registry.OpenKeyReadOnly(std::string(UninstallKeyPrefix) + "Tavrolin 1.0"));
    EXPECT_EQ(Registry.ReadValue("DisplayName"), TRegistryValue::String("Tavrolin 1.0"));
    EXPECT_EQ(Registry.ReadValue("UninstallString"), TRegistryValue::String(ProgramFolder() + "uninstall"));
    EXPECT_EQ(Registry.ReadValue("DisplayIcon"), TRegistryValue::String(ProgramFolder() + "tavrolin.png"));

    EXPECT_EQ(TTempDir::ReadFile(Temp / "data/applications/uninstall-Tavrolin_1.0.desktop"),
              "[Desktop Entry]\nType=Application\nName=Uninstall Tavrolin 1.0\n"
              "Exec=\"" + ProgramFolder() + "uninstall\"\nIcon=" + ProgramFolder() + "tavrolin.png\n"
              "Terminal=false\nCategories=System;\n");

    const fs::path Output = Temp / "program/setup/first-run.sh.out";
    for (int Wait = 0; Wait < 200 && !(fs::exists(Output) && fs::file_size(Output) > 0); ++Wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(TTempDir::ReadFile(Output), "two words|x");

    // Removal takes the entries away again.
    RunUninstaller(Registration, {});
    EXPECT_FALSE(Registry.KeyExists(std::string(UninstallKeyPrefix) + "Tavrolin 1.0"));
    EXPECT_FALSE(fs::exists(Temp / "data/applications/uninstall-Tavrolin_1.0.desktop"));
}

TEST_F(UninstallerTest, FaultyLogsEndInTheErrorBoxAndChangeNothing)
{
    struct TCase {
        const char* Title;
        std::optional<std::string> Log;  // none: no Install.ini at all
        std::vector<std::string> Arguments;
        std::string Error;
    };
    const std::string LogPath = ProgramFolder() + "Install.ini";
    const std::string NoName = "Install.ini names no program: it needs a line \"Name=\" ahead of its sections";
    const TCase Cases[] = {
        {"no log, removal", std::nullopt, {"x"}, "Cannot open file \"" + LogPath + "\". No such file or directory"},
        {"no log, registration", std::nullopt, {"*"}, "Cannot open file \"" + LogPath + "\". No such file or directory"},
        {"registration without a name", std::string(":3\nfile\n"), {"*"}, NoName},
        {"registration without a marker", std::string("Name=Tavrolin\n"), {"*"}, NoName},
        {"registration of a name of delimiters", std::string("Name=\\\\\n:3\n"), {"*"}, NoName},
        {"Run outside the folder", std::string("Name=T\nRun=../../bin/true\n:3\n"), {"*"},
         "The program to start lies outside the program folder: ../../bin/true"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Title);
        fs::remove(LogPath);
        if (Case.Log)
            Temp.WriteFile("program/Install.ini", *Case.Log);
        TScriptedDialogs Dialogs(true);
        EXPECT_EQ(RunUninstaller(Run(Dialogs), Case.Arguments), 1);
        ASSERT_EQ(Dialogs.Errors.size(), 1u);
        EXPECT_EQ(Dialogs.Errors[0].toStdString(), Case.Error);
        EXPECT_TRUE(Dialogs.Questions.empty());
    }
    EXPECT_TRUE(fs::exists(Temp / "program/uninstall"));
    EXPECT_TRUE(fs::is_empty(Temp / "runtime"));
}

TEST_F(UninstallerTest, TheCleanupScriptRemovesTheProgramFolderAfterTheUninstallerHasEnded)
{
    BuildInstallation();
    fs::copy_file(TAVROLIN_BINARY_DIR "/uninstall/uninstall", Temp / "program/uninstall",
                  fs::copy_options::overwrite_existing);
    fs::remove_all(Temp / "program/UserFiles");
    fs::remove(Temp / "program/Unlisted.txt");
    QProcess Uninstaller;
    Uninstaller.setProgram(QString::fromStdString((Temp / "program/uninstall").string()));
    Uninstaller.setArguments({"--answer=yes"});
    Uninstaller.start();
    ASSERT_TRUE(Uninstaller.waitForFinished(20000));
    EXPECT_EQ(Uninstaller.exitCode(), 0) << Uninstaller.readAllStandardError().toStdString();
    EXPECT_EQ(Uninstaller.readAllStandardError().toStdString(), "Question: Do you wish to remove Tavrolin from the computer?\n");
    for (int Wait = 0; Wait < 500 && fs::exists(Temp / "program"); ++Wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(fs::exists(Temp / "program"));
    for (int Wait = 0; Wait < 500 && !fs::is_empty(Temp / "runtime"); ++Wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(fs::is_empty(Temp / "runtime"));  // the script and its folder are gone too
    EXPECT_FALSE(KeyExists(TRegistryRoot::rrCurrentUser, "Software\\Orvask\\Tavrolin"));
}
