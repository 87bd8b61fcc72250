// Copies, moves and deletes tried the way that loses data: a file written over itself
// through a link, a folder moved onto itself or into a bind mount of itself, trees
// deeper than PATH_MAX, hard links, and another file system mounted inside a tree.
#include "panels/FileOperations.h"
#include "platform/DirectoryListing.h"
#include "platform/DirectoryWalk.h"
#include "platform/FileSystem.h"

#include "ScriptedAnswers.h"
#include "support/BindMount.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace tavrolin;
using namespace tavrolin::test;
namespace fs = std::filesystem;
using enum TAnswer;

namespace {

TOperationItem Item(const fs::path& Path, bool IsDirectory)
{
    TOperationItem Result;
    Result.Caption = Path.string();
    Result.IsDirectory = IsDirectory;
    return Result;
}

// Full-path rows, as a drop or the bench tool hands them over.
TOperationOutcome Transfer(TCopyJob::TJobKind Kind, std::vector<TOperationItem> Items, const fs::path& Destination,
                           TScriptedAnswers& Answers)
{
    TOperationRequest Request;
    Request.Items = std::move(Items);
    Request.DestinationDirectory = Destination.string() + "/";
    TSilentProgress Progress;
    TOverwriteMode Mode = owAsk;
    return RunLocalTransfer(Kind, std::move(Request), Answers, Progress, Mode);
}

std::string ErrorOfTransfer(TCopyJob::TJobKind Kind, const fs::path& Source, const fs::path& Destination)
{
    TScriptedAnswers Answers;
    try {
        Transfer(Kind, {Item(Source, true)}, Destination, Answers);
    } catch (const Exception& Error) {
        return Error.Message();
    }
    return "no error";
}

bool Offers(const TScriptedAnswers::TQuestion& Question, TAnswer Answer)
{
    return std::find(Question.Choices.begin(), Question.Choices.end(), Answer) != Question.Choices.end();
}

std::vector<std::string> TreeOf(const fs::path& Folder)
{
    std::vector<std::string> Names;
    for (const auto& Entry : fs::recursive_directory_iterator(Folder))
        Names.push_back(fs::relative(Entry.path(), Folder).string());
    std::sort(Names.begin(), Names.end());
    return Names;
}

}  // namespace

TEST(CopySafety, ALinkIsNeverWrittenOverTheFileItLeadsTo)
{
    // x/a holds the data; the entry written over it leads to it (or it leads to the
    // source). The same-file question comes, without "Yes", and nothing is replaced.
    const struct {
        const char* Title;
        TCopyJob::TJobKind Kind;
        TAnswer Answer;          // to the same-file question
        const char* Link;        // y/a's target
        bool TargetIsTheLink;    // the link sits at the target, the file is the source
        bool Folder;             // the row is a folder merged into x
    } Cases[] = {
        {"move of an absolute link over its file", TCopyJob::jkMove, anNo, "ABS", false, false},
        {"copy of an absolute link over its file", TCopyJob::jkCopy, anRename, "ABS", false, false},
        {"folder merge with a relative link (copy)", TCopyJob::jkCopy, anNo, "../x/a", false, true},
        {"folder merge with a relative link (move)", TCopyJob::jkMove, anNo, "../x/a", false, true},
        {"file copied over a link to itself", TCopyJob::jkCopy, anRename, "../x/a", true, false},
    };
    for (const auto& Case : Cases) {
        TTempDir Dir;
        const fs::path Data = Dir.WriteFile("x/a", "PRECIOUS");
        Dir.MakeDir("y");
        const std::string Link = std::string(Case.Link) == "ABS" ? Data.string() : Case.Link;
        fs::create_symlink(Link, Dir / "y" / "a");
        TScriptedAnswers Answers({Case.Answer});
        if (Case.TargetIsTheLink) {
            // y/a -> ../x/a; copying x/a into y asks, and the file and the link stay.
            TScriptedAnswers Rename({Case.Answer});
            Transfer(Case.Kind, {Item(Data, false)}, Dir / "y", Rename);
            ASSERT_EQ(Rename.Questions.size(), 1u) << Case.Title;
            EXPECT_FALSE(Offers(Rename.Questions[0], anYes)) << Case.Title;
            EXPECT_TRUE(fs::is_symlink(Dir / "y" / "a")) << Case.Title;
            EXPECT_EQ(TTempDir::ReadFile(Dir / "y" / "a (Copy 1)"), "PRECIOUS") << Case.Title;
        } else if (Case.Folder) {
            // src/x merged into x: its link src/x/a leads to x/a, relative to its folder.
            Dir.MakeDir("src/x");
            fs::create_symlink("../" + Link, Dir / "src" / "x" / "a");
            Transfer(Case.Kind, {Item(Dir / "src" / "x", true)}, Dir.Path(), Answers);
            EXPECT_TRUE(fs::is_symlink(Dir / "src" / "x" / "a")) << Case.Title;
        } else {
            Transfer(Case.Kind, {Item(Dir / "y" / "a", false)}, Dir / "x", Answers);
        }
        if (!Case.TargetIsTheLink) {
            ASSERT_EQ(Answers.Questions.size(), 1u) << Case.Title;
            EXPECT_FALSE(Offers(Answers.Questions[0], anYes)) << Case.Title;
            EXPECT_FALSE(Offers(Answers.Questions[0], anYesToAll)) << Case.Title;
            EXPECT_TRUE(fs::is_symlink(Dir / "y" / "a")) << Case.Title;
        }
        EXPECT_FALSE(fs::is_symlink(Data)) << Case.Title;
        EXPECT_EQ(TTempDir::ReadFile(Data), "PRECIOUS") << Case.Title;
    }
}

