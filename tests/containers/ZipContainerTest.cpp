// The ZIP container on archives made by the real zip tool and by Python's zipfile:
// listing with made-up folders, extraction (a folder tree, a renamed target, names that
// try to leave the destination, link members, a damaged member), adding with the
// "newer" rule, deleting down to an empty archive, and a move that skips a file.
#include "containers/ContainerOpener.h"
#include "containers/ZIPArchiveWrapper.h"
#include "panels/FileListModel.h"
#include "panels/FileOperations.h"

#include "../panels/ScriptedAnswers.h"
#include "support/TempDir.h"

#include "ContainerTestTools.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace tavrolin;
using namespace tavrolin::test;
namespace fs = std::filesystem;
using enum TAnswer;

namespace {

// A ZIP file written by Python's zipfile with members of exactly these names.
void PythonZip(const fs::path& Archive, const std::string& Members)
{
    RunShell("/usr/bin/python3 -c \"import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1],'w')\n" + Members +
        "\nz.close()\" '" + Archive.string() + "'");
}

std::vector<std::string> Listed(TArchiveWrapper& Archive, const std::string& Path, bool Hidden = false)
{
    return ListedNames(Archive, Path, Hidden);
}

int Extract(TArchiveWrapper& Zip, const std::vector<std::pair<std::string, int>>& Rows, const fs::path& Destination,
            const TConfirmEntryEvent& Confirm = {})
{
    TContainerBatch Batch(Zip, {});
    for (const auto& [Path, Kind] : Rows)
        Zip.ExtractEntry(Path, (Destination / fs::path(Path).filename()).string(), Confirm, Kind);
    return Zip.ExecuteOperation({});
}

TEST(ZipContainer, ListsFoldersMadeUpFromMemberPaths)
{
    TTempDir Dir;
    PythonZip(Dir / "a.zip", "z.writestr('x/y/z.txt','zzz')\nz.writestr('x/.dot','d')\nz.writestr('top.txt','t')");
    TZIPArchiveWrapper Zip((Dir / "a.zip").string(), {});
    EXPECT_EQ(Zip.Capabilities, caExtract | caPut | caDelete);
    EXPECT_EQ(Listed(Zip, ""), (std::vector<std::string>{"top.txt", "x/"}));
    EXPECT_EQ(Listed(Zip, "x"), (std::vector<std::string>{"y/"}));
    EXPECT_EQ(Listed(Zip, "x/", true), (std::vector<std::string>{".dot", "y/"}));
    EXPECT_EQ(Listed(Zip, "x/y"), (std::vector<std::string>{"z.txt"}));
    EXPECT_THROW(Listed(Zip, "nowhere"), Exception);

    // The location rule and the panel's ".." row.
    TFileListModel Model;
    std::unique_ptr<TArchiveWrapper> Held;
    ListContainerLocation(ContainerLocationOf((Dir / "a.zip").string() + "/x/y/"), Model, Held);
    ASSERT_EQ(Model.Count(), 2);
    EXPECT_EQ(Model.Entry(0)->Kind, ekParent);
    TArchiveWrapper* First = Held.get();
    ListContainerLocation(ContainerLocationOf((Dir / "a.zip").string()), Model, Held);
    EXPECT_EQ(Held.get(), First) << "the open archive is reused";
    EXPECT_THROW(TZIPArchiveWrapper((Dir.WriteFile("bad.zip", "not a zip at all")).string(), {}), Exception);
}

TEST(ZipContainer, ExtractsFoldersAndTheConfirmedName)
{
    TTempDir Dir;
    Dir.WriteFile("src/d/one.txt", "1");
    Dir.WriteFile("src/d/sub/two.txt", "22");
    Dir.MakeDir("src/d/empty");
    Dir.WriteFile("src/f.txt", "ffff");
    RunShell("cd '" + (Dir / "src").string() + "' && zip -qr ../t.zip d f.txt");
    TZIPArchiveWrapper Zip((Dir / "t.zip").string(), {});
    Dir.MakeDir("out");
    EXPECT_EQ(Extract(Zip, {{"d", ckDirectory}, {"f.txt", ckFile}}, Dir / "out"), 0);
    EXPECT_EQ(TreeOf(Dir / "out"),
              (std::vector<std::string>{"d/", "d/empty/", "d/one.txt", "d/sub/", "d/sub/two.txt", "f.txt"}));
    EXPECT_EQ(TTempDir::ReadFile(Dir / "out/d/sub/two.txt"), "22");

    // The target the user confirmed is written, never the member's own name.
    int Asked = 0;
    const TConfirmEntryEvent Rename = [&Asked](std::string& Name, bool AllowRename, std::int64_t Size) {
        ++Asked;
        EXPECT_TRUE(AllowRename);
        EXPECT_EQ(Size, 4);
        Name = fs::path(Name).replace_filename("renamed.txt").string();
        return true;
    };
    EXPECT_EQ(Extract(Zip, {{"f.txt", ckFile}}, Dir / "out", Rename), 0);
    EXPECT_EQ(Asked, 1);
    EXPECT_EQ(TTempDir::ReadFile(Dir / "out/renamed.txt"), "ffff");
    EXPECT_EQ(TTempDir::ReadFile(Dir / "out/f.txt"), "ffff");
}

TEST(ZipContainer, NamesNeverLeaveTheDestination)
{
    TTempDir Dir;
    PythonZip(Dir / "evil.zip",
              "z.writestr('../up.txt','u')\nz.writestr('/abs.txt','a')\nz.writestr('C:\\\\\\\\win\\\\\\\\x.txt','w')\n"
              "z.writestr('a/../../deep.txt','d')\nz.writestr('via/pwned.txt','p')\n"
              "i=zipfile.ZipInfo('link')\ni.external_attr=(0o120777<<16)\ni.create_system=3\nz.writestr(i,'/etc/passwd')");
    Dir.MakeDir("dest/inner");
    Dir.MakeDir("outside");
    // A link planted in the destination that points outside.
    fs::create_directory_symlink(Dir / "outside", Dir / "dest/inner/via");
    TZIPArchiveWrapper Zip((Dir / "evil.zip").string(), {});
    EXPECT_EQ(Listed(Zip, ""), (std::vector<std::string>{"a/", "abs.txt", "link", "up.txt", "via/", "win/"}));
    std::vector<std::pair<std::string, int>> Rows;
    for (const std::string& Name : Listed(Zip, ""))
        Rows.emplace_back(Name.back() == '/' ? Name.substr(0, Name.size() - 1) : Name,
                          Name.back() == '/' ? ckDirectory : ckFile);
    // The link member, and the folder "via" with its file, which the planted link blocks.
    EXPECT_EQ(Extract(Zip, Rows, Dir / "dest/inner"), 3);
    EXPECT_EQ(TreeOf(Dir / "outside"), std::vector<std::string>{});
    EXPECT_EQ(TreeOf(Dir / "dest"), (std::vector<std::string>{"inner/", "inner/a/", "inner/a/deep.txt", "inner/abs.txt",
                                                              "inner/up.txt", "inner/via", "inner/win/",
                                                              "inner/win/x.txt"}));
    EXPECT_TRUE(fs::is_symlink(Dir / "dest/inner/via"));
}

TEST(ZipContainer, DamagedMemberFailsAndLeavesNoFile)
{
    TTempDir Dir;
    Dir.WriteFile("src/data.txt", std::string(1000, 'q'));
    RunShell("cd '" + (Dir / "src").string() + "' && zip -q0 ../t.zip data.txt");
    {
        // Change one byte of the stored data: the CRC no longer matches.
        std::fstream File(Dir / "t.zip", std::ios::in | std::ios::out | std::ios::binary);
        File.seekp(30 + 8 + 500);
        File.put('X');
    }
    TZIPArchiveWrapper Zip((Dir / "t.zip").string(), {});
    Dir.WriteFile("out/data.txt", "the good old file");
    EXPECT_EQ(Extract(Zip, {{"data.txt", ckFile}}, Dir / "out"), 1);
    EXPECT_NE(Zip.ErrorText.find("CRC"), std::string::npos) << Zip.ErrorText;
    EXPECT_EQ(TreeOf(Dir / "out"), std::vector<std::string>{"data.txt"});
    EXPECT_EQ(TTempDir::ReadFile(Dir / "out/data.txt"), "the good old file");
}

TEST(ZipContainer, AddsAtTheRootOnlyNewerFilesAndKeepsTheLinkAndMode)
{
    TTempDir Dir;
    Dir.WriteFile("src/old.txt", "archived");
    RunShell("cd '" + (Dir / "src").string() + "' && zip -q ../real.zip old.txt && chmod 640 ../real.zip");
    fs::create_symlink(Dir / "real.zip", Dir / "link.zip");
    Dir.WriteFile("local/old.txt", "older copy");
    fs::last_write_time(Dir / "local/old.txt", fs::last_write_time(Dir / "src/old.txt") - std::chrono::hours(1));
    Dir.WriteFile("local/new.txt", "new");
    Dir.WriteFile("local/tree/a.txt", "a");
    Dir.WriteFile("local/tree/deep/b.txt", "b");
    TZIPArchiveWrapper Zip((Dir / "link.zip").string(), {});
    EXPECT_THROW(Zip.PutEntry((Dir / "local/new.txt").string(), "sub/new.txt", {}, ckFile), Exception);
    {
        TContainerBatch Batch(Zip, {});
        for (const char* Name : {"old.txt", "new.txt"})
            EXPECT_TRUE(Zip.PutEntry((Dir / "local" / Name).string(), Name, {}, ckFile));
        EXPECT_TRUE(Zip.PutEntry((Dir / "local/tree").string(), "tree", {}, ckDirectory));
        EXPECT_EQ(Zip.ExecuteOperation({}), 0);
    }
    EXPECT_EQ(Listed(Zip, ""), (std::vector<std::string>{"new.txt", "old.txt", "tree/"}));
    EXPECT_EQ(Listed(Zip, "tree/deep"), (std::vector<std::string>{"b.txt"}));
    EXPECT_TRUE(fs::is_symlink(Dir / "link.zip"));
    EXPECT_EQ(fs::status(Dir / "real.zip").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    Dir.MakeDir("out");
    Extract(Zip, {{"old.txt", ckFile}}, Dir / "out");
    EXPECT_EQ(TTempDir::ReadFile(Dir / "out/old.txt"), "archived") << "an older file does not replace a member";
    RunShell("unzip -tq '" + (Dir / "real.zip").string() + "' > /dev/null");
}

TEST(ZipContainer, DeletesSubtreesDownToAValidEmptyArchive)
{
    TTempDir Dir;
    Dir.WriteFile("src/d/x.txt", "x");
    Dir.WriteFile("src/d/e/y.txt", "y");
    Dir.WriteFile("src/f.txt", "f");
    RunShell("cd '" + (Dir / "src").string() + "' && zip -qr ../t.zip d f.txt");
    TZIPArchiveWrapper Zip((Dir / "t.zip").string(), {});
    {
        TContainerBatch Batch(Zip, {});
        EXPECT_TRUE(Zip.DeleteEntry("d", ckDirectory));
        EXPECT_FALSE(Zip.DeleteEntry("missing", ckFile));
        EXPECT_EQ(Zip.ExecuteOperation({}), 0);
    }
    EXPECT_EQ(Listed(Zip, ""), (std::vector<std::string>{"f.txt"}));
    {
        TContainerBatch Batch(Zip, {});
        EXPECT_TRUE(Zip.DeleteEntry("f.txt", ckFile));
        EXPECT_EQ(Zip.ExecuteOperation({}), 0);
    }
    EXPECT_EQ(Listed(Zip, ""), std::vector<std::string>{});
    ASSERT_TRUE(fs::exists(Dir / "t.zip"));
    RunShell("/usr/bin/python3 -c \"import zipfile,sys; assert zipfile.ZipFile(sys.argv[1]).namelist()==[]\" '" +
        (Dir / "t.zip").string() + "'");
}

TEST(ZipContainer, MoveIntoTheArchiveDeletesOnlyStoredFiles)
{
    TTempDir Dir;
    Dir.WriteFile("src/keep/x.txt", "archived x");
    RunShell("cd '" + (Dir / "src").string() + "' && zip -qr ../t.zip keep");
    Dir.WriteFile("local/keep/x.txt", "local x");
    Dir.WriteFile("local/keep/y.txt", "local y");
    Dir.WriteFile("local/single.txt", "s");
    TZIPArchiveWrapper Zip((Dir / "t.zip").string(), {});
    TOperationRequest Request;
    Request.SourceDirectory = (Dir / "local").string() + "/";
    TOperationItem Folder, File;
    Folder.Caption = "keep";
    Folder.IsDirectory = true;
    File.Caption = "single.txt";
    Request.Items = {Folder, File};
    // OK to the move, then No at the question about the existing keep/x.txt.
    TScriptedAnswers Answers({anOK, anNo});
    TRecordingProgress Progress;
    TOverwriteMode Mode = owAsk;
    const TContainerOutcome Outcome = TransferIntoContainer(Zip, "", true, Request, Answers, Progress, Mode);
    EXPECT_EQ(Outcome.Failures, 0);
    EXPECT_EQ(Outcome.Succeeded, (std::vector<bool>{false, true}));
    EXPECT_EQ(TreeOf(Dir / "local"), (std::vector<std::string>{"keep/", "keep/x.txt"}));
    EXPECT_EQ(TTempDir::ReadFile(Dir / "local/keep/x.txt"), "local x");
    EXPECT_EQ(Listed(Zip, "keep"), (std::vector<std::string>{"x.txt", "y.txt"}));
}

}  // namespace
