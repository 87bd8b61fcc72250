#include "platform/Folders.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

using namespace tavrolin;
namespace fs = std::filesystem;

namespace {

// Points XDG_RUNTIME_DIR somewhere else for one test.
class TRuntimeDir {
public:
    explicit TRuntimeDir(const std::string& Value)
    {
        if (const char* Old = std::getenv("XDG_RUNTIME_DIR"))
            Saved = Old, HadValue = true;
        setenv("XDG_RUNTIME_DIR", Value.c_str(), 1);
    }
    ~TRuntimeDir()
    {
        if (HadValue)
            setenv("XDG_RUNTIME_DIR", Saved.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
    }

private:
    std::string Saved;
    bool HadValue = false;
};

unsigned ModeOf(const std::string& Path)
{
    struct stat Status {};
    EXPECT_EQ(lstat(Path.c_str(), &Status), 0);
    return Status.st_mode & 07777;
}

}  // namespace

TEST(ProgramFolder, IsTheFolderOfTheRunningProgram)
{
    const std::string Folder = ProgramFolder();
    ASSERT_FALSE(Folder.empty());
    EXPECT_EQ(Folder.back(), '/');
    EXPECT_TRUE(fs::exists(Folder + "tests_platform"));
}

TEST(UserRuntimeFolder, OnlyAPrivateFolderOfOurs)
{
    test::TTempDir Dir;
    struct TCase {
        const char* Name;
        unsigned Mode;
        bool Accepted;
    };
    for (const TCase& Case : {TCase{"private", 0700, true}, TCase{"group", 0750, false}, TCase{"open", 0777, false}}) {
        const fs::path Folder = Dir.MakeDir(Case.Name);
        chmod(Folder.c_str(), Case.Mode);
        TRuntimeDir Runtime(Folder.string());
        EXPECT_EQ(!UserRuntimeFolder().empty(), Case.Accepted) << Case.Name;
    }
    TRuntimeDir Relative("relative/folder");
    EXPECT_EQ(UserRuntimeFolder(), "");
}

TEST(CreateTempFolder, PrivateNewFolderPerCall)
{
    test::TTempDir Dir;
    chmod(Dir.Path().c_str(), 0700);
    TRuntimeDir Runtime(Dir.Path().string());
    const std::string First = CreateTempFolder();
    const std::string Second = CreateTempFolder();
    EXPECT_NE(First, Second);
    EXPECT_EQ(First.rfind(Dir.Path().string() + "/Tavrolin-", 0), 0u) << First;
    EXPECT_EQ(First.back(), '/');
    EXPECT_EQ(ModeOf(First), 0700u);
    RemoveFolderTree(First);
    RemoveFolderTree(Second);
    EXPECT_FALSE(fs::exists(First));
}

TEST(CreateTempFolder, FallsBackToTheSystemTemporaryFolder)
{
    test::TTempDir Dir;
    chmod(Dir.Path().c_str(), 0755);
    TRuntimeDir Runtime(Dir.Path().string());
    const std::string Folder = CreateTempFolder();
    EXPECT_NE(Folder.rfind(Dir.Path().string(), 0), 0u);
    EXPECT_EQ(ModeOf(Folder), 0700u);
    RemoveFolderTree(Folder);
}

TEST(RemoveFolderTree, RemovesLinksButNeverWhatTheyPointTo)
{
    test::TTempDir Dir;
    const fs::path Outside = Dir.WriteFile("outside/keep.txt", "keep");
    const fs::path Tree = Dir.MakeDir("tree");
    Dir.WriteFile("tree/a.txt", "a");
    Dir.WriteFile("tree/sub/deeper/b.txt", "b");
    fs::create_directory_symlink(Outside.parent_path(), Tree / "sub" / "link-to-folder");
    fs::create_symlink(Outside, Tree / "link-to-file");
    chmod((Tree / "sub" / "deeper").c_str(), 0500);
    RemoveFolderTree(Tree.string() + "/");
    EXPECT_FALSE(fs::exists(fs::symlink_status(Tree)));
    EXPECT_EQ(test::TTempDir::ReadFile(Outside), "keep");
}

TEST(RemoveFolderTree, ALinkGivenAsTheFolderIsOnlyUnlinked)
{
    test::TTempDir Dir;
    const fs::path Target = Dir.WriteFile("target/file.txt", "x");
    fs::create_directory_symlink(Target.parent_path(), Dir / "link");
    RemoveFolderTree((Dir / "link").string());
    EXPECT_FALSE(fs::exists(fs::symlink_status(Dir / "link")));
    EXPECT_TRUE(fs::exists(Target));
}
