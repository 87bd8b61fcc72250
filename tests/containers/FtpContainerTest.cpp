// The FTP container against a real server (pyftpdlib on 127.0.0.1): the location
// grammar and the password, listing in active and passive mode, downloads and uploads
// of trees, rename, make directory, deleting trees, a refused command, the silent
// reconnect after the server's idle time-out, and names that must not leave the
// destination. The password never shows in the panel's path box, history or questions.
#include "containers/ContainerOpener.h"
#include "containers/FTPWrapper.h"
#include "panels/DirectoryView.h"
#include "panels/FileListModel.h"
#include "panels/FileOperations.h"

#include "../panels/ScriptedAnswers.h"
#include "support/FtpServer.h"
#include "support/TempDir.h"

#include "ContainerTestTools.h"

#include <QComboBox>

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

using namespace tavrolin;
using namespace tavrolin::test;
namespace fs = std::filesystem;
using enum TAnswer;

namespace {

std::vector<std::string> Listed(TArchiveWrapper& Ftp, const std::string& Path, bool Hidden = false)
{
    TFileListModel Model;
    Model.IncludeHiddenFiles = Hidden;
    Ftp.ListDirectory(Path, Model);
    std::vector<std::string> Names;
    for (int Row = 0; Row < Model.Count(); ++Row) {
        const TFileEntry& Entry = *Model.Entry(Row);
        Names.push_back(Entry.Name + (Entry.Kind == ekDirectory ? "/" : "") +
                        ((Entry.Attributes & faHidden) ? " hidden" : ""));
    }
    std::sort(Names.begin(), Names.end());
    return Names;
}

std::unique_ptr<TFTPWrapper> Connect(const std::string& Location, const TPasswordPrompt& Prompt = {})
{
    return std::make_unique<TFTPWrapper>(ContainerLocationOf(Location).ArchivePath, TProgressCallback(), Prompt);
}

struct TServerFixture {
    TTempDir Dir;
    std::unique_ptr<TFtpServer> Server;
    explicit TServerFixture(double IdleSeconds = 300)
    {
        Dir.WriteFile("root/pub/a.txt", "aaa");
        Dir.WriteFile("root/pub/sub/deep.txt", "deep");
        Dir.WriteFile("root/.dot", "d");
        Dir.MakeDir("root/empty");
        Server = std::make_unique<TFtpServer>(Dir / "root", "tester", "s3cret pass", IdleSeconds);
    }
};

TEST(FtpContainer, LocationsPasswordsAndListings)
{
    TServerFixture Fixture;
    const TFtpServer& Server = *Fixture.Server;
    const TFtpAddress Address = ParseFtpPrefix("ftp://me:pa:ss@host.example:2121P");
    EXPECT_EQ(Address.User, "me");
    EXPECT_EQ(Address.Password, "pa:ss");
    EXPECT_EQ(Address.Port, 2121);
    EXPECT_TRUE(Address.Passive);
    EXPECT_EQ(Address.Shown, "ftp://me@host.example:2121P");
    EXPECT_EQ(ParseFtpPrefix("ftp://host:P").Port, 21);
    EXPECT_TRUE(ParseFtpPrefix("ftp://host:P").Passive);
    EXPECT_EQ(ParseFtpPrefix("ftp://host").User, "anonymous");

    for (const std::string Flags : {"", "P"}) {
        auto Ftp = Connect(Server.Location("", true, Flags));
        EXPECT_EQ(Ftp->ArchivePath, Server.Location("", false, Flags));
        EXPECT_EQ(Ftp->Capabilities, 63);
        EXPECT_EQ(Listed(*Ftp, ""), (std::vector<std::string>{"empty/", "pub/"}));
        EXPECT_EQ(Listed(*Ftp, "/", true), (std::vector<std::string>{".dot hidden", "empty/", "pub/"}));
        EXPECT_EQ(Listed(*Ftp, "\\pub"), (std::vector<std::string>{"a.txt", "sub/"}));
        EXPECT_EQ(Ftp->CurrentDirectory(), "/pub");
        EXPECT_FALSE(Ftp->ServerGreeting().empty());
        EXPECT_NE(Ftp->ServerGreeting().front().find("Tavrolin test server ready"), std::string::npos);
        EXPECT_EQ(Ftp->ServerGreeting()[Ftp->ServerGreeting().size() - 2], "");
    }

    // No password in the location: asked once, then remembered for the session only.
    int Asked = 0;
    const TPasswordPrompt Prompt = [&](const std::string& User, const std::string& Host, std::string& Password) {
        ++Asked;
        EXPECT_EQ(User, "tester");
        EXPECT_EQ(Host, "127.0.0.1");
        Password = "s3cret pass";
        return true;
    };
    EXPECT_THROW(Connect(Server.Location("", false), [](auto&, auto&, auto&) { return false; }), EAbort);
    Connect(Server.Location("", false), Prompt);
    Connect(Server.Location("", false), Prompt);
    EXPECT_EQ(Asked, 1);
    EXPECT_THROW(Connect("ftp://tester:wrong@127.0.0.1:" + std::to_string(Server.Port())), Exception);

    // The panel's rules: no ".." row at the server's root, one below it.
    TFileListModel Model;
    std::unique_ptr<TArchiveWrapper> Held;
    ListContainerLocation(ContainerLocationOf(Server.Location()), Model, Held);
    EXPECT_EQ(Model.Count(), 2);
    ListContainerLocation(ContainerLocationOf(Server.Location("/pub")), Model, Held);
    EXPECT_EQ(Model.Entry(0)->Kind, ekParent);
}

TEST(FtpContainer, DownloadsUploadsRenamesAndDeletesTrees)
{
    TServerFixture Fixture;
    const TTempDir& Dir = Fixture.Dir;
    auto Ftp = Connect(Fixture.Server->Location("", true, "P"));
    Listed(*Ftp, "/");

    Dir.MakeDir("out");
    {
        TContainerBatch Batch(*Ftp, {});
        EXPECT_TRUE(Ftp->ExtractEntry("/pub", (Dir / "out/pub").string(), {}, ckLookUp));
        EXPECT_FALSE(Ftp->ExtractEntry("/missing", (Dir / "out/missing").string(), {}, ckLookUp));
        EXPECT_EQ(Ftp->ExecuteOperation({}), 0);
    }
    EXPECT_EQ(TreeOf(Dir / "out"), (std::vector<std::string>{"pub/", "pub/a.txt", "pub/sub/", "pub/sub/deep.txt"}));
    EXPECT_EQ(Ftp->CurrentDirectory(), "/");

    // Upload merges into an existing folder, asking about the file that is there.
    Dir.WriteFile("local/pub/a.txt", "new a");
    Dir.WriteFile("local/pub/sub/more.txt", "more");
    Dir.WriteFile("local/single.txt", "single");
    std::vector<std::string> Questions;
    const TConfirmEntryEvent Confirm = [&Questions](std::string& Name, bool Exists, std::int64_t) {
        Questions.push_back(Name + (Exists ? " exists" : ""));
        return true;
    };
    {
        TContainerBatch Batch(*Ftp, {});
        EXPECT_TRUE(Ftp->PutEntry((Dir / "local/pub").string(), "pub", Confirm, ckDirectory));
        EXPECT_TRUE(Ftp->PutEntry((Dir / "local/single.txt").string(), "single.txt", Confirm, ckFile));
        EXPECT_EQ(Ftp->ExecuteOperation({}), 0);
    }
    std::sort(Questions.begin(), Questions.end());
    EXPECT_EQ(Questions, (std::vector<std::string>{"pub/a.txt exists", "pub/sub/more.txt", "single.txt"}));
    EXPECT_EQ(TTempDir::ReadFile(Dir / "root/pub/a.txt"), "new a");
    EXPECT_EQ(TTempDir::ReadFile(Dir / "root/pub/sub/more.txt"), "more");

    EXPECT_TRUE(Ftp->RenameEntry("/single.txt", "/renamed.txt"));
    EXPECT_FALSE(Ftp->RenameEntry("/nothing.txt", "/other.txt"));
    EXPECT_FALSE(Ftp->ErrorText.empty());
    Ftp->MakeDirectory("/made");
    EXPECT_TRUE(fs::is_directory(Dir / "root/made"));
    {
        TContainerBatch Batch(*Ftp, {});
        EXPECT_TRUE(Ftp->DeleteEntry("/pub", ckDirectory));
        EXPECT_TRUE(Ftp->DeleteEntry("/renamed.txt", ckLookUp));
        EXPECT_EQ(Ftp->ExecuteOperation({}), 0);
    }
    EXPECT_EQ(TreeOf(Dir / "root"), (std::vector<std::string>{".dot", "empty/", "made/"}));
    EXPECT_EQ(Listed(*Ftp, "/"), (std::vector<std::string>{"empty/", "made/"}));
}

TEST(FtpContainer, RefusedCommandsReconnectAndUnsafeNames)
{
    TServerFixture Fixture(1.0);
    const TTempDir& Dir = Fixture.Dir;
    auto Ftp = Connect(Fixture.Server->Location());
    Listed(*Ftp, "/pub");

    const std::vector<std::string> Reply = Ftp->RawCommand("DELE nothing-here.txt");
    ASSERT_FALSE(Reply.empty());
    EXPECT_EQ(Reply.front().substr(0, 3), "550");
    EXPECT_THROW(Ftp->RawCommand("NOOP\r\nDELE a.txt"), Exception);
    EXPECT_TRUE(fs::exists(Dir / "root/pub/a.txt"));
    {
        TContainerBatch Batch(*Ftp, {});
        EXPECT_FALSE(Ftp->DeleteEntry("/pub/missing.txt", ckFile));
        EXPECT_EQ(Ftp->ExecuteOperation({}), 1);
        EXPECT_FALSE(Ftp->ErrorText.empty());
    }

    // The server drops the idle connection; the next listing connects again silently
    // and returns to the folder shown.
    std::this_thread::sleep_for(std::chrono::milliseconds(1800));
    EXPECT_EQ(Listed(*Ftp, "/pub"), (std::vector<std::string>{"a.txt", "sub/"}));
    std::this_thread::sleep_for(std::chrono::milliseconds(1800));
    Dir.MakeDir("out");
    {
        TContainerBatch Batch(*Ftp, {});
        EXPECT_TRUE(Ftp->ExtractEntry("/pub/a.txt", (Dir / "out/a.txt").string(), {}, ckFile));
        EXPECT_EQ(Ftp->ExecuteOperation({}), 0);
    }
    EXPECT_EQ(TTempDir::ReadFile(Dir / "out/a.txt"), "aaa");

    // Names a server may send that would leave the destination are not listed or written.
    Dir.WriteFile("root/pub/..\\..\\escape.txt", "e");
    EXPECT_EQ(Listed(*Ftp, "/pub"), (std::vector<std::string>{"a.txt", "sub/"}));
    Listed(*Ftp, "/");
    {
        TContainerBatch Batch(*Ftp, {});
        EXPECT_TRUE(Ftp->ExtractEntry("/pub", (Dir / "out/pub").string(), {}, ckDirectory));
        Ftp->ExecuteOperation({});
    }
    EXPECT_FALSE(fs::exists(Dir / "escape.txt"));
    EXPECT_FALSE(fs::exists(Dir / "out/escape.txt"));
    for (const std::string& Name : TreeOf(Dir / "out"))
        EXPECT_EQ(Name.find('\\'), std::string::npos) << Name;
}

TEST(FtpContainer, ThePasswordStaysOutOfThePanel)
{
    TServerFixture Fixture;
    const TFtpServer& Server = *Fixture.Server;
    InstallContainerOpener(FailingPasswordPrompt());
    TDirectoryFrame Panel;
    Panel.OpenPath(Server.Location("/pub"));
    ASSERT_TRUE(Panel.InContainer());
    Panel.OpenPath(Panel.CurrentPath() + "/sub", "..");
    std::vector<std::string> Seen = Panel.History();
    Seen.push_back(Panel.CurrentPath());
    Seen.push_back(Panel.Container().ArchivePath);
    Seen.push_back(Panel.Archive->ArchivePath);
    for (int Index = 0; Index < Panel.DirectoryEdit->count(); ++Index)
        Seen.push_back(Panel.DirectoryEdit->itemText(Index).toStdString());
    for (const std::string& Text : Seen)
        EXPECT_EQ(Text.find(Server.Password()), std::string::npos) << Text;
    EXPECT_EQ(Panel.CurrentPath(), Server.Location("/pub/sub", false));

    // The "Destination:" question of a copy into the server.
    Fixture.Dir.WriteFile("local/up.txt", "up");
    TOperationRequest Request;
    Request.SourceDirectory = (Fixture.Dir / "local").string() + "/";
    TOperationItem Item;
    Item.Caption = "up.txt";
    Request.Items = {Item};
    TScriptedAnswers Answers({anOK});
    TRecordingProgress Progress;
    TOverwriteMode Mode = owAsk;
    TransferIntoContainer(*Panel.Archive, "/pub/sub/", false, Request, Answers, Progress, Mode);
    ASSERT_FALSE(Answers.Questions.empty());
    EXPECT_EQ(Answers.Questions[0].Message.find(Server.Password()), std::string::npos);
    EXPECT_EQ(TTempDir::ReadFile(Fixture.Dir / "root/pub/sub/up.txt"), "up");
}

}  // namespace