TEST(CopySafety, YesToAllNeverReachesAFileReachedThroughALink)
{
    TTempDir Dir;
    Dir.WriteFile("x/a", "PRECIOUS");
    Dir.WriteFile("x/b", "old b");
    Dir.WriteFile("y/b", "new b");
    fs::create_symlink("../x/a", Dir / "y" / "a");
    // "Yes to All" for b, then a is the same file: asked again, and No.
    TScriptedAnswers Answers({anYesToAll, anNo});
    Transfer(TCopyJob::jkCopy, {Item(Dir / "y" / "b", false), Item(Dir / "y" / "a", false)}, Dir / "x", Answers);
    EXPECT_EQ(Answers.Questions.size(), 2u);
    EXPECT_EQ(TTempDir::ReadFile(Dir / "x" / "a"), "PRECIOUS");
    EXPECT_EQ(TTempDir::ReadFile(Dir / "x" / "b"), "new b");
}

TEST(CopySafety, AFolderMovedOrCopiedOntoItselfIsRefusedBeforeAnythingIsTouched)
{
    TTempDir Dir;
    Dir.MakeDir("x/d/empty");
    Dir.MakeDir("x/d/also empty");
    Dir.WriteFile("x/d/file", "data");
    fs::create_directory_symlink("x", Dir / "xl");
    const fs::path Bound = Dir.MakeDir("xb");
    TBindMount Mount(Dir / "x", Bound);
    const std::vector<std::string> Before = TreeOf(Dir / "x");
    struct TCase {
        const char* Title;
        fs::path Source;
        fs::path Destination;
    };
    std::vector<TCase> Cases = {
        {"plain", Dir / "x" / "d", Dir / "x"},
        {"through a linked folder", Dir / "xl" / "d", Dir / "x"},
        {"onto the linked folder", Dir / "x" / "d", Dir / "xl"},
    };
    if (Mount.Mounted())
        Cases.push_back({"through a bind mount", Dir / "x" / "d", Bound});
    for (const TCase& Case : Cases) {
        for (const auto Kind : {TCopyJob::jkMove, TCopyJob::jkCopy}) {
            EXPECT_EQ(ErrorOfTransfer(Kind, Case.Source, Case.Destination),
                      "Source and destination directory is the same")
                << Case.Title;
            EXPECT_EQ(TreeOf(Dir / "x"), Before) << Case.Title;
        }
    }
    // A panel's own folder as destination, with rows that are names.
    TOperationRequest Request;
    Request.Items = {Item("d", true)};
    Request.SourceDirectory = (Dir / "xl").string() + "/";
    Request.DestinationDirectory = (Dir / "x").string() + "/";
    TScriptedAnswers Answers;
    TSilentProgress Progress;
    TOverwriteMode Mode = owAsk;
    EXPECT_THROW(RunLocalTransfer(TCopyJob::jkMove, Request, Answers, Progress, Mode), Exception);
    EXPECT_EQ(TreeOf(Dir / "x"), Before);
    if (!Mount.Mounted())
        GTEST_SKIP() << "bind mounts need the superuser; the other cases passed";
}

