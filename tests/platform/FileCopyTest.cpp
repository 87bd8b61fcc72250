#include "platform/FileCopy.h"
#include "platform/FileSystem.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sys/resource.h>

using namespace tavrolin;
using namespace tavrolin::test;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> NamesIn(const fs::path& Folder)
{
    std::vector<std::string> Names;
    for (const auto& Entry : fs::directory_iterator(Folder))
        Names.push_back(Entry.path().filename().string());
    std::sort(Names.begin(), Names.end());
    return Names;
}

int ErrorOf(const std::function<void()>& Action)
{
    try {
        Action();
    } catch (const EFileSystem& Error) {
        return Error.ErrorNumber;
    }
    return 0;
}

TEST(FileCopy, KeepsDataTimesAndMode)
{
    TTempDir Dir;
    const std::string Data(3 * 1024 * 1024 + 17, 'q');
    const fs::path Source = Dir.WriteFile("source.bin", Data);
    fs::permissions(Source, fs::perms(0604));
    const auto Stamp = fs::file_time_type::clock::now() - std::chrono::hours(77);
    fs::last_write_time(Source, Stamp);
    // Small blocks: the callback sees every block and the total.
    std::vector<std::uint64_t> Seen;
    CopyFileWithTimes(Source, (Dir / "copy.bin").string(), TCopyTarget::ctCreateNew, 1 << 20,
                      [&](std::uint64_t Done) { Seen.push_back(Done); });
    EXPECT_EQ(TTempDir::ReadFile(Dir / "copy.bin"), Data);
    EXPECT_EQ(fs::status(Dir / "copy.bin").permissions(), fs::perms(0604));
    EXPECT_EQ(fs::last_write_time(Dir / "copy.bin"), Stamp);
    EXPECT_EQ(Seen, (std::vector<std::uint64_t>{1 << 20, 2 << 20, 3 << 20, Data.size()}));
}

TEST(FileCopy, TargetsAndFailures)
{
    TTempDir Dir;
    const std::string Source = Dir.WriteFile("s", std::string(1 << 20, 's')).string();
    const std::string Target = Dir.WriteFile("t", "old").string();
    const struct {
        const char* Title;
        TCopyTarget Mode;
        bool Abort;
        int Error;
        const char* Left;
    } Cases[] = {
        {"new target refuses an existing file", TCopyTarget::ctCreateNew, false, EEXIST, "old"},
        {"aborted overwrite keeps the old file", TCopyTarget::ctReplace, true, 0, "old"},
    };
    for (const auto& Case : Cases) {
        bool Aborted = false;
        const int Error = ErrorOf([&] {
            try {
                CopyFileWithTimes(Source, Target, Case.Mode, 256 * 1024, [&](std::uint64_t) {
                    if (Case.Abort)
                        throw EAbort();
                });
            } catch (const EAbort&) {
                Aborted = true;
            }
        });
        EXPECT_EQ(Error, Case.Error) << Case.Title;
        EXPECT_EQ(Aborted, Case.Abort) << Case.Title;
        EXPECT_EQ(TTempDir::ReadFile(Target), Case.Left) << Case.Title;
        EXPECT_EQ(NamesIn(Dir.Path()), (std::vector<std::string>{"s", "t"})) << Case.Title;
    }
    CopyFileWithTimes(Source, Target, TCopyTarget::ctReplace, 0, {});
    EXPECT_EQ(fs::file_size(Target), 1u << 20);
    EXPECT_EQ(ErrorOf([&] { CopyFileWithTimes((Dir / "missing").string(), Target, TCopyTarget::ctReplace, 0, {}); }),
              ENOENT);
}

