#include "panels/FileOperations.h"
#include "platform/FileSystem.h"

#include "ScriptedAnswers.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sys/stat.h>

using namespace tavrolin;
using namespace tavrolin::test;
namespace fs = std::filesystem;
using enum TAnswer;

namespace {

std::string Slash(const fs::path& Path)
{
    return Path.string() + "/";
}

TOperationItem FileItem(const TTempDir& Dir, const std::string& Name)
{
    TOperationItem Item;
    Item.Caption = Name;
    Item.Size = fs::file_size(Dir / Name);
    return Item;
}

TOperationItem DirectoryItem(const std::string& Name)
{
    TOperationItem Item;
    Item.Caption = Name;
    Item.IsDirectory = true;
    return Item;
}

std::vector<std::string> NamesIn(const fs::path& Folder)
{
    std::vector<std::string> Names;
    for (const auto& Entry : fs::directory_iterator(Folder))
        Names.push_back(Entry.path().filename().string());
    std::sort(Names.begin(), Names.end());
    return Names;
}

// Source folder "src" with files, destination "dst"; copies with scripted answers.
struct TCopyFixture {
    TTempDir Dir;
    fs::path Source = Dir.MakeDir("src");
    fs::path Target = Dir.MakeDir("dst");

    TOperationOutcome Run(TCopyJob::TJobKind Kind, std::vector<TOperationItem> Items, TScriptedAnswers& Answers,
                          TOperationProgress& Progress, const std::string& Mask = "")
    {
        TOperationRequest Request;
        Request.Items = std::move(Items);
        Request.SourceDirectory = Slash(Source);
        Request.DestinationDirectory = Slash(Target);
        Request.NameMask = Mask;
        TOverwriteMode Mode = owAsk;
        return RunLocalTransfer(Kind, std::move(Request), Answers, Progress, Mode);
    }
};

struct TOverwriteCase {
    const char* Title;
    std::deque<TAnswer> Script;
    std::size_t Questions;
    const char* A;  // contents of dst/a.txt afterwards
    const char* B;
    std::vector<std::string> Names;  // of dst afterwards
    bool Aborts;
};

class OverwriteAnswers : public testing::TestWithParam<TOverwriteCase> {};

TEST_P(OverwriteAnswers, TwoConflictingFiles)
{
    const TOverwriteCase& Case = GetParam();
    TCopyFixture F;
    F.Dir.WriteFile("src/a.txt", "new a");
    F.Dir.WriteFile("src/b.txt", "new b");
    F.Dir.WriteFile("dst/a.txt", "old a");
    F.Dir.WriteFile("dst/b.txt", "old b");
    TScriptedAnswers Answers(Case.Script);
    TSilentProgress Progress;
    auto Items = {FileItem(F.Dir, "src/a.txt"), FileItem(F.Dir, "src/b.txt")};
    std::vector<TOperationItem> Rows(Items);
    Rows[0].Caption = "a.txt";
    Rows[1].Caption = "b.txt";
    if (Case.Aborts)
        EXPECT_THROW(F.Run(TCopyJob::jkCopy, Rows, Answers, Progress), EAbort);
    else
        F.Run(TCopyJob::jkCopy, Rows, Answers, Progress);
    EXPECT_EQ(Answers.Questions.size(), Case.Questions) << Case.Title;
    EXPECT_EQ(Answers.Remaining(), 0u);
    ASSERT_FALSE(Answers.Questions.empty());
    EXPECT_EQ(Answers.Questions[0].Message, "Overwrite \"" + Slash(F.Target) + "a.txt\"?");
    EXPECT_EQ(Answers.Questions[0].Choices,
              (std::vector<TAnswer>{anYes, anNo, anYesToAll, anNoToAll, anRename, anRenameAll, anCancel}));
    EXPECT_EQ(TTempDir::ReadFile(F.Target / "a.txt"), Case.A) << Case.Title;
    EXPECT_EQ(TTempDir::ReadFile(F.Target / "b.txt"), Case.B) << Case.Title;
    EXPECT_EQ(NamesIn(F.Target), Case.Names) << Case.Title;
    EXPECT_TRUE(Answers.Reports.empty());
}

const std::vector<std::string> TwoNames = {"a.txt", "b.txt"};
INSTANTIATE_TEST_SUITE_P(
    Copy, OverwriteAnswers,
    testing::Values(
        TOverwriteCase{"yes, no", {anYes, anNo}, 2, "new a", "old b", TwoNames, false},
        TOverwriteCase{"no, yes", {anNo, anYes}, 2, "old a", "new b", TwoNames, false},
        TOverwriteCase{"yes to all", {anYesToAll}, 1, "new a", "new b", TwoNames, false},
        TOverwriteCase{"no to all", {anNoToAll}, 1, "old a", "old b", TwoNames, false},
        TOverwriteCase{"rename, no", {anRename, anNo}, 2, "old a", "old b", {"a (Copy 1).txt", "a.txt", "b.txt"}, false},
        TOverwriteCase{"rename all", {anRenameAll}, 1, "old a", "old b",
                       {"a (Copy 1).txt", "a.txt", "b (Copy 1).txt", "b.txt"}, false},
        TOverwriteCase{"cancel", {anCancel}, 1, "old a", "old b", TwoNames, true},
        TOverwriteCase{"yes, then cancel", {anYes, anCancel}, 2, "new a", "old b", TwoNames, true}));

TEST(CopyJob, YesToAllLastsOneCopy)
{
    TCopyFixture F;
    F.Dir.WriteFile("src/a.txt", "new");
    F.Dir.WriteFile("src/b.txt", "new");
    F.Dir.WriteFile("dst/a.txt", "old");
    F.Dir.WriteFile("dst/b.txt", "old");
    TScriptedAnswers Answers({anYesToAll, anNo});
    TSilentProgress Progress;
    std::vector<TOperationItem> Rows = {FileItem(F.Dir, "src/a.txt"), FileItem(F.Dir, "src/b.txt")};
    Rows[0].Caption = "a.txt";
    Rows[1].Caption = "b.txt";
    F.Run(TCopyJob::jkCopy, Rows, Answers, Progress);
    EXPECT_EQ(Answers.Questions.size(), 1u);
    F.Dir.WriteFile("src/a.txt", "newer");
    F.Run(TCopyJob::jkCopy, {Rows[0]}, Answers, Progress);
    EXPECT_EQ(Answers.Questions.size(), 2u);
    // A single file gets the four-button box.
    EXPECT_EQ(Answers.Questions[1].Choices, (std::vector<TAnswer>{anYes, anNo, anRename, anCancel}));
    EXPECT_EQ(TTempDir::ReadFile(F.Target / "a.txt"), "new");
}

TEST(CopyJob, CopyNames)
{
    TTempDir Dir;
    Dir.WriteFile("photo.jpg", "x");
    Dir.WriteFile("photo (Copy 1).jpg", "x");
    Dir.WriteFile("README", "x");
    Dir.WriteFile("my.dir/file", "x");
    const struct {
        const char* Name;
        const char* Expected;
    } Cases[] = {
        {"photo.jpg", "photo (Copy 2).jpg"},
        {"README", "README (Copy 1)"},
        {"my.dir/file", "my.dir/file (Copy 1)"},
        {"archive.tar.gz", "archive.tar (Copy 1).gz"},
        {".bashrc", ".bashrc (Copy 1)"},
        {".config.old", ".config (Copy 1).old"},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(MakeCopyName(Slash(Dir.Path()) + Case.Name), Slash(Dir.Path()) + Case.Expected);
}

TEST(CopyJob, SameFileThroughALinkedFolderIsNeverTruncated)
{
    TCopyFixture F;
    F.Dir.WriteFile("src/a.txt", "precious");
    fs::remove(F.Target);
    fs::create_directory_symlink(F.Source, F.Target);
    for (TAnswer Answer : {anCancel, anRename}) {
        TScriptedAnswers Answers({Answer});
        TSilentProgress Progress;
        TOperationItem Item = FileItem(F.Dir, "src/a.txt");
        Item.Caption = "a.txt";
        if (Answer == anCancel)
            EXPECT_THROW(F.Run(TCopyJob::jkCopy, {Item}, Answers, Progress), EAbort);
        else
            F.Run(TCopyJob::jkCopy, {Item}, Answers, Progress);
        ASSERT_EQ(Answers.Questions.size(), 1u);
        EXPECT_EQ(Answers.Questions[0].Choices, (std::vector<TAnswer>{anRename, anCancel}));
        EXPECT_EQ(TTempDir::ReadFile(F.Source / "a.txt"), "precious");
    }
    EXPECT_EQ(NamesIn(F.Source), (std::vector<std::string>{"a (Copy 1).txt", "a.txt"}));
    EXPECT_EQ(TTempDir::ReadFile(F.Source / "a (Copy 1).txt"), "precious");
}

TEST(CopyJob, DirectoriesWithMasksAndCounters)
{
    TCopyFixture F;
    F.Dir.WriteFile("src/top1.txt", "1");
    F.Dir.WriteFile("src/top2.txt", "2");
    F.Dir.WriteFile("src/folder.x/in1.txt", "3");
    F.Dir.WriteFile("src/folder.x/in2.txt", "4");
    TScriptedAnswers Answers;
    TSilentProgress Progress;
    std::vector<TOperationItem> Rows = {DirectoryItem("folder.x"), FileItem(F.Dir, "src/top1.txt"),
                                        FileItem(F.Dir, "src/top2.txt")};
    Rows[1].Caption = "top1.txt";
    Rows[2].Caption = "top2.txt";
    const TOperationOutcome Outcome = F.Run(TCopyJob::jkCopy, Rows, Answers, Progress, "n:2.bak");
    EXPECT_EQ(Outcome.Failures, 0);
    EXPECT_TRUE(Outcome.MaskedNames);
    EXPECT_EQ(NamesIn(F.Target), (std::vector<std::string>{"folder.x", "n01.bak", "n02.bak"}));
    EXPECT_EQ(NamesIn(F.Target / "folder.x"), (std::vector<std::string>{"n01.bak", "n02.bak"}));
    EXPECT_EQ(Outcome.BytesCopied, 4u);
}

TEST(CopyJob, MaskCopyInTheSameFolderNeverCopiesItsOwnOutput)
{
    TTempDir Dir;
    Dir.WriteFile("d/a.txt", "a");
    Dir.WriteFile("d/b.txt", "b");
    TOperationRequest Request;
    Request.Items = {DirectoryItem("d")};
    Request.SourceDirectory = Slash(Dir.Path());
    Request.DestinationDirectory = Slash(Dir.Path());
    Request.NameMask = "*.bak";
    TScriptedAnswers Answers;
    TSilentProgress Progress;
    TOverwriteMode Mode = owAsk;
    RunLocalTransfer(TCopyJob::jkCopy, Request, Answers, Progress, Mode);
    EXPECT_EQ(NamesIn(Dir / "d"), (std::vector<std::string>{"a.bak", "a.txt", "b.bak", "b.txt"}));
}

TEST(CopyJob, DirectoryIntoItselfAndSameFolderAreRefused)
{
    TCopyFixture F;
    F.Dir.WriteFile("src/sub/inner/f", "x");
    F.Dir.WriteFile("src/early.txt", "x");
    TScriptedAnswers Answers;
    TSilentProgress Progress;
    TOperationRequest Request;
    TOperationItem Early = FileItem(F.Dir, "src/early.txt");
    Early.Caption = "early.txt";
    Request.Items = {Early, DirectoryItem("sub")};
    Request.SourceDirectory = Slash(F.Source);
    Request.DestinationDirectory = Slash(F.Source / "sub" / "inner");
    TOverwriteMode Mode = owAsk;
    for (TCopyJob::TJobKind Kind : {TCopyJob::jkCopy, TCopyJob::jkMove}) {
        try {
            RunLocalTransfer(Kind, Request, Answers, Progress, Mode);
            ADD_FAILURE();
        } catch (const Exception& Error) {
            EXPECT_EQ(Error.Message(), "Cannot copy or move directory to another inside it");
        }
    }
    // The file row before the directory was copied; the directory's contents were not.
    EXPECT_TRUE(fs::exists(F.Source / "sub" / "inner" / "early.txt"));
    EXPECT_FALSE(fs::exists(F.Source / "sub" / "inner" / "sub"));

    // Through a link that leads inside.
    fs::create_directory_symlink(F.Source / "sub" / "inner", F.Dir / "way-in");
    Request.Items = {DirectoryItem("sub")};
    Request.DestinationDirectory = Slash(F.Dir / "way-in");
    EXPECT_THROW(RunLocalTransfer(TCopyJob::jkCopy, Request, Answers, Progress, Mode), Exception);

    // The same folder by name, and by a link that leads back to it: a move onto itself
    // would otherwise remove the empty folders it cannot move.
    F.Dir.MakeDir("src/sub/empty");
    fs::create_directory_symlink(F.Source, F.Dir / "way-back");
    for (const std::string& Destination : {Request.SourceDirectory, Slash(F.Dir / "way-back")}) {
        Request.DestinationDirectory = Destination;
        for (TCopyJob::TJobKind Kind : {TCopyJob::jkCopy, TCopyJob::jkMove}) {
            try {
                RunLocalTransfer(Kind, Request, Answers, Progress, Mode);
                ADD_FAILURE() << Destination;
            } catch (const Exception& Error) {
                EXPECT_EQ(Error.Message(), "Source and destination directory is the same") << Destination;
            }
        }
    }
    EXPECT_TRUE(fs::is_directory(F.Source / "sub" / "empty"));
    EXPECT_TRUE(Answers.Questions.empty());
}

TEST(CopyJob, LargeFileGoesInBlocksAndCancelKeepsTheOldTarget)
{
    TCopyFixture F;
    const std::string Big(ChunkSize + 5, 'n');
    F.Dir.WriteFile("src/big.bin", Big);
    F.Dir.WriteFile("dst/big.bin", "old contents");
    TOperationItem Item = FileItem(F.Dir, "src/big.bin");
    Item.Caption = "big.bin";

    TScriptedAnswers Answers({anYes});
    TRecordingProgress Progress;
    Progress.CancelAtCheck = 2;  // the first check is the file's own step, the second the first block
    EXPECT_THROW(F.Run(TCopyJob::jkCopy, {Item}, Answers, Progress), EAbort);
    EXPECT_EQ(Progress.FileMaximum, 2);
    EXPECT_EQ(TTempDir::ReadFile(F.Target / "big.bin"), "old contents");
    EXPECT_EQ(NamesIn(F.Target), (std::vector<std::string>{"big.bin"}));

    TScriptedAnswers Again({anYes});
    TRecordingProgress Uncancelled;
    F.Run(TCopyJob::jkCopy, {Item}, Again, Uncancelled);
    EXPECT_EQ(TTempDir::ReadFile(F.Target / "big.bin"), Big);
    ASSERT_EQ(Uncancelled.RemainingTexts.size(), 3u);
    EXPECT_EQ(Uncancelled.RemainingTexts.back().rfind("ETA: 00:00:0", 0), 0u);
}

TEST(CopyJob, LabelNamesWhatIsCopiedOnceCountingIsOver)
{
    TCopyFixture F;
    F.Dir.MakeDir("src/d");
    F.Dir.WriteFile("src/d/small.txt", "s");
    F.Dir.WriteFile("src/d/big.bin", std::string(ChunkSize, 'b'));
    F.Dir.WriteFile("src/z.txt", "z");
    TOperationItem File = FileItem(F.Dir, "src/z.txt");
    File.Caption = "z.txt";
    TScriptedAnswers Answers;
    TRecordingProgress Progress;
    F.Run(TCopyJob::jkCopy, {DirectoryItem("d"), File}, Answers, Progress);

    const std::string Counting = "Counting directory sizes...";
    ASSERT_FALSE(Progress.Labels.empty());
    EXPECT_EQ(Progress.Labels.front(), Counting);
    const auto Copying = std::find_if(Progress.Labels.begin(), Progress.Labels.end(),
                                      [&](const std::string& Label) { return Label != Counting; });
    ASSERT_NE(Copying, Progress.Labels.end());
    // The first row is named at once, and the count's text never comes back.
    EXPECT_EQ(*Copying, Slash(F.Source) + "d");
    EXPECT_EQ(std::find(Copying, Progress.Labels.end(), Counting), Progress.Labels.end());
    EXPECT_EQ(Progress.LabelsAtBlocks, (std::vector<std::string>{Slash(F.Source) + "d/big.bin"}));
    EXPECT_EQ(fs::file_size(F.Target / "d" / "big.bin"), ChunkSize);
}

TEST(CopyJob, BlockPathStartsAtExactlyChunkSize)
{
    const struct {
        std::uint64_t Size;
        int FileProgressShown;
    } Cases[] = {{0, 0}, {ChunkSize - 1, 0}, {ChunkSize, 1}};
    for (const auto& Case : Cases) {
        TCopyFixture F;
        F.Dir.WriteFile("src/f", std::string(Case.Size, 'x'));
        TOperationItem Item = FileItem(F.Dir, "src/f");
        Item.Caption = "f";
        TScriptedAnswers Answers;
        TRecordingProgress Progress;
        F.Run(TCopyJob::jkCopy, {Item}, Answers, Progress);
        EXPECT_EQ(Progress.FileProgressShown, Case.FileProgressShown) << Case.Size;
        EXPECT_EQ(fs::file_size(F.Target / "f"), Case.Size);
    }
}

TEST(CopyJob, SizeLimitFailureIsReportedOnceAndLeavesNoPartialFile)
{
    TCopyFixture F;
    F.Dir.WriteFile("src/small.txt", "fits");
    F.Dir.WriteFile("src/large.bin", std::string(256 * 1024, 'x'));
    std::vector<TOperationItem> Rows = {FileItem(F.Dir, "src/large.bin"), FileItem(F.Dir, "src/small.txt")};
    Rows[0].Caption = "large.bin";
    Rows[1].Caption = "small.txt";
    TScriptedAnswers Answers;
    TSilentProgress Progress;
    const std::uint64_t Saved = FileSizeLimit();
    SetFileSizeLimit(64 * 1024);
    TOperationOutcome Outcome;
    try {
        Outcome = F.Run(TCopyJob::jkCopy, Rows, Answers, Progress);
    } catch (...) {
        SetFileSizeLimit(Saved);
        throw;
    }
    SetFileSizeLimit(Saved);
    EXPECT_EQ(Outcome.Failures, 1);
    EXPECT_EQ(Outcome.Succeeded, (std::vector<bool>{false, true}));
    ASSERT_EQ(Answers.Reports.size(), 1u);
    EXPECT_EQ(Answers.Reports[0], "1 file could not be copied\nFile too large");
    EXPECT_EQ(NamesIn(F.Target), (std::vector<std::string>{"small.txt"}));
}

TEST(CopyJob, LinksAreCopiedAsLinksAndSpecialFilesAreSkipped)
{
    TCopyFixture F;
    F.Dir.WriteFile("outside/keep.txt", "keep");
    F.Dir.WriteFile("src/tree/file.txt", "f");
    fs::create_directory_symlink(F.Dir / "outside", F.Source / "tree" / "link");
    ASSERT_EQ(mkfifo((F.Source / "tree" / "pipe").c_str(), 0600), 0);
    TScriptedAnswers Answers;
    TSilentProgress Progress;
    const TOperationOutcome Outcome = F.Run(TCopyJob::jkCopy, {DirectoryItem("tree")}, Answers, Progress);
    EXPECT_EQ(Outcome.Failures, 1);
    ASSERT_EQ(Answers.Reports.size(), 1u);
    EXPECT_NE(Answers.Reports[0].find("pipe"), std::string::npos);
    EXPECT_TRUE(fs::is_symlink(F.Target / "tree" / "link"));
    EXPECT_EQ(fs::read_symlink(F.Target / "tree" / "link"), F.Dir / "outside");
    EXPECT_FALSE(fs::exists(F.Target / "tree" / "pipe"));

    // A pipe marked on its own is skipped too; opening it would wait for a writer.
    TScriptedAnswers Alone;
    TOperationItem Pipe;
    Pipe.Caption = "tree/pipe";
    EXPECT_EQ(F.Run(TCopyJob::jkCopy, {Pipe}, Alone, Progress).Failures, 1);
    EXPECT_FALSE(fs::exists(fs::symlink_status(F.Target / "tree" / "pipe")));

    // Moving and deleting the tree leave the linked folder alone.
    fs::remove_all(F.Target / "tree");
    fs::remove(F.Source / "tree" / "pipe");
    TScriptedAnswers MoveAnswers;
    F.Run(TCopyJob::jkMove, {DirectoryItem("tree")}, MoveAnswers, Progress);
    TOperationRequest Delete;
    Delete.Items = {DirectoryItem("tree")};
    Delete.SourceDirectory = Slash(F.Target);
    TScriptedAnswers Yes({anYes});
    RunDelete(Delete, false, Yes, Progress);
    EXPECT_FALSE(fs::exists(F.Target / "tree"));
    EXPECT_EQ(TTempDir::ReadFile(F.Dir / "outside" / "keep.txt"), "keep");
}

TEST(CopyJob, ALinkRowShownAsAFolderIsHandledAsTheLink)
{
    TCopyFixture F;
    F.Dir.WriteFile("outside/keep.txt", "keep");
    fs::create_directory_symlink(F.Dir / "outside", F.Source / "linked");
    TSilentProgress Progress;
    TScriptedAnswers Copy;
    EXPECT_EQ(F.Run(TCopyJob::jkCopy, {DirectoryItem("linked")}, Copy, Progress).Failures, 0);
    EXPECT_TRUE(fs::is_symlink(F.Target / "linked"));

    TOperationRequest Delete;
    Delete.Items = {DirectoryItem("linked")};
    Delete.SourceDirectory = Slash(F.Target);
    TScriptedAnswers Yes({anYes});
    RunDelete(Delete, false, Yes, Progress);
    // Asked about as a file, and only the link went.
    EXPECT_EQ(Yes.Questions.at(0).Message, "Delete \"linked\" from \"" + F.Target.string() + "\"?");
    EXPECT_FALSE(fs::exists(fs::symlink_status(F.Target / "linked")));
    EXPECT_EQ(TTempDir::ReadFile(F.Dir / "outside" / "keep.txt"), "keep");
}

TEST(CopyJob, TimesAndModesAreKept)
{
    TCopyFixture F;
    F.Dir.WriteFile("src/tree/run.sh", "#!/bin/sh\n");
    fs::permissions(F.Source / "tree" / "run.sh", fs::perms(0751));
    fs::permissions(F.Source / "tree", fs::perms(0750));
    const auto Stamp = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
    fs::last_write_time(F.Source / "tree" / "run.sh", Stamp);
    fs::last_write_time(F.Source / "tree", Stamp);
    TScriptedAnswers Answers;
    TSilentProgress Progress;
    F.Run(TCopyJob::jkCopy, {DirectoryItem("tree")}, Answers, Progress);
    EXPECT_EQ(fs::status(F.Target / "tree" / "run.sh").permissions(), fs::perms(0751));
    EXPECT_EQ(fs::status(F.Target / "tree").permissions(), fs::perms(0750));
    EXPECT_EQ(fs::last_write_time(F.Target / "tree" / "run.sh"), Stamp);
    EXPECT_EQ(fs::last_write_time(F.Target / "tree"), Stamp);
}

TEST(MoveJob, NeverReplacesWithoutConsent)
{
    TCopyFixture F;
    F.Dir.WriteFile("src/a.txt", "new");
    F.Dir.WriteFile("dst/a.txt", "old");
    TOperationItem Item = FileItem(F.Dir, "src/a.txt");
    Item.Caption = "a.txt";
    TSilentProgress Progress;
    TScriptedAnswers No({anNo});
    const TOperationOutcome Kept = F.Run(TCopyJob::jkMove, {Item}, No, Progress);
    EXPECT_EQ(Kept.Succeeded, std::vector<bool>{false});
    EXPECT_EQ(No.Questions.at(0).Choices, (std::vector<TAnswer>{anYes, anNo, anYesToAll, anNoToAll, anCancel}));
    EXPECT_EQ(TTempDir::ReadFile(F.Target / "a.txt"), "old");
    EXPECT_TRUE(fs::exists(F.Source / "a.txt"));

    TScriptedAnswers Yes({anYes});
    F.Run(TCopyJob::jkMove, {Item}, Yes, Progress);
    EXPECT_EQ(TTempDir::ReadFile(F.Target / "a.txt"), "new");
    EXPECT_FALSE(fs::exists(F.Source / "a.txt"));
}

TEST(MoveJob, MergesIntoAnExistingFolderAndRemovesOnlyAnEmptySource)
{
    TCopyFixture F;
    F.Dir.WriteFile("src/d/one.txt", "1");
    F.Dir.WriteFile("src/d/two.txt", "2 new");
    F.Dir.WriteFile("dst/d/two.txt", "2 old");
    TSilentProgress Progress;
    TScriptedAnswers No({anNo});
    const TOperationOutcome Outcome = F.Run(TCopyJob::jkMove, {DirectoryItem("d")}, No, Progress);
    EXPECT_EQ(Outcome.Failures, 1);  // the source folder is not empty
    EXPECT_EQ(NamesIn(F.Source / "d"), std::vector<std::string>{"two.txt"});
    EXPECT_EQ(NamesIn(F.Target / "d"), (std::vector<std::string>{"one.txt", "two.txt"}));
    EXPECT_EQ(TTempDir::ReadFile(F.Target / "d" / "two.txt"), "2 old");
}

// A folder on another device than the temporary folder, or empty when there is none.
std::string OtherDevice()
{
    struct stat Temp, Shm;
    if (stat(fs::temp_directory_path().c_str(), &Temp) != 0 || stat("/dev/shm", &Shm) != 0)
        return {};
    if (Temp.st_dev == Shm.st_dev || access("/dev/shm", W_OK) != 0)
        return {};
    return "/dev/shm";
}

TEST(MoveJob, AcrossDevicesKeepsTimesAndModes)
{
    const std::string Other = OtherDevice();
    if (Other.empty())
        GTEST_SKIP() << "no second device to move to";
    TTempDir Disk;
    std::string Pattern = Other + "/tavrolin-move-XXXXXX";
    ASSERT_NE(mkdtemp(Pattern.data()), nullptr);
    const fs::path Memory = Pattern;
    struct TCleanup {
        fs::path Path;
        ~TCleanup() { std::error_code Ignored; fs::remove_all(Path, Ignored); }
    } Cleanup{Memory};

    std::ofstream(Memory / "file.txt") << "payload";
    fs::create_directories(Memory / "tree" / "sub");
    std::ofstream(Memory / "tree" / "sub" / "inner.bin") << std::string(ChunkSize + 1, 'z');
    fs::create_symlink("sub/inner.bin", Memory / "tree" / "link");
    fs::permissions(Memory / "file.txt", fs::perms(0640));
    fs::permissions(Memory / "tree" / "sub", fs::perms(0705));
    const auto Stamp = fs::file_time_type::clock::now() - std::chrono::hours(1000);
    fs::last_write_time(Memory / "file.txt", Stamp);
    fs::last_write_time(Memory / "tree" / "sub" / "inner.bin", Stamp);
    fs::last_write_time(Memory / "tree" / "sub", Stamp);

    TOperationRequest Request;
    TOperationItem File;
    File.Caption = "file.txt";
    File.Size = 7;
    Request.Items = {DirectoryItem("tree"), File};
    Request.SourceDirectory = Slash(Memory);
    Request.DestinationDirectory = Slash(Disk.Path());
    TScriptedAnswers Answers;
    TSilentProgress Progress;
    TOverwriteMode Mode = owAsk;
    const TOperationOutcome Outcome = RunLocalTransfer(TCopyJob::jkMove, Request, Answers, Progress, Mode);
    EXPECT_EQ(Outcome.Failures, 0) << (Answers.Reports.empty() ? "" : Answers.Reports[0]);
    EXPECT_EQ(Outcome.Succeeded, (std::vector<bool>{true, true}));
    EXPECT_TRUE(NamesIn(Memory).empty());
    EXPECT_EQ(TTempDir::ReadFile(Disk / "file.txt"), "payload");
    EXPECT_EQ(fs::status(Disk / "file.txt").permissions(), fs::perms(0640));
    EXPECT_EQ(fs::last_write_time(Disk / "file.txt"), Stamp);
    EXPECT_EQ(fs::file_size(Disk / "tree" / "sub" / "inner.bin"), ChunkSize + 1);
    EXPECT_EQ(fs::last_write_time(Disk / "tree" / "sub" / "inner.bin"), Stamp);
    EXPECT_EQ(fs::status(Disk / "tree" / "sub").permissions(), fs::perms(0705));
    EXPECT_EQ(fs::last_write_time(Disk / "tree" / "sub"), Stamp);
    EXPECT_EQ(fs::read_symlink(Disk / "tree" / "link"), "sub/inner.bin");
}

TEST(DeleteJob, QuestionsAndFailures)
{
    TTempDir Dir;
    Dir.WriteFile("a.txt", "a");
    Dir.WriteFile("b.txt", "b");
    Dir.WriteFile("d/inner", "i");
    TOperationRequest Request;
    Request.Items = {DirectoryItem("d"), FileItem(Dir, "a.txt"), FileItem(Dir, "b.txt")};
    Request.Items[1].Caption = "a.txt";
    Request.Items[2].Caption = "b.txt";
    Request.SourceDirectory = Slash(Dir.Path());
    TSilentProgress Progress;

    TScriptedAnswers Single({anNo});
    TOperationRequest One = Request;
    One.Items = {Request.Items[1]};
    RunDelete(One, false, Single, Progress);
    ASSERT_EQ(Single.Questions.size(), 1u);
    EXPECT_EQ(Single.Questions[0].Message, "Delete \"a.txt\" from \"" + Dir.Path().string() + "\"?");
    EXPECT_TRUE(fs::exists(Dir / "a.txt"));

    TScriptedAnswers Both({anYes, anYes});
    const TOperationOutcome Outcome = RunDelete(Request, false, Both, Progress);
    ASSERT_EQ(Both.Questions.size(), 2u);
    EXPECT_EQ(Both.Questions[0].Message, "Delete 3 selected items from \"" + Dir.Path().string() + "\"?");
    EXPECT_EQ(Both.Questions[1].Message, "Delete directory \"d\" and all contents?");
    EXPECT_EQ(Both.Questions[1].Choices, (std::vector<TAnswer>{anYes, anNo, anYesToAll, anCancel}));
    EXPECT_EQ(Outcome.Succeeded, (std::vector<bool>{true, true, true}));
    EXPECT_TRUE(NamesIn(Dir.Path()).empty());

    TScriptedAnswers Missing({anYes});
    const TOperationOutcome Failed = RunDelete(One, false, Missing, Progress);
    EXPECT_EQ(Failed.Failures, 1);
    ASSERT_EQ(Missing.Reports.size(), 1u);
    EXPECT_EQ(Missing.Reports[0], "1 file could not be deleted\nNo such file or directory");
}

TEST(DeleteJob, RecycleGoesToTheFreedesktopTrash)
{
    // The home trash serves files on the home folder's file system only, so home and
    // data folder move into the temporary folder for the test.
    struct TEnvironment {
        const char* Name;
        std::optional<std::string> Saved;
        TEnvironment(const char* Name, const std::string& Value) : Name(Name)
        {
            if (const char* Old = getenv(Name))
                Saved = Old;
            setenv(Name, Value.c_str(), 1);
        }
        ~TEnvironment()
        {
            if (Saved)
                setenv(Name, Saved->c_str(), 1);
            else
                unsetenv(Name);
        }
    };
    TTempDir Dir;
    const fs::path DataHome = Dir.MakeDir("data-home");
    TEnvironment Home("HOME", Dir.MakeDir("home").string());
    TEnvironment Data("XDG_DATA_HOME", DataHome.string());
    Dir.WriteFile("work/photo.jpg", "picture");
    Dir.WriteFile("work/album/one.jpg", "1");
    TOperationRequest Request;
    Request.Items = {DirectoryItem("album"), FileItem(Dir, "work/photo.jpg")};
    Request.Items[1].Caption = "photo.jpg";
    Request.SourceDirectory = Slash(Dir / "work");
    TScriptedAnswers Answers({anYes, anYes});
    TSilentProgress Progress;
    const TOperationOutcome Outcome = RunDelete(Request, true, Answers, Progress);

    TOperationRequest Gone = Request;
    Gone.Items = {Request.Items[1]};
    TScriptedAnswers Again({anYes});
    const TOperationOutcome Refused = RunDelete(Gone, true, Again, Progress);

    EXPECT_EQ(Answers.Questions.at(0).Message, "Recycle 2 selected items from \"" + (Dir / "work").string() + "\"?");
    EXPECT_EQ(Outcome.Failures, 0) << (Answers.Reports.empty() ? "" : Answers.Reports[0]);
    EXPECT_TRUE(NamesIn(Dir / "work").empty());
    EXPECT_EQ(TTempDir::ReadFile(DataHome / "Trash" / "files" / "photo.jpg"), "picture");
    EXPECT_TRUE(fs::exists(DataHome / "Trash" / "files" / "album" / "one.jpg"));
    EXPECT_TRUE(fs::exists(DataHome / "Trash" / "info" / "photo.jpg.trashinfo"));
    // A file the trash cannot take is a failure the user hears about.
    EXPECT_EQ(Refused.Failures, 1);
    EXPECT_EQ(Again.Reports.size(), 1u);

    // A second file of a name already in the trash gets a name of its own there; the
    // info file records where it came from.
    Dir.WriteFile("work/photo.jpg", "second picture");
    TScriptedAnswers Fourth({anYes});
    EXPECT_EQ(RunDelete(Gone, true, Fourth, Progress).Failures, 0);
    EXPECT_EQ(TTempDir::ReadFile(DataHome / "Trash" / "files" / "photo.jpg"), "picture");
    EXPECT_EQ(TTempDir::ReadFile(DataHome / "Trash" / "files" / "photo.jpg.2"), "second picture");
    const std::string Info = TTempDir::ReadFile(DataHome / "Trash" / "info" / "photo.jpg.2.trashinfo");
    EXPECT_EQ(Info.rfind("[Trash Info]\nPath=" + (Dir / "work" / "photo.jpg").string() + "\nDeletionDate=", 0), 0u)
        << Info;

    // A trash that cannot be written refuses: the file stays, never deleted for good.
    fs::remove_all(DataHome / "Trash");
    Dir.WriteFile("data-home/Trash", "not a folder");
    Dir.WriteFile("work/keep.txt", "keep");
    TOperationRequest Keep = Request;
    Keep.Items = {FileItem(Dir, "work/keep.txt")};
    Keep.Items[0].Caption = "keep.txt";
    TScriptedAnswers Third({anYes});
    const TOperationOutcome Kept = RunDelete(Keep, true, Third, Progress);
    EXPECT_EQ(Kept.Failures, 1);
    EXPECT_EQ(Kept.Succeeded, (std::vector<bool>{false}));
    EXPECT_EQ(TTempDir::ReadFile(Dir / "work" / "keep.txt"), "keep");
    ASSERT_EQ(Third.Reports.size(), 1u);
    EXPECT_EQ(Third.Reports[0].rfind("1 file could not be deleted\n", 0), 0u) << Third.Reports[0];
}

TEST(Destination, ParsesFoldersAndMasks)
{
    TTempDir Dir;
    Dir.MakeDir("panel/sub");
    Dir.MakeDir("other");
    const std::string Panel = Slash(Dir / "panel");
    const std::string Root = Slash(Dir.Path());
    const struct {
        std::string Text;
        std::string Directory;
        std::string Mask;
    } Cases[] = {
        {"sub", Panel + "sub/", ""},
        {"..", Root, ""},
        {"../other", Root + "other/", ""},
        {"..\\other", Root + "other/", ""},
        {Root + "other/", Root + "other/", ""},
        {"*.bak", Panel, "*.bak"},
        {"new.txt", Panel, "new.txt"},
        {Root + "other/*.bak", Root + "other/", "*.bak"},
        {"sub/IMG_:3", Panel + "sub/", "IMG_:3"},
    };
    for (const auto& Case : Cases) {
        const TDestination Destination = ParseDestination(Case.Text, Panel, false);
        EXPECT_EQ(Destination.Directory, Case.Directory) << Case.Text;
        EXPECT_EQ(Destination.NameMask, Case.Mask) << Case.Text;
    }
    for (const char* Bad : {"missing/", "missing/x.txt"}) {
        try {
            ParseDestination(Bad, Panel, false);
            ADD_FAILURE() << Bad;
        } catch (const Exception& Error) {
            EXPECT_EQ(Error.Message(), "Destination directory not found");
        }
    }
}

TEST(SpeedSummary, OnlyForLongerCopies)
{
    EXPECT_EQ(SpeedSummary(4096 * 1024, 400), "");
    EXPECT_EQ(SpeedSummary(1024, 5000), "");
    EXPECT_EQ(SpeedSummary(2048 * 1024, 2000), "2,048 KB copied in 2000 ms, 1,024 KB/s");
    EXPECT_EQ(SpeedSummary(std::uint64_t(30) << 30, 20000), "31,457,280 KB copied in 20.00 s, 1,572,864 KB/s");
}

}  // namespace
