#include "panels/BatchRename.h"
#include "panels/NameMask.h"
#include "panels/ShellWords.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

using namespace tavrolin;
using tavrolin::test::TTempDir;

namespace {

const std::uint32_t SampleTime = FieldsToDosTime({2024, 3, 7, 14, 5, 36, 0});

std::set<std::string> NamesIn(const std::filesystem::path& Folder)
{
    std::set<std::string> Names;
    for (const auto& Entry : std::filesystem::recursive_directory_iterator(Folder))
        Names.insert(std::filesystem::relative(Entry.path(), Folder).string());
    return Names;
}

std::string FolderOf(const TTempDir& Temp)
{
    return (Temp / "work").string() + "/";
}

// Runs the script with sh and reports its exit status.
int RunScript(const TTempDir& Temp, const std::string& Script)
{
    const auto Path = Temp.WriteFile("undo.sh", Script);
    return std::system(("sh " + ShellQuote(Path.string()) + " 2>/dev/null").c_str());
}

const std::vector<std::string> AwkwardNames = {"a.txt", "it's here.txt", "$(touch pwned).txt", "b`id`.jpg",
                                               "-n starts with dash", "tab\there"};

}  // namespace

TEST(BatchRename, RenamesInOrderAndTheUndoScriptPutsEveryNameBack)
{
    TTempDir Temp;
    std::vector<TBatchFile> Files;
    for (const std::string& Name : AwkwardNames) {
        Temp.WriteFile("work/" + Name, Name);
        Files.push_back({Name, SampleTime});
    }
    const std::set<std::string> Before = NamesIn(Temp / "work");

    const TBatchResult Result = RunBatchRename(TBatchMode::bmAutoRename, FolderOf(Temp), Files, "IMG_:2 *");
    EXPECT_EQ(Result.Failures, 0) << Result.LastError;
    EXPECT_TRUE(std::filesystem::exists(Temp / "work/IMG_01 a.txt"));
    EXPECT_TRUE(std::filesystem::exists(Temp / "work/IMG_02 it's here.txt"));
    EXPECT_EQ(TTempDir::ReadFile(Temp / "work/IMG_03 $(touch pwned).txt"), "$(touch pwned).txt");

    const std::string Script = BatchUndoScript(TBatchMode::bmAutoRename, FolderOf(Temp), "IMG_:2 *", Result);
    EXPECT_EQ(Script.rfind("#!/bin/sh\n# Undo auto rename IMG_:2 *\n", 0), 0u) << Script;
    EXPECT_EQ(RunScript(Temp, Script), 0);
    EXPECT_EQ(NamesIn(Temp / "work"), Before);
    EXPECT_FALSE(std::filesystem::exists(Temp / "work/pwned"));
}

TEST(BatchRename, AnExistingNameIsNeverReplacedAndTheFailureIsReported)
{
    TTempDir Temp;
    Temp.WriteFile("work/one.txt", "one");
    Temp.WriteFile("work/two.txt", "two");
    Temp.WriteFile("work/one.bak", "keep me");
    const std::vector<TBatchFile> Files = {{"one.txt", SampleTime}, {"two.txt", SampleTime}};

    const TBatchResult Result = RunBatchRename(TBatchMode::bmAutoRename, FolderOf(Temp), Files, "*.bak");
    EXPECT_EQ(Result.Failures, 1);
    EXPECT_EQ(Result.Done, (std::vector<bool>{false, true}));
    EXPECT_EQ(TTempDir::ReadFile(Temp / "work/one.bak"), "keep me");
    EXPECT_EQ(TTempDir::ReadFile(Temp / "work/one.txt"), "one");
    EXPECT_EQ(BatchFailureMessage(TBatchMode::bmAutoRename, Result),
              "1 file could not be renamed\nFile exists \"one.txt\" -> \"one.bak\"");
    // Only the rename that happened is undone; the refused one is not "undone" onto the
    // file that was there before.
    const std::string Script = BatchUndoScript(TBatchMode::bmAutoRename, FolderOf(Temp), "*.bak", Result);
    EXPECT_EQ(Script.find("one"), std::string::npos) << Script;
    EXPECT_EQ(RunScript(Temp, Script), 0);
    EXPECT_EQ(NamesIn(Temp / "work"), (std::set<std::string>{"one.bak", "one.txt", "two.txt"}));
}

