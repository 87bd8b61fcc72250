// The panel's side of the container batch, against a container that keeps its entries
// in a real folder: the calls arrive in protocol order, the confirmations ask the right
// questions, and every batch is ended, also after a cancel.
#include "containers/ArchiveWrapper.h"
#include "panels/FileListModel.h"
#include "panels/FileListView.h"
#include "panels/FileOperations.h"

#include "../panels/ScriptedAnswers.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace tavrolin;
using namespace tavrolin::test;
namespace fs = std::filesystem;
using enum TAnswer;

namespace {

class TFolderContainer : public TArchiveWrapper {
public:
    TFolderContainer(const fs::path& Root, std::uint8_t Caps) : TArchiveWrapper(Root.string() + ".box"), Root(Root)
    {
        Capabilities = Caps;
        for (auto It = fs::recursive_directory_iterator(Root); It != fs::recursive_directory_iterator(); ++It) {
            TFindRecord Record;
            Record.Name = It->path().filename().string();
            std::string Key = fs::relative(It->path(), Root).string();
            if (It->is_directory()) {
                Record.Attributes = faDirectory;
                Key += "/";
            } else {
                Record.Size = std::int64_t(It->file_size());
            }
            if (Record.Name[0] == '.')
                Record.Attributes |= faHidden;
            Entries[Key] = Record;
        }
    }

    std::vector<std::string> Log;

    void ListDirectory(const std::string& PathInside, TFileListModel& List) override
    {
        ListDirectoryFromEntries(PathInside, List);
    }

