#include "app/ConsoleLine.h"

#include "panels/ShellWords.h"
#include "platform/FileSystem.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include <filesystem>

using namespace tavrolin;
using tavrolin::test::TTempDir;
namespace fs = std::filesystem;

namespace {

// Waits until Path exists and ends with Ending (the started shell is not waited for).
std::string WaitForFile(const fs::path& Path, const std::string& Ending)
{
    QElapsedTimer Timer;
    Timer.start();
    std::string Text;
    while (Timer.elapsed() < 10000) {
        if (fs::exists(Path)) {
            Text = TTempDir::ReadFile(Path);
            if (Text.size() >= Ending.size() && Text.compare(Text.size() - Ending.size(), Ending.size(), Ending) == 0)
                return Text;
        }
        QThread::msleep(20);
    }
    return Text;
}

}  // namespace

TEST(CommandHistory, MostRecentFirstWithoutDuplicatesAndAtMost64)
{
    TCommandHistory History;
    History.Add("make");
    History.Add("ls -l");
    History.Add("make");
    EXPECT_EQ(History.Entries(), (QStringList{"make", "ls -l"}));
    for (int Index = 0; Index < 70; ++Index)
        History.Add(QString::number(Index));
    EXPECT_EQ(History.Entries().size(), TCommandHistory::MaxEntries);
    EXPECT_EQ(History.Entries().front(), "69");
    EXPECT_EQ(History.Entries().back(), "6");
}

TEST(ConsoleLine, ShellCommandWritesItsOutputAndErrorsToTheOutputFile)
{
    TTempDir Temp;
    Temp.WriteFile("work/it's a file.txt", "");
    const std::string Output = PrepareOutputFile((Temp / "private").string());
    EXPECT_EQ(Output, (Temp / "private/Output").string());
    EXPECT_EQ(fs::status(Temp / "private").permissions() & fs::perms::all, fs::perms(0700));

    // The name comes from a panel: quoted, it reaches ls as one word and runs nothing.
    RunShellCommand("ls " + ShellQuote("it's a file.txt") + " $(echo missing) ; echo done", (Temp / "work").string(),
                    Output);
    const std::string Text = WaitForFile(Output, "done\n");
    EXPECT_NE(Text.find("it's a file.txt\n"), std::string::npos) << Text;
    EXPECT_NE(Text.find("missing"), std::string::npos) << Text;  // the error message of ls

    // A new command starts with a fresh file.
    EXPECT_EQ(PrepareOutputFile((Temp / "private").string() + "/"), Output);
    EXPECT_FALSE(fs::exists(Output));
    EXPECT_TRUE(HasOwnRedirection("ls > list.txt"));
    EXPECT_FALSE(HasOwnRedirection("ls -l"));
}

TEST(ConsoleLine, ProgramsRunWithArgumentsAndNoShell)
{
    TTempDir Temp;
    Temp.MakeDir("work");
    // touch gets the words as they are: no globbing, no command substitution.
    RunConsoleProgram("touch 'a b' $(id) * \"c d\"", (Temp / "work").string());
    const fs::path Work = Temp / "work";
    for (int Tries = 0; Tries < 500 && !fs::exists(Work / "c d"); ++Tries)
        QThread::msleep(10);
    EXPECT_TRUE(fs::exists(Work / "a b"));
    EXPECT_TRUE(fs::exists(Work / "$(id)"));
    EXPECT_TRUE(fs::exists(Work / "*"));
    EXPECT_TRUE(fs::exists(Work / "c d"));

    try {
        RunConsoleProgram("no-such-program-here x", (Temp / "work").string());
        FAIL() << "started a missing program";
    } catch (const EFileSystem& Failure) {
        EXPECT_NE(std::string(Failure.what()).find("No such file or directory"), std::string::npos);
    }
    const std::string Shell = ResolveProgram("sh", "/");
    EXPECT_TRUE(Shell.size() > 3 && Shell.compare(Shell.size() - 3, 3, "/sh") == 0) << Shell;
    EXPECT_EQ(ResolveProgram("./missing", (Temp / "work").string()), "");
}