TEST(CopySafety, AFolderIntoABindMountOfItselfIsRefusedByIdentity)
{
    TTempDir Dir;
    Dir.WriteFile("d/sub/f", "data");
    const fs::path Point = Dir.MakeDir("m");
    TBindMount Mount(Dir / "d", Point);
    if (!Mount.Mounted())
        GTEST_SKIP() << "bind mounts need the superuser";
    for (const auto Kind : {TCopyJob::jkCopy, TCopyJob::jkMove}) {
        EXPECT_EQ(ErrorOfTransfer(Kind, Dir / "d", Point / "sub"), "Cannot copy or move directory to another inside it");
        EXPECT_EQ(ErrorOfTransfer(Kind, Dir / "d", Point), "Cannot copy or move directory to another inside it");
    }
    EXPECT_EQ(TreeOf(Dir / "d"), (std::vector<std::string>{"sub", "sub/f"}));
}

TEST(CopySafety, ASourceHoldingABindMountOfItselfIsCopiedOnceWithAFailure)
{
    TTempDir Dir;
    Dir.WriteFile("d/f", "data");
    const fs::path Loop = Dir.MakeDir("d/loop");
    const fs::path Out = Dir.MakeDir("out");
    TBindMount Mount(Dir / "d", Loop);
    if (!Mount.Mounted())
        GTEST_SKIP() << "bind mounts need the superuser";
    TScriptedAnswers Answers;
    const TOperationOutcome Outcome = Transfer(TCopyJob::jkCopy, {Item(Dir / "d", true)}, Out, Answers);
    EXPECT_EQ(Outcome.Failures, 1);
    EXPECT_NE(Outcome.LastErrorText.find("Cannot copy or move directory to another inside it"), std::string::npos);
    EXPECT_EQ(TreeOf(Out), (std::vector<std::string>{"d", "d/f"}));
}

TEST(CopySafety, HardLinksInsideTheCopiedTreeStayLinks)
{
    TTempDir Dir;
    const fs::path First = Dir.WriteFile("t/a", "shared");
    fs::create_hard_link(First, Dir / "t" / "b");
    Dir.MakeDir("t/sub");
    fs::create_hard_link(First, Dir / "t" / "sub" / "c");
    Dir.WriteFile("t/alone", "own");
    // A name outside the copied tree: the copies still share one inode among them.
    fs::create_hard_link(First, Dir / "outside");
    const fs::path Out = Dir.MakeDir("out");
    TScriptedAnswers Answers;
    EXPECT_EQ(Transfer(TCopyJob::jkCopy, {Item(Dir / "t", true)}, Out, Answers).Failures, 0);
    struct stat A, B, C, Alone, Source;
    ASSERT_EQ(stat((Out / "t" / "a").c_str(), &A), 0);
    ASSERT_EQ(stat((Out / "t" / "b").c_str(), &B), 0);
    ASSERT_EQ(stat((Out / "t" / "sub" / "c").c_str(), &C), 0);
    ASSERT_EQ(stat((Out / "t" / "alone").c_str(), &Alone), 0);
    ASSERT_EQ(stat(First.c_str(), &Source), 0);
    EXPECT_EQ(A.st_ino, B.st_ino);
    EXPECT_EQ(A.st_ino, C.st_ino);
    EXPECT_EQ(A.st_nlink, 3u);
    EXPECT_NE(A.st_ino, Source.st_ino);
    EXPECT_EQ(Alone.st_nlink, 1u);
    EXPECT_EQ(TTempDir::ReadFile(Out / "t" / "sub" / "c"), "shared");
}