    void BeginOperation(const TProgressCallback& Progress) override
    {
        TArchiveWrapper::BeginOperation(Progress);
        Log.push_back("begin");
    }
    int ExecuteOperation(const TProgressCallback& Progress) override
    {
        Log.push_back("execute");
        int Failures = 0;
        for (const auto& [From, To] : Queue) {
            if (Progress)
                Progress();
            std::error_code Error;
            fs::copy(From, To, fs::copy_options::overwrite_existing | fs::copy_options::recursive, Error);
            if (Error) {
                ++Failures;
                ErrorText = Error.message();
            } else if (From.rfind(Root.string(), 0) != 0) {
                StoredFiles.push_back(From);
            }
        }
        Queue.clear();
        return Failures;
    }
    void EndOperation() override { Log.push_back("end"); }
    bool ExtractEntry(const std::string& PathInside, const std::string& LocalDestination,
                      const TConfirmEntryEvent& Confirm, int Kind) override
    {
        Log.push_back("extract " + PathInside);
        const auto Found = Entries.find(Kind == ckDirectory ? PathInside + "/" : PathInside);
        if (Found == Entries.end())
            return false;
        std::string Name = LocalDestination;
        if (Confirm && !Confirm(Name, true, Found->second.Size))
            return false;
        Queue.emplace_back((Root / PathInside).string(), Name);
        return true;
    }
    bool PutEntry(const std::string& LocalSource, const std::string& DestinationInside,
                  const TConfirmEntryEvent& Confirm, int) override
    {
        Log.push_back("put " + DestinationInside);
        std::string Name = DestinationInside;
        if (Confirm && !Confirm(Name, Entries.count(DestinationInside) > 0, std::int64_t(fs::file_size(LocalSource))))
            return false;
        Queue.emplace_back(LocalSource, (Root / DestinationInside).string());
        return true;
    }

private:
    fs::path Root;
    std::vector<std::pair<std::string, std::string>> Queue;
};

TOperationItem Row(const std::string& Name, std::uint64_t Size, bool Directory = false)
{
    TOperationItem Item;
    Item.Caption = Name;
    Item.Size = Size;
    Item.IsDirectory = Directory;
    return Item;
}

TEST(ContainerProtocol, CopyOutAsksAndRenamesThroughTheCallback)
{
    TTempDir Dir;
    Dir.WriteFile("box/a.txt", "box a");
    Dir.WriteFile("box/b.txt", "box b");
    Dir.WriteFile("local/a.txt", "local a");
    TFolderContainer Box(Dir / "box", caExtract);
    TOperationRequest Request;
    Request.Items = {Row("a.txt", 5), Row("b.txt", 5), Row("missing", 1)};
    Request.DestinationDirectory = (Dir / "local").string() + "/";
    TScriptedAnswers Answers({anRename});
    TRecordingProgress Progress;
    TOverwriteMode Mode = owAsk;
    const TContainerOutcome Outcome = TransferOutOfContainer(Box, false, Request, Answers, Progress, Mode);
    EXPECT_EQ(Box.Log, (std::vector<std::string>{"begin", "extract a.txt", "extract b.txt", "extract missing",
                                                 "execute", "end"}));
    ASSERT_EQ(Answers.Questions.size(), 1u);
    EXPECT_EQ(Answers.Questions[0].Choices,
              (std::vector<TAnswer>{anYes, anNo, anYesToAll, anNoToAll, anRename, anRenameAll, anCancel}));
    EXPECT_EQ(Outcome.Succeeded, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(Outcome.BytesCopied, 10u);
    EXPECT_EQ(TTempDir::ReadFile(Dir / "local" / "a.txt"), "local a");
    EXPECT_EQ(TTempDir::ReadFile(Dir / "local" / "a (Copy 1).txt"), "box a");
    EXPECT_EQ(TTempDir::ReadFile(Dir / "local" / "b.txt"), "box b");
}

TEST(ContainerProtocol, CancelInACallbackStillEndsTheBatch)
{
    TTempDir Dir;
    Dir.WriteFile("box/a.txt", "box a");
    Dir.WriteFile("local/a.txt", "local a");
    TFolderContainer Box(Dir / "box", caExtract);
    TOperationRequest Request;
    Request.Items = {Row("a.txt", 5)};
    Request.DestinationDirectory = (Dir / "local").string() + "/";
    TScriptedAnswers Answers({anCancel});
    TRecordingProgress Progress;
    TOverwriteMode Mode = owAsk;
    EXPECT_THROW(TransferOutOfContainer(Box, false, Request, Answers, Progress, Mode), EAbort);
    EXPECT_EQ(Box.Log, (std::vector<std::string>{"begin", "extract a.txt", "end"}));
    EXPECT_EQ(TTempDir::ReadFile(Dir / "local" / "a.txt"), "local a");
}

TEST(ContainerProtocol, PutAsksOnceForTheBatchAndForExistingEntries)
{
    TTempDir Dir;
    Dir.WriteFile("box/sub/x.txt", "box x");
    Dir.WriteFile("local/x.txt", "local x");
    Dir.WriteFile("local/y.txt", "local y");
    TFolderContainer Box(Dir / "box", caExtract | caPut);
    TOperationRequest Request;
    Request.Items = {Row("x.txt", 7), Row("y.txt", 7)};
    Request.SourceDirectory = (Dir / "local").string() + "/";
    const struct {
        std::deque<TAnswer> Script;
        bool Move;
        const char* BoxX;
        bool LocalLeft;
    } Cases[] = {
        {{anOK, anNoToAll}, false, "box x", true},
        {{anOK, anYes}, true, "local x", false},
    };
    for (const auto& Case : Cases) {
        TScriptedAnswers Answers(Case.Script);
        TRecordingProgress Progress;
        TOverwriteMode Mode = owAsk;
        TransferIntoContainer(Box, "sub", Case.Move, Request, Answers, Progress, Mode);
        ASSERT_EQ(Answers.Questions.size(), 2u);
        EXPECT_EQ(Answers.Questions[0].Message,
                  std::string(Case.Move ? "Move" : "Copy") + " 2 items\nDestination: " + Box.ArchivePath + "sub/");
        EXPECT_EQ(Answers.Questions[1].Message, "Overwrite \"sub/x.txt\"?");
        EXPECT_EQ(Answers.Questions[1].Choices, (std::vector<TAnswer>{anYes, anNo, anYesToAll, anNoToAll, anCancel}));
        EXPECT_EQ(TTempDir::ReadFile(Dir / "box" / "sub" / "x.txt"), Case.BoxX);
        EXPECT_EQ(TTempDir::ReadFile(Dir / "box" / "sub" / "y.txt"), "local y");
        EXPECT_EQ(fs::exists(Dir / "local" / "y.txt"), Case.LocalLeft);
    }
    TScriptedAnswers No({anCancel});
    TRecordingProgress Progress;
    TOverwriteMode Mode = owAsk;
    EXPECT_THROW(TransferIntoContainer(Box, "", false, Request, No, Progress, Mode), EAbort);
}

TEST(ContainerProtocol, BaseBehaviour)
{
    TTempDir Dir;
    Dir.WriteFile("box/top.txt", "t");
    Dir.WriteFile("box/.hidden", "h");
    Dir.WriteFile("box/folder/inner.txt", "i");
    Dir.WriteFile("box/folder/deeper/more.txt", "m");
    TFolderContainer Box(Dir / "box", caExtract);
    EXPECT_FALSE(Box.MoveOutEntry("top.txt", (Dir / "out").string(), {}, ckFile));
    EXPECT_EQ(Box.Log, std::vector<std::string>{});

    TFileListView List;
    const struct {
        const char* Path;
        bool Hidden;
        std::vector<std::string> Names;
    } Cases[] = {
        {"", true, {".hidden", "folder", "top.txt"}},
        {"", false, {"folder", "top.txt"}},
        {"folder", false, {"deeper", "inner.txt"}},
        {"folder/deeper/", false, {"more.txt"}},
    };
    for (const auto& Case : Cases) {
        List.ClearDirectory();
        List.SetIncludeHiddenFiles(Case.Hidden);
        Box.ListDirectory(Case.Path, List.Model());
        std::vector<std::string> Names;
        for (int Index = 0; Index < List.Model().Count(); ++Index)
            Names.push_back(List.Model().Entry(Index)->Name);
        std::sort(Names.begin(), Names.end());
        EXPECT_EQ(Names, Case.Names) << Case.Path;
    }
    try {
        Box.ListDirectory("nowhere", List.Model());
        ADD_FAILURE();
    } catch (const Exception& Error) {
        EXPECT_EQ(Error.Message(), "Directory not found");
    }
}

}  // namespace
