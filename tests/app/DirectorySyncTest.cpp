#include "app/DirectorySync.h"

#include "platform/Exceptions.h"
#include "platform/FileCopy.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

using namespace tavrolin;
using tavrolin::test::TTempDir;
namespace fs = std::filesystem;

namespace {

class TRecordedSync : public TSyncEvents {
public:
    void LogLine(const std::string& Line) override { Lines.push_back(Line); }
    std::vector<std::string> Lines;
};

// Every test gets its own trash: XDG_DATA_HOME points into the test's folder.
class DirectorySync : public testing::Test {
protected:
    DirectorySync()
    {
        if (const char* Old = std::getenv("XDG_DATA_HOME"))
            OldDataHome = Old;
        Temp.MakeDir("data");
        setenv("XDG_DATA_HOME", (Temp / "data").c_str(), 1);
    }
    ~DirectorySync() override
    {
        if (OldDataHome.empty())
            unsetenv("XDG_DATA_HOME");
        else
            setenv("XDG_DATA_HOME", OldDataHome.c_str(), 1);
    }

    std::string Source() const { return (Temp / "src").string() + "/"; }
    std::string Destination() const { return (Temp / "dst").string() + "/"; }
    TSyncOutcome Run(bool Subdirectories = true)
    {
        Log = {};
        return SynchronizeDirectories(Source(), Destination(), Subdirectories, Log);
    }
    bool InTrash(const std::string& Name) const { return fs::exists(Temp / "data/Trash/files" / Name); }

    TTempDir Temp;
    TRecordedSync Log;
    std::string OldDataHome;
};

void SetTime(const fs::path& Path, std::int64_t Seconds)
{
    const fs::file_time_type Time = fs::file_time_type::clock::from_sys(
        std::chrono::sys_seconds(std::chrono::seconds(Seconds)));
    fs::last_write_time(Path, Time);
}

}  // namespace

TEST_F(DirectorySync, CopiesNewAndChangedFilesTrashesExtrasAndASecondRunDoesNothing)
{
    Temp.WriteFile("src/same.txt", "same");
    Temp.WriteFile("src/changed.txt", "new text");
    Temp.WriteFile("src/sub/deep/new.txt", "deep");
    Temp.WriteFile("dst/same.txt", "same");
    Temp.WriteFile("dst/changed.txt", "old text");
    Temp.WriteFile("dst/extra.txt", "not in the source");
    Temp.WriteFile("dst/oldsub/x", "x");
    SetTime(Temp / "src/same.txt", 1700000000);
    SetTime(Temp / "dst/same.txt", 1700000000);
    fs::permissions(Temp / "src/changed.txt", fs::perms(0640));
    SetTime(Temp / "src/changed.txt", 1600000000);

    const TSyncOutcome First = Run();
    EXPECT_EQ(Log.Lines, (std::vector<std::string>{
                             "Copy " + Destination() + "changed.txt",
                             "Copy " + Destination() + "sub/deep/new.txt",
                             "Delete " + Destination() + "extra.txt",
                             "Delete " + Destination() + "oldsub",
                             "",
                             "2 files updated and 2 deleted.",
                         }));
    EXPECT_EQ(First.Summary, "2 files updated and 2 deleted.");
    EXPECT_EQ(SyncReport(First), First.Summary);
    EXPECT_EQ(TTempDir::ReadFile(Temp / "dst/changed.txt"), "new text");
    EXPECT_EQ(TTempDir::ReadFile(Temp / "dst/sub/deep/new.txt"), "deep");
    EXPECT_TRUE(InTrash("extra.txt"));
    EXPECT_TRUE(InTrash("oldsub"));
    EXPECT_EQ(fs::status(Temp / "dst/changed.txt").permissions(), fs::perms(0640));
    EXPECT_EQ(fs::last_write_time(Temp / "dst/changed.txt"), fs::last_write_time(Temp / "src/changed.txt"));

    const TSyncOutcome Second = Run();
    EXPECT_EQ(Log.Lines, (std::vector<std::string>{"", "0 files updated and 0 deleted."}));
    EXPECT_EQ(Second.Updated + Second.Deleted, 0);
}

TEST_F(DirectorySync, TopLevelOnlyLeavesFoldersAlone)
{
    Temp.WriteFile("src/a", "a");
    Temp.WriteFile("src/sub/b", "b");
    Temp.WriteFile("dst/othersub/c", "c");
    Run(false);
    EXPECT_TRUE(fs::exists(Temp / "dst/a"));
    EXPECT_FALSE(fs::exists(Temp / "dst/sub"));
    EXPECT_TRUE(fs::exists(Temp / "dst/othersub/c"));
    EXPECT_EQ(Log.Lines.back(), "1 file updated and 0 deleted.");
}