TEST(BatchRename, UnchangedNamesAndNamesLeavingTheFolder)
{
    TTempDir Temp;
    Temp.WriteFile("work/keep.txt", "");
    Temp.WriteFile("work/away.txt", "");
    const TBatchResult Kept = RunBatchRename(TBatchMode::bmAutoRename, FolderOf(Temp), {{"keep.txt", 0}}, "*");
    EXPECT_EQ(Kept.Failures, 0);
    EXPECT_TRUE(Kept.Moves.empty());
    // A "/" from the mask would move the file elsewhere: a rename stays in its folder.
    Temp.MakeDir("work/sub");
    const TBatchResult Away = RunBatchRename(TBatchMode::bmAutoRename, FolderOf(Temp), {{"away.txt", 0}}, "sub/*");
    EXPECT_EQ(Away.Failures, 1);
    EXPECT_TRUE(std::filesystem::exists(Temp / "work/away.txt"));
    EXPECT_THROW(RunBatchRename(TBatchMode::bmAutoRename, FolderOf(Temp), {{"keep.txt", 0}}, "*\""), Exception);
}

TEST(MoveToSubfolders, MakesTheFoldersAndTheUndoScriptMovesEverythingBack)
{
    TTempDir Temp;
    const std::uint32_t OtherDay = FieldsToDosTime({2024, 3, 8, 9, 0, 0, 0});
    std::vector<TBatchFile> Files;
    for (std::size_t Index = 0; Index < AwkwardNames.size(); ++Index) {
        Temp.WriteFile("work/" + AwkwardNames[Index], "x");
        Files.push_back({AwkwardNames[Index], Index % 2 ? OtherDay : SampleTime});
    }
    Temp.WriteFile("work/2024-03-07/a.txt", "already there");
    const std::set<std::string> Before = NamesIn(Temp / "work");

    const std::string Mask = ":\"yyyy-mm-dd\"";
    const TBatchResult Result = RunBatchRename(TBatchMode::bmMoveToSubfolders, FolderOf(Temp), Files, Mask);
    EXPECT_EQ(Result.Failures, 1);  // a.txt: the day's folder already holds one
    EXPECT_EQ(TTempDir::ReadFile(Temp / "work/2024-03-07/a.txt"), "already there");
    EXPECT_TRUE(std::filesystem::exists(Temp / "work/2024-03-08/it's here.txt"));
    EXPECT_TRUE(std::filesystem::exists(Temp / "work/2024-03-07/$(touch pwned).txt"));
    EXPECT_EQ(BatchFailureMessage(TBatchMode::bmMoveToSubfolders, Result),
              "1 file could not be moved\nFile exists \"a.txt\" -> \"2024-03-07/a.txt\"");

    EXPECT_EQ(RunScript(Temp, BatchUndoScript(TBatchMode::bmMoveToSubfolders, FolderOf(Temp), Mask, Result)), 0);
    std::set<std::string> After = NamesIn(Temp / "work");
    After.erase("2024-03-08");  // the folders made stay, empty
    EXPECT_EQ(After, Before);
}