namespace {

// A tree whose paths pass PATH_MAX: Levels folders of 200-character names, a file at
// every fourth level. Built and checked through descriptors only.
constexpr int DeepLevels = 30;

std::string DeepName(int Level)
{
    return std::string(196, 'd') + std::to_string(1000 + Level);
}

// Returns the number of files made; Bytes gets their total size.
int MakeDeepTree(const fs::path& Parent, const std::string& Top, std::uint64_t& Bytes)
{
    TDirectory Folder = TDirectory::Open(Parent.string());
    Folder.MakeDirectory(Top, 0755);
    Folder = Folder.Child(Top);
    int Files = 0;
    for (int Level = 0; Level < DeepLevels; ++Level) {
        if (Level % 4 == 3) {
            const std::string Data(std::size_t(Level), 'x');
            const int Fd = openat(Folder.Descriptor(), "file", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            EXPECT_GE(Fd, 0);
            EXPECT_EQ(write(Fd, Data.data(), Data.size()), ssize_t(Data.size()));
            close(Fd);
            ++Files;
            Bytes += Data.size();
        }
        Folder.MakeDirectory(DeepName(Level), 0755);
        Folder = Folder.Child(DeepName(Level));
    }
    return Files;
}

// Counts files (not folders) below Folder/Name; the depth of the path does not matter.
int CountFiles(const TDirectory& Folder, const std::string& Name, std::uint64_t& Bytes)
{
    const TDirectory Inside = Folder.Child(Name);
    int Count = 0;
    for (const TFolderEntry& Entry : Inside.Entries()) {
        if (Entry.Type == TFileType::ftDirectory) {
            Count += CountFiles(Inside, Entry.Name, Bytes);
        } else {
            ++Count;
            Bytes += Inside.Status(Entry.Name).Size;
        }
    }
    return Count;
}

int CountFilesIn(const fs::path& Parent, const std::string& Name, std::uint64_t& Bytes)
{
    Bytes = 0;
    return CountFiles(TDirectory::Open(Parent.string()), Name, Bytes);
}

TOperationRequest RowsIn(const fs::path& Folder, std::vector<TOperationItem> Items, const fs::path& Destination = {})
{
    TOperationRequest Request;
    Request.Items = std::move(Items);
    Request.SourceDirectory = Folder.string() + "/";
    if (!Destination.empty())
        Request.DestinationDirectory = Destination.string() + "/";
    return Request;
}

}  // namespace

TEST(CopySafety, TreesDeeperThanPathMaxAreCountedCopiedMovedAndDeleted)
{
    TTempDir Dir;
    std::uint64_t Bytes = 0;
    const int Files = MakeDeepTree(Dir.MakeDir("src"), "deep", Bytes);
    ASSERT_GT(DeepLevels * 200, PATH_MAX);
    TSilentProgress Progress;
    TOverwriteMode Mode = owAsk;

    EXPECT_EQ(SumDirectoryTree((Dir / "src" / "deep").string(), false, {}), Bytes);

    TScriptedAnswers Copy;
    const TOperationOutcome Copied =
        RunLocalTransfer(TCopyJob::jkCopy, RowsIn(Dir / "src", {Item("deep", true)}, Dir.MakeDir("copy")), Copy,
                         Progress, Mode);
    EXPECT_EQ(Copied.Failures, 0) << Copied.LastErrorText;
    std::uint64_t CopiedBytes = 0;
    EXPECT_EQ(CountFilesIn(Dir / "copy", "deep", CopiedBytes), Files);
    EXPECT_EQ(CopiedBytes, Bytes);

    // Every file not copied is counted, not one for the folder that stopped them.
    Dir.WriteFile("blocked/deep", "a file where the folder would go");
    TScriptedAnswers Blocked;
    const TOperationOutcome Refused =
        RunLocalTransfer(TCopyJob::jkCopy, RowsIn(Dir / "src", {Item("deep", true)}, Dir / "blocked"), Blocked,
                         Progress, Mode);
    EXPECT_EQ(Refused.Failures, Files) << Refused.LastErrorText;

    // A move to another device goes file by file at any depth.
    const fs::path Shm = "/dev/shm";
    struct stat Temp, Other;
    if (stat(Dir.Path().c_str(), &Temp) == 0 && stat(Shm.c_str(), &Other) == 0 && Temp.st_dev != Other.st_dev &&
        access(Shm.c_str(), W_OK) == 0) {
        const fs::path Away = fs::path(Shm) / ("tavrolin-deep-" + std::to_string(getpid()));
        fs::create_directory(Away);
        TScriptedAnswers Move;
        const TOperationOutcome Moved = RunLocalTransfer(
            TCopyJob::jkMove, RowsIn(Dir / "copy", {Item("deep", true)}, Away), Move, Progress, Mode);
        EXPECT_EQ(Moved.Failures, 0) << Moved.LastErrorText;
        EXPECT_FALSE(fs::exists(Dir / "copy" / "deep"));
        std::uint64_t MovedBytes = 0;
        EXPECT_EQ(CountFilesIn(Away, "deep", MovedBytes), Files);
        std::string Error;
        EXPECT_EQ(RemoveTree(Away.string(), Error), 0) << Error;
    }

    for (const fs::path& Folder : {Dir / "src", Dir / "copy"}) {
        if (!fs::exists(Folder / "deep"))
            continue;
        TScriptedAnswers Yes({anYes});
        const TOperationOutcome Deleted = RunDelete(RowsIn(Folder, {Item("deep", true)}), false, Yes, Progress);
        EXPECT_EQ(Deleted.Failures, 0) << Deleted.LastErrorText;
        EXPECT_FALSE(fs::exists(Folder / "deep"));
    }
}

TEST(CopySafety, AMountPointInsideADeletedTreeIsAFailureAndKeepsItsContents)
{
    TTempDir Dir;
    Dir.WriteFile("home/precious", "keep me");
    Dir.WriteFile("build/out.o", "object");
    const fs::path Point = Dir.MakeDir("build/inner/home");
    TBindMount Mount(Dir / "home", Point);
    if (!Mount.Mounted())
        GTEST_SKIP() << "bind mounts need the superuser";
    TSilentProgress Progress;
    for (const bool Recycle : {true, false}) {
        const fs::path DataHome = Dir.MakeDir("data-home");
        setenv("XDG_DATA_HOME", DataHome.c_str(), 1);
        TScriptedAnswers Yes({anYes});
        const TOperationOutcome Outcome = RunDelete(RowsIn(Dir.Path(), {Item("build", true)}), Recycle, Yes, Progress);
        unsetenv("XDG_DATA_HOME");
        EXPECT_EQ(Outcome.Failures, 1) << Recycle;
        ASSERT_EQ(Yes.Reports.size(), 1u) << Recycle;
        const std::string Verb = Recycle ? "recycle" : "delete";
        EXPECT_NE(Yes.Reports[0].find("Cannot " + Verb + " \"" + Point.string() + "\": a file system is mounted there"),
                  std::string::npos)
            << Yes.Reports[0];
        EXPECT_EQ(TTempDir::ReadFile(Dir / "home" / "precious"), "keep me") << Recycle;
        EXPECT_EQ(TTempDir::ReadFile(Point / "precious"), "keep me") << Recycle;
        // A recycle moves nothing; a delete removes all but the mount.
        EXPECT_EQ(fs::exists(Dir / "build" / "out.o"), Recycle);
        EXPECT_FALSE(fs::exists(DataHome / "Trash" / "files" / "build"));
    }
}
