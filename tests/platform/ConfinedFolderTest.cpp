// Writes below a confined folder: a file shows under its name only once committed, an old
// file stays whole until its replacement is complete, links planted in the destination (also
// after a folder was opened) never lead a write outside, and unsafe names are refused.
#include "platform/ConfinedFolder.h"
#include "platform/Exceptions.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tavrolin;
using namespace tavrolin::test;
namespace fs = std::filesystem;

namespace {

mode_t CurrentUmask()
{
    const mode_t Mask = ::umask(0);
    ::umask(Mask);
    return Mask;
}

std::vector<std::string> NamesIn(const fs::path& Folder)
{
    std::vector<std::string> Names;
    for (const auto& Item : fs::recursive_directory_iterator(Folder))
        Names.push_back(Item.path().lexically_relative(Folder).string());
    std::sort(Names.begin(), Names.end());
    return Names;
}

// Whether the file system of Folder makes unnamed files.
bool UnnamedFilesWork(const fs::path& Folder)
{
    const int Probe = ::open(Folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (Probe < 0)
        return false;
    ::close(Probe);
    return true;
}

TEST(ConfinedFolder, FileHasItsNameOnlyWhenCommitted)
{
    struct TCase {
        const char* Old;  // contents of an existing file of the name, or null
        bool Commit;
        const char* Expected;  // contents under the name afterwards, or null for none
    };
    const TCase Cases[] = {
        {nullptr, true, "new"},
        {nullptr, false, nullptr},
        {"old", true, "new"},
        {"old", false, "old"},
    };
    for (const TCase& Case : Cases) {
        TTempDir Dir;
        if (Case.Old)
            Dir.WriteFile("out/sub/name.txt", Case.Old);
        {
            TConfinedFolder Folder((Dir / "out").string());
            TConfinedFile File(Folder, "sub/name.txt", 0640);
            File.Write("ne", 2);
            // Until the commit an old file keeps its contents.
            if (Case.Old) {
                EXPECT_EQ(TTempDir::ReadFile(Dir / "out/sub/name.txt"), Case.Old);
            } else if (UnnamedFilesWork(Dir / "out/sub")) {
                // A new file has no name at all until then, so a killed program leaves none.
                EXPECT_EQ(NamesIn(Dir / "out"), std::vector<std::string>{"sub"});
            }
            File.Write("w", 1);
            EXPECT_EQ(File.Written(), 3u);
            if (Case.Commit)
                File.Commit(1500000000);
        }
        const fs::path Target = Dir / "out/sub/name.txt";
        SCOPED_TRACE(std::string(Case.Old ? "replacing" : "new") + (Case.Commit ? ", committed" : ", dropped"));
        if (Case.Expected) {
            EXPECT_EQ(TTempDir::ReadFile(Target), Case.Expected);
        } else {
            EXPECT_FALSE(fs::exists(fs::symlink_status(Target)));
        }
        const std::vector<std::string> Left =
            Case.Expected ? std::vector<std::string>{"sub", "sub/name.txt"} : std::vector<std::string>{"sub"};
        EXPECT_EQ(NamesIn(Dir / "out"), Left);
    }
}

TEST(ConfinedFolder, CommittedFileKeepsTimeAndMode)
{
    TTempDir Dir;
    {
        TConfinedFolder Folder((Dir / "out").string());
        TConfinedFile File(Folder, "a/b/c.bin", 0750);
        File.Write("x", 1);
        File.Commit(1500000000);
    }
    struct stat Status;
    ASSERT_EQ(::stat((Dir / "out/a/b/c.bin").c_str(), &Status), 0);
    EXPECT_EQ(Status.st_mode & 0777, 0750u & ~CurrentUmask());
    EXPECT_EQ(Status.st_mtime, 1500000000);
}

TEST(ConfinedFolder, PlantedLinksNeverLeadOutside)
{
    TTempDir Dir;
    Dir.MakeDir("outside");
    Dir.MakeDir("out/folder");
    Dir.WriteFile("outside/victim.txt", "keep");
    fs::create_directory_symlink(Dir / "outside", Dir / "out/linked");
    fs::create_symlink(Dir / "outside/victim.txt", Dir / "out/file-link");
    TConfinedFolder Folder((Dir / "out").string());

    // A link as a folder on the way refuses the write.
    EXPECT_THROW(TConfinedFile(Folder, "linked/new.txt"), Exception);
    EXPECT_THROW(Folder.MakeFolders("linked/deeper"), Exception);
    EXPECT_THROW(Folder.MakeLink("linked/l", "x"), Exception);
    // A link in place of the file is replaced, not written through.
    {
        TConfinedFile File(Folder, "file-link");
        File.Write("new", 3);
        File.Commit();
    }
    EXPECT_FALSE(fs::is_symlink(Dir / "out/file-link"));
    EXPECT_EQ(TTempDir::ReadFile(Dir / "out/file-link"), "new");
    // A folder of the name is not replaced by a file.
    {
        TConfinedFile File(Folder, "folder");
        File.Write("x", 1);
        EXPECT_THROW(File.Commit(), Exception);
    }
    EXPECT_TRUE(fs::is_directory(Dir / "out/folder"));

    // A folder that was opened and is then swapped for a link: the writes stay with the
    // folder that was opened, wherever it was moved inside the destination.
    {
        TConfinedFile File(Folder, "swapped/one.txt");
        File.Write("1", 1);
        File.Commit();
    }
    fs::rename(Dir / "out/swapped", Dir / "out/moved");
    fs::create_directory_symlink(Dir / "outside", Dir / "out/swapped");
    {
        TConfinedFile File(Folder, "swapped/two.txt");
        File.Write("2", 1);
        File.Commit();
    }
    EXPECT_EQ(NamesIn(Dir / "outside"), std::vector<std::string>{"victim.txt"});
    EXPECT_EQ(TTempDir::ReadFile(Dir / "outside/victim.txt"), "keep");
    EXPECT_EQ(TTempDir::ReadFile(Dir / "out/moved/two.txt"), "2");
    // A fresh folder object walks the path again and refuses the link.
    TConfinedFolder Fresh((Dir / "out").string());
    EXPECT_THROW(TConfinedFile(Fresh, "swapped/three.txt"), Exception);
    EXPECT_FALSE(Fresh.Exists("swapped/two.txt"));
    EXPECT_TRUE(Fresh.Exists("moved/two.txt"));
}

TEST(ConfinedFolder, UnsafeNamesAreRefused)
{
    TTempDir Dir;
    TConfinedFolder Folder((Dir / "out").string());
    const std::string Names[] = {"../x", "/abs", "a/../../x", "a/./b", "a//b", "", "a/", std::string("a\0b", 3)};
    for (const std::string& Name : Names) {
        SCOPED_TRACE(Name);
        EXPECT_THROW(TConfinedFile(Folder, Name), Exception);
        EXPECT_THROW(Folder.MakeFolders(Name + "/d"), Exception);
        EXPECT_THROW(Folder.MakeLink(Name, "t"), Exception);
        EXPECT_FALSE(Folder.Exists(Name));
    }
    EXPECT_TRUE(NamesIn(Dir / "out").empty());
    EXPECT_TRUE(NamesIn(Dir.Path()) == std::vector<std::string>{"out"});
}

TEST(ConfinedFolder, ManyFoldersInTurn)
{
    // More folders than stay open at once, visited twice: each file lands in its own folder.
    TTempDir Dir;
    TConfinedFolder Folder((Dir / "out").string());
    for (int Round = 0; Round < 2; ++Round)
        for (int Index = 0; Index < 600; ++Index) {
            TConfinedFile File(Folder, "d" + std::to_string(Index % 300) + "/s/f" + std::to_string(Index) + "-" +
                                           std::to_string(Round));
            File.Write("x", 1);
            File.Commit();
        }
    int Files = 0;
    for (const auto& Item : fs::recursive_directory_iterator(Dir / "out"))
        if (Item.is_regular_file()) {
            ++Files;
            const std::string Name = Item.path().filename().string();
            const int Index = std::stoi(Name.substr(1));
            EXPECT_EQ(Item.path().parent_path().parent_path().filename().string(), "d" + std::to_string(Index % 300));
        }
    EXPECT_EQ(Files, 1200);
}

}  // namespace