TEST(MoveToSubfolders, NestedFoldersAndAFileInTheWay)
{
    TTempDir Temp;
    Temp.WriteFile("work/p.jpg", "");
    Temp.WriteFile("work/q.jpg", "");
    Temp.WriteFile("work/blocked", "a file, not a folder");
    const TBatchResult Result = RunBatchRename(TBatchMode::bmMoveToSubfolders, FolderOf(Temp),
                                               {{"p.jpg", SampleTime}, {"q.jpg", SampleTime}}, "x/:\"yyyy\"/:2");
    EXPECT_EQ(Result.Failures, 0) << Result.LastError;
    EXPECT_TRUE(std::filesystem::exists(Temp / "work/x/2024/01/p.jpg"));
    EXPECT_TRUE(std::filesystem::exists(Temp / "work/x/2024/02/q.jpg"));

    Temp.WriteFile("work/r.jpg", "");
    const TBatchResult Blocked =
        RunBatchRename(TBatchMode::bmMoveToSubfolders, FolderOf(Temp), {{"r.jpg", SampleTime}}, "blocked");
    EXPECT_EQ(Blocked.Failures, 1);
    EXPECT_TRUE(std::filesystem::exists(Temp / "work/r.jpg"));
}

TEST(MaskPrompt, PreviewAndHelpLines)
{
    EXPECT_EQ(MaskHelpLines(TBatchMode::bmAutoRename).size(), 9u);
    EXPECT_EQ(MaskHelpLines(TBatchMode::bmMoveToSubfolders).size(), 8u);
    bool Valid = false;
    const TBatchFile First{"my holiday PHOTO.jpg", SampleTime};
    EXPECT_EQ(MaskPreview(TBatchMode::bmAutoRename, "", First, "\"*", Valid), "My Holiday Photo.jpg");
    EXPECT_TRUE(Valid);
    EXPECT_EQ(MaskPreview(TBatchMode::bmMoveToSubfolders, "", First, ":\"yyyy-mm-dd\"", Valid),
              "2024-03-07/my holiday PHOTO.jpg");
    for (const char* Broken : {"*\"", ":\"yyyy", ":x"}) {
        EXPECT_EQ(MaskPreview(TBatchMode::bmAutoRename, "", First, Broken, Valid), "?") << Broken;
        EXPECT_FALSE(Valid);
    }
    EXPECT_EQ(MaskPreview(TBatchMode::bmAutoRename, "", First, "", Valid), "");
    EXPECT_FALSE(Valid);
    const std::string Preview = "x";
    const std::string Prompt = MaskPrompt(TBatchMode::bmAutoRename, &Preview);
    EXPECT_EQ(Prompt.rfind("Special symbols for use in the mask:\n>x", 0), 0u);
    EXPECT_NE(Prompt.find("upper case\n\n\"x\"\n\nMask:"), std::string::npos) << Prompt;
}

TEST(ShellWords, QuotedNamesReachShAsOneLiteralWord)
{
    TTempDir Temp;
    for (const std::string& Name : AwkwardNames) {
        const std::string Command = "printf %s " + ShellQuote(Name) + " > " + ShellQuote((Temp / "out").string());
        ASSERT_EQ(std::system(Command.c_str()), 0) << Command;
        EXPECT_EQ(TTempDir::ReadFile(Temp / "out"), Name);
        EXPECT_EQ(SplitShellWords("cat " + ShellQuote(Name)), (std::vector<std::string>{"cat", Name}));
    }
    EXPECT_FALSE(std::filesystem::exists(Temp / "pwned"));
}

TEST(ShellWords, SplitsLikeTheShellWithoutExpanding)
{
    struct TCase {
        const char* Text;
        std::vector<std::string> Words;
    };
    const TCase Cases[] = {
        {"", {}},
        {"   ", {}},
        {"ls -l  /tmp", {"ls", "-l", "/tmp"}},
        {"\"/opt/my app/run\" a\\ b", {"/opt/my app/run", "a b"}},
        {"echo 'x \"y\"' \"a\\\"b\" $(HOME) *", {"echo", "x \"y\"", "a\"b", "$(HOME)", "*"}},
        {"a''b \"\"", {"ab", ""}},
    };
    for (const TCase& Case : Cases)
        EXPECT_EQ(SplitShellWords(Case.Text), Case.Words) << Case.Text;
    EXPECT_THROW(SplitShellWords("echo 'open"), Exception);
    EXPECT_THROW(SplitShellWords("echo \"open"), Exception);
}