TEST(FileCopy, SizeLimitLeavesNoPartialFile)
{
    TTempDir Dir;
    const std::string Source = Dir.WriteFile("s", std::string(300 * 1024, 's')).string();
    const std::string Target = Dir.WriteFile("t", "old").string();
    const std::uint64_t Saved = FileSizeLimit();
    SetFileSizeLimit(100 * 1024);
    const int NewError = ErrorOf([&] { CopyFileWithTimes(Source, (Dir / "n").string(), TCopyTarget::ctCreateNew, 0, {}); });
    const int ReplaceError = ErrorOf([&] { CopyFileWithTimes(Source, Target, TCopyTarget::ctReplace, 0, {}); });
    SetFileSizeLimit(Saved);
    EXPECT_EQ(NewError, EFBIG);
    EXPECT_EQ(ReplaceError, EFBIG);
    EXPECT_EQ(TTempDir::ReadFile(Target), "old");
    EXPECT_EQ(NamesIn(Dir.Path()), (std::vector<std::string>{"s", "t"}));
}

TEST(FileCopyDeathTest, SizeLimitOfTheShellIsAFailureNotTheEnd)
{
    // The limit as a shell's "ulimit -f" leaves it: no signal handler set up beforehand.
    TTempDir Dir;
    const std::string Source = Dir.WriteFile("s", std::string(300 * 1024, 's')).string();
    const std::string Target = (Dir / "t").string();
    const auto CopyUnderTheLimit = [&] {
        signal(SIGXFSZ, SIG_DFL);
        rlimit Limit;
        getrlimit(RLIMIT_FSIZE, &Limit);
        Limit.rlim_cur = 100 * 1024;
        setrlimit(RLIMIT_FSIZE, &Limit);
        const int Error = ErrorOf([&] { CopyFileWithTimes(Source, Target, TCopyTarget::ctCreateNew, 0, {}); });
        std::_Exit(Error == EFBIG && !fs::exists(Target) ? 0 : 1);
    };
    EXPECT_EXIT(CopyUnderTheLimit(), testing::ExitedWithCode(0), "");
}

TEST(FileSystem, RenamesAndIdentity)
{
    TTempDir Dir;
    const std::string A = Dir.WriteFile("a", "a").string();
    const std::string B = Dir.WriteFile("b", "b").string();
    EXPECT_EQ(ErrorOf([&] { RenameNoReplace(A, B); }), EEXIST);
    EXPECT_EQ(TTempDir::ReadFile(B), "b");
    RenameNoReplace(A, (Dir / "c").string());
    EXPECT_FALSE(fs::exists(A));
    RenameReplace((Dir / "c").string(), B);
    EXPECT_EQ(TTempDir::ReadFile(B), "a");

    fs::create_directory_symlink(Dir.Path(), Dir / "loop");
    EXPECT_TRUE(IsSameFile(B, (Dir / "loop" / "b").string()));
    EXPECT_FALSE(IsSameFile(B, (Dir / "loop").string()));
    EXPECT_EQ(ReadFileStatus((Dir / "loop").string()).Type, TFileType::ftSymlink);
    EXPECT_EQ(ReadFileStatus((Dir / "none").string()).Type, TFileType::ftMissing);
    EXPECT_EQ(CanonicalPath((Dir / "loop" / "b").string()), fs::canonical(B).string());
}

TEST(FileSystem, RemoveTreeDoesNotFollowLinks)
{
    TTempDir Dir;
    Dir.WriteFile("keep/file", "k");
    Dir.WriteFile("gone/sub/file", "g");
    fs::create_directory_symlink(Dir / "keep", Dir / "gone" / "sub" / "link");
    std::string Error;
    EXPECT_EQ(RemoveTree((Dir / "gone").string(), Error), 0) << Error;
    EXPECT_FALSE(fs::exists(Dir / "gone"));
    EXPECT_EQ(TTempDir::ReadFile(Dir / "keep" / "file"), "k");
}

TEST(FileSystem, AbsolutePaths)
{
    const struct {
        const char* Path;
        const char* Base;
        const char* Expected;
    } Cases[] = {
        {"sub", "/a/b", "/a/b/sub"},
        {"..", "/a/b/", "/a"},
        {"../../..", "/a/b", "/"},
        {"./x/./y/", "/a", "/a/x/y"},
        {"/abs//path/", "/ignored", "/abs/path"},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(AbsolutePath(Case.Path, Case.Base), Case.Expected) << Case.Path;
}

}  // namespace
