#include "app/ShortcutFiles.h"

#include "platform/Exceptions.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

using namespace tavrolin;
using tavrolin::test::TTempDir;
namespace fs = std::filesystem;

namespace {

// The password key goes to a key file in the test's folder (no secret service here).
class ShortcutFiles : public testing::Test {
protected:
    ShortcutFiles()
    {
        for (const char* Name : {"XDG_DATA_HOME", "DBUS_SESSION_BUS_ADDRESS"})
            if (const char* Old = std::getenv(Name))
                Saved.emplace_back(Name, Old);
        setenv("XDG_DATA_HOME", (Temp / "data").c_str(), 1);
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    ~ShortcutFiles() override
    {
        unsetenv("XDG_DATA_HOME");
        for (const auto& [Name, Value] : Saved)
            setenv(Name.c_str(), Value.c_str(), 1);
    }
    TTempDir Temp;
    std::vector<std::pair<std::string, std::string>> Saved;
};

}  // namespace

TEST_F(ShortcutFiles, FTPShortcutsRoundTripWithThePasswordSealed)
{
    const std::string Password = "s3cr3t:@/pass word";
    TFTPShortcutFields Fields;
    Fields.Host = "ftp.example.org";
    Fields.Port = 2121;
    Fields.Directory = "pub/files";
    Fields.User = "anna";
    Fields.StorePassword = true;
    Fields.Password = Password;
    const std::string Location = BuildFTPLocation(Fields);
    EXPECT_EQ(Location.rfind("ftp://anna:{sealed}", 0), 0u) << Location;
    EXPECT_NE(Location.find("@ftp.example.org:2121P/pub/files"), std::string::npos) << Location;

    const fs::path File = Temp / "Shortcuts/My server.shortcut";
    fs::create_directories(File.parent_path());
    WriteShortcutFile(File.string(), Location);
    EXPECT_EQ(TTempDir::ReadFile(File), Location + "\r\n");
    EXPECT_FALSE(tavrolin::test::AnyFileMentions(Temp.Path(), "s3cr3t"));
    EXPECT_FALSE(tavrolin::test::AnyFileMentions(Temp.Path(), "pass word"));

    const std::optional<std::string> Target = ReadShortcutTarget(File.string());
    ASSERT_TRUE(Target);
    EXPECT_EQ(ShortcutKind(*Target), TShortcutKind::skFTP);
    const TFTPShortcutFields Read = ParseFTPLocation(*Target);
    EXPECT_EQ(Read.Host, "ftp.example.org");
    EXPECT_EQ(Read.Port, 2121);
    EXPECT_TRUE(Read.Passive);
    EXPECT_EQ(Read.Directory, "pub/files");
    EXPECT_EQ(Read.User, "anna");
    EXPECT_TRUE(Read.StorePassword);
    EXPECT_EQ(Read.Password, Password);
    EXPECT_EQ(OpenableFTPLocation(*Target), "ftp://anna:" + Password + "@ftp.example.org:2121P/pub/files");

    // The key file is private; another key cannot open the password.
    const fs::path Key = Temp / "data/Tavrolin/secret.key";
    ASSERT_TRUE(fs::exists(Key));
    EXPECT_EQ(fs::status(Key).permissions() & fs::perms::all, fs::perms(0600));
    EXPECT_EQ(fs::status(Key.parent_path()).permissions() & fs::perms::all, fs::perms(0700));
    setenv("XDG_DATA_HOME", (Temp / "other").c_str(), 1);
    EXPECT_THROW(ParseFTPLocation(*Target), Exception);
    // A FIFO planted as the key file is refused, not waited on.
    fs::create_directories(Temp / "fifo/Tavrolin");
    fs::permissions(Temp / "fifo/Tavrolin", fs::perms(0700));
    ASSERT_EQ(::mkfifo((Temp / "fifo/Tavrolin/secret.key").c_str(), 0600), 0);
    setenv("XDG_DATA_HOME", (Temp / "fifo").c_str(), 1);
    EXPECT_THROW(ParseFTPLocation(*Target), Exception);
}

TEST_F(ShortcutFiles, FTPLocationForms)
{
    struct TCase {
        int Port;
        bool Passive;
        const char* User;
        const char* Directory;
        const char* Location;
    };
    const TCase Cases[] = {
        {21, false, "", "", "ftp://host"},
        {2121, true, "", "", "ftp://host:2121P"},
        {21, true, "", "", "ftp://host:P"},
        {2121, false, "bob", "/abs/dir", "ftp://bob@host:2121/abs/dir"},
        {21, false, "me@home", "d", "ftp://me@home@host/d"},
    };
    for (const TCase& Case : Cases) {
        TFTPShortcutFields Fields;
        Fields.Host = "host";
        Fields.Port = Case.Port;
        Fields.Passive = Case.Passive;
        Fields.User = Case.User;
        Fields.Directory = Case.Directory;
        EXPECT_EQ(BuildFTPLocation(Fields), Case.Location);
        const TFTPShortcutFields Read = ParseFTPLocation(Case.Location);
        EXPECT_EQ(Read.Host, "host") << Case.Location;
        EXPECT_EQ(Read.Port, Case.Port) << Case.Location;
        EXPECT_EQ(Read.Passive, Case.Passive) << Case.Location;
        EXPECT_EQ(Read.User, Case.User) << Case.Location;
        EXPECT_FALSE(Read.StorePassword);
    }
    // A plain password of an older file is still read.
    const TFTPShortcutFields Plain = ParseFTPLocation("FTP://joe:pw@host: 990p/x");
    EXPECT_EQ(Plain.Password, "pw");
    EXPECT_TRUE(Plain.StorePassword);
    EXPECT_EQ(Plain.Port, 990);
    EXPECT_TRUE(Plain.Passive);
    EXPECT_THROW(ParseFTPLocation("ftp://host:12x"), Exception);
}

TEST_F(ShortcutFiles, TargetsKindsAndMissingFiles)
{
    Temp.WriteFile("s/Data.shortcut", "/home/anna/Data/\nsecond line ignored\n");
    Temp.WriteFile("s/Old.SHORTCUT", "\"/usr/bin/my editor\" -n %1\r");
    Temp.WriteFile("s/run-me.sh", "#!/bin/sh\n");
    EXPECT_EQ(ReadShortcutTarget((Temp / "s/Data.shortcut").string()), "/home/anna/Data/");
    EXPECT_EQ(ShortcutKind("/home/anna/Data/"), TShortcutKind::skFolder);
    EXPECT_EQ(ReadShortcutTarget((Temp / "s/Old.SHORTCUT").string()), "\"/usr/bin/my editor\" -n %1");
    EXPECT_EQ(ReadShortcutTarget((Temp / "s/run-me.sh").string()), (Temp / "s/run-me.sh").string());
    EXPECT_EQ(ReadShortcutTarget((Temp / "s/gone.shortcut").string()), std::nullopt);
    EXPECT_EQ(ShortcutKind("/usr/bin/gimp %1"), TShortcutKind::skProgram);

    // Writing again under the same name replaces the old target.
    WriteShortcutFile((Temp / "s/Data.shortcut").string(), "/srv/");
    EXPECT_EQ(TTempDir::ReadFile(Temp / "s/Data.shortcut"), "/srv/\r\n");
}

TEST_F(ShortcutFiles, ProgramTargetsBecomeArgumentLists)
{
    const TProgramTarget Target = SplitProgramTarget("  \"/opt/my app/bin\" --open %1 --with=%2 ");
    EXPECT_EQ(Target.Program, "/opt/my app/bin");
    EXPECT_EQ(Target.Parameters, "--open %1 --with=%2");
    EXPECT_EQ(SplitProgramTarget("/usr/bin/gimp").Program, "/usr/bin/gimp");
    EXPECT_EQ(SplitProgramTarget("\"/no/close").Program, "/no/close");
    // Unquoted: the words up to the first blank after which a file is named.
    const std::string Tool = Temp.WriteFile("my tools/run it", "").string();
    EXPECT_EQ(SplitProgramTarget(Tool).Program, Tool);
    EXPECT_EQ(SplitProgramTarget(Tool + " -x %1").Program, Tool);
    EXPECT_EQ(SplitProgramTarget(Tool + " -x %1").Parameters, "-x %1");
    EXPECT_EQ(SplitProgramTarget("gimp  %1").Program, "gimp");
    EXPECT_EQ(SplitProgramTarget("gimp  %1").Parameters, "%1");

    const std::vector<std::string> Files = {"/a/it's.jpg", "/a/$(x) b.jpg"};
    EXPECT_EQ(ProgramArguments("--open %1 --with=%2", Files, "/other/f", true),
              (std::vector<std::string>{"--open", Files[0], Files[1], "--with=/other/f"}));
    EXPECT_EQ(ProgramArguments("-x", Files, "", true), (std::vector<std::string>{"-x", Files[0], Files[1]}));
    EXPECT_EQ(ProgramArguments("-x", Files, "", false), (std::vector<std::string>{"-x"}));
    EXPECT_EQ(ProgramArguments("%1 %2", {}, "", true), (std::vector<std::string>{}));
    EXPECT_EQ(ProgramArguments("\"--file=%1\"", {"/f"}, "", true), (std::vector<std::string>{"--file=/f"}));
}