TEST_F(DirectorySync, AFileAndAFolderOfTheSameNameTradePlaces)
{
    Temp.WriteFile("src/thing/inside", "inside");
    Temp.WriteFile("src/other", "now a file");
    Temp.WriteFile("dst/thing", "a file in the way");
    Temp.WriteFile("dst/other/old", "old");
    Run();
    EXPECT_EQ(TTempDir::ReadFile(Temp / "dst/thing/inside"), "inside");
    EXPECT_EQ(TTempDir::ReadFile(Temp / "dst/other"), "now a file");
    EXPECT_TRUE(InTrash("thing"));
    EXPECT_TRUE(InTrash("other"));
    EXPECT_EQ(Log.Lines.front(), "Delete " + Destination() + "other");
    EXPECT_EQ(Log.Lines.back(), "2 files updated and 0 deleted.");
}

TEST_F(DirectorySync, LinksAreCopiedAsLinksAndNeverFollowed)
{
    Temp.WriteFile("outside/secret", "outside the tree");
    Temp.MakeDir("src");
    fs::create_directory_symlink(Temp / "outside", Temp / "src/link");
    Temp.MakeDir("dst");
    fs::create_directory_symlink(Temp / "outside", Temp / "dst/extra-link");
    Run();
    EXPECT_TRUE(fs::is_symlink(Temp / "dst/link"));
    EXPECT_EQ(fs::read_symlink(Temp / "dst/link"), Temp / "outside");
    // The extra link went to the trash; what it pointed at is untouched.
    EXPECT_TRUE(fs::is_symlink(Temp / "data/Trash/files/extra-link"));
    EXPECT_EQ(TTempDir::ReadFile(Temp / "outside/secret"), "outside the tree");
    Run();
    EXPECT_EQ(Log.Lines.back(), "0 files updated and 0 deleted.");
}

TEST_F(DirectorySync, TheChosenFoldersMayBeLinks)
{
    Temp.WriteFile("src/a", "a");
    Temp.MakeDir("real-dst");
    fs::create_directory_symlink(Temp / "real-dst", Temp / "dst");
    Run();
    EXPECT_EQ(TTempDir::ReadFile(Temp / "real-dst/a"), "a");
    EXPECT_TRUE(fs::is_symlink(Temp / "dst"));
    EXPECT_EQ(Log.Lines.back(), "1 file updated and 0 deleted.");
}

TEST_F(DirectorySync, NestedFoldersAreRefused)
{
    Temp.WriteFile("src/inner/x", "x");
    for (const std::string& Target : {Source(), Source() + "inner/", Source() + "new/", (Temp / "").string()}) {
        TRecordedSync Events;
        EXPECT_THROW(SynchronizeDirectories(Source(), Target, true, Events), Exception) << Target;
        EXPECT_TRUE(Events.Lines.empty());
    }
    EXPECT_TRUE(fs::exists(Temp / "src/inner/x"));
    EXPECT_FALSE(fs::exists(Temp / "src/new"));
}

TEST_F(DirectorySync, ARefusingTrashIsAFailureAndNothingIsDeleted)
{
    // A file where the trash folder should be: the trash cannot be made.
    Temp.WriteFile("data/Trash", "");
    Temp.MakeDir("src");
    for (int Index = 0; Index < 25; ++Index)
        Temp.WriteFile("dst/extra" + std::to_string(100 + Index), "keep");
    const TSyncOutcome Outcome = Run();
    EXPECT_EQ(Outcome.Errors.size(), 25u);
    EXPECT_EQ(Outcome.Deleted, 0);
    for (int Index = 0; Index < 25; ++Index)
        EXPECT_TRUE(fs::exists(Temp / ("dst/extra" + std::to_string(100 + Index))));
    EXPECT_EQ(Log.Lines[0], "Delete " + Destination() + "extra100");
    EXPECT_EQ(Log.Lines[1], " - Failed");
    EXPECT_EQ(Log.Lines.back(), "0 files updated and 0 deleted.");

    const std::string Report = SyncReport(Outcome);
    EXPECT_EQ(Report.rfind("0 files updated and 0 deleted.\n\nUnable to delete " + Destination() + "extra100\n", 0), 0u);
    EXPECT_NE(Report.find("extra119\n..."), std::string::npos) << Report;
    EXPECT_EQ(Report.find("extra120"), std::string::npos);
}

TEST_F(DirectorySync, AFailedCopyLeavesTheOldFileAndIsReported)
{
    Temp.WriteFile("src/file", "new");
    Temp.WriteFile("dst/pipe", "old");
    mkfifo((Temp / "src/pipe").c_str(), 0600);
    const TSyncOutcome Outcome = Run();
    EXPECT_EQ(TTempDir::ReadFile(Temp / "dst/file"), "new");
    ASSERT_EQ(Outcome.Errors.size(), 1u);
    EXPECT_EQ(Outcome.Errors[0], "Unable to update " + Destination() + "pipe: Invalid argument");
    EXPECT_EQ(TTempDir::ReadFile(Temp / "dst/pipe"), "old");
    EXPECT_EQ(Log.Lines[1], "Copy " + Destination() + "pipe");
    EXPECT_EQ(Log.Lines[2], " - Failed");
    // No temporary file is left behind.
    for (const auto& Entry : fs::directory_iterator(Temp / "dst"))
        EXPECT_FALSE(IsCopyTemporaryName(Entry.path().filename().string())) << Entry.path();
}
