// The RAR container on stored RAR 4 and RAR 5 archives written by a test-only generator
// from the public format notes (tests/support/make_stored_rar.py), cross-checked with
// bsdtar: listing, extraction of a folder, the CRC check, names that try to leave the
// destination, broken, empty, encrypted and foreign files, and a cancel mid-batch.
#include "containers/RARArchiveWrapper.h"
#include "containers/RarHeaders.h"
#include "panels/FileListModel.h"

#include "support/TempDir.h"

#include "ContainerTestTools.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace tavrolin;
using namespace tavrolin::test;
namespace fs = std::filesystem;

namespace {

std::string Shell(const std::string& Command)
{
    std::string Output;
    if (FILE* Pipe = ::popen(Command.c_str(), "r")) {
        char Buffer[4096];
        for (size_t Got; (Got = std::fread(Buffer, 1, sizeof Buffer, Pipe)) > 0;)
            Output.append(Buffer, Got);
        EXPECT_EQ(::pclose(Pipe), 0) << Command;
    }
    return Output;
}

// make_stored_rar.py VERSION ARCHIVE ARGUMENTS (run in Dir, so sources are relative).
void MakeRar(const TTempDir& Dir, int Version, const std::string& Archive, const std::string& Arguments)
{
    Shell("cd '" + Dir.Path().string() + "' && /usr/bin/python3 '" TAVROLIN_SOURCE_DIR
          "/tests/support/make_stored_rar.py' " +
          std::to_string(Version) + " " + Archive + " " + Arguments);
}

std::vector<std::string> Listed(TArchiveWrapper& Archive, const std::string& Path)
{
    return ListedNames(Archive, Path, true);
}

std::string OpenError(const fs::path& Archive)
{
    try {
        TRARArchiveWrapper Rar(Archive.string(), {});
    } catch (const Exception& Error) {
        return Error.Message();
    }
    return "opened";
}

class RarContainer : public ::testing::TestWithParam<int> {};

TEST_P(RarContainer, ListsAndExtractsLikeBsdtar)
{
    TTempDir Dir;
    Dir.WriteFile("r.txt", "readme");
    Dir.WriteFile("d.bin", std::string(300000, 'd') + "end");
    MakeRar(Dir, GetParam(), "t.rar", "docs/ docs/readme.txt=r.txt docs/sub/deep.bin=d.bin top.txt=r.txt .hidden=r.txt");
    EXPECT_EQ(Shell("bsdtar -tf '" + (Dir / "t.rar").string() + "' | sort"),
              ".hidden\ndocs\ndocs/readme.txt\ndocs/sub/deep.bin\ntop.txt\n");

    TRARArchiveWrapper Rar((Dir / "t.rar").string(), {});
    EXPECT_EQ(Rar.Capabilities, caExtract);
    EXPECT_EQ(Listed(Rar, ""), (std::vector<std::string>{".hidden", "docs/", "top.txt"}));
    EXPECT_EQ(Listed(Rar, "docs"), (std::vector<std::string>{"readme.txt", "sub/"}));
    EXPECT_EQ(Listed(Rar, "docs/sub/"), (std::vector<std::string>{"deep.bin"}));

    Dir.MakeDir("out");
    int Asked = 0;
    const TConfirmEntryEvent Confirm = [&Asked](std::string&, bool AllowRename, std::int64_t Size) {
        ++Asked;
        EXPECT_TRUE(AllowRename);
        EXPECT_GT(Size, 0);
        return true;
    };
    {
        TContainerBatch Batch(Rar, {});
        EXPECT_TRUE(Rar.ExtractEntry("docs", (Dir / "out/docs").string(), Confirm, ckDirectory));
        EXPECT_TRUE(Rar.ExtractEntry("top.txt", (Dir / "out/renamed.txt").string(), Confirm, ckFile));
        EXPECT_FALSE(Rar.ExtractEntry("missing", (Dir / "out/missing").string(), Confirm, ckFile));
        EXPECT_EQ(Rar.ExecuteOperation({}), 0) << Rar.ErrorText;
    }
    EXPECT_EQ(Asked, 3);
    EXPECT_EQ(TreeOf(Dir / "out"),
              (std::vector<std::string>{"docs/", "docs/readme.txt", "docs/sub/", "docs/sub/deep.bin", "renamed.txt"}));
    EXPECT_EQ(TTempDir::ReadFile(Dir / "out/docs/sub/deep.bin"), std::string(300000, 'd') + "end");
    EXPECT_EQ(TTempDir::ReadFile(Dir / "out/renamed.txt"), "readme");
}

TEST_P(RarContainer, CrcErrorLeavesTheOldFile)
{
    TTempDir Dir;
    Dir.WriteFile("a.txt", "member data");
    MakeRar(Dir, GetParam(), "t.rar", "--bad-crc a.txt a.txt=a.txt b.txt=a.txt");
    TRARArchiveWrapper Rar((Dir / "t.rar").string(), {});
    Dir.WriteFile("out/a.txt", "the good old file");
    {
        TContainerBatch Batch(Rar, {});
        Rar.ExtractEntry("a.txt", (Dir / "out/a.txt").string(), {}, ckFile);
        Rar.ExtractEntry("b.txt", (Dir / "out/b.txt").string(), {}, ckFile);
        EXPECT_EQ(Rar.ExecuteOperation({}), 1);
    }
    EXPECT_EQ(Rar.ErrorText, "UNRAR: CRC error");
    EXPECT_EQ(TreeOf(Dir / "out"), (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_EQ(TTempDir::ReadFile(Dir / "out/a.txt"), "the good old file");
    EXPECT_EQ(TTempDir::ReadFile(Dir / "out/b.txt"), "member data");
}

TEST_P(RarContainer, NamesStayInsideAndCancelStopsTheBatch)
{
    TTempDir Dir;
    Dir.WriteFile("a.txt", "a");
    MakeRar(Dir, GetParam(), "t.rar", "../up.txt=a.txt /abs.txt=a.txt 'x\\..\\..\\win.txt=a.txt'");
    TRARArchiveWrapper Rar((Dir / "t.rar").string(), {});
    EXPECT_EQ(Listed(Rar, ""), (std::vector<std::string>{"abs.txt", "up.txt", "x/"}));
    Dir.MakeDir("dest/inner");
    {
        TContainerBatch Batch(Rar, {});
        for (const char* Name : {"up.txt", "abs.txt"})
            Rar.ExtractEntry(Name, (Dir / "dest/inner" / Name).string(), {}, ckFile);
        Rar.ExtractEntry("x", (Dir / "dest/inner/x").string(), {}, ckDirectory);
        EXPECT_EQ(Rar.ExecuteOperation({}), 0) << Rar.ErrorText;
    }
    EXPECT_EQ(TreeOf(Dir / "dest"),
              (std::vector<std::string>{"inner/", "inner/abs.txt", "inner/up.txt", "inner/x/", "inner/x/win.txt"}));
    EXPECT_FALSE(fs::exists(Dir / "up.txt"));

    // A cancel after the first of two queued members: the second is never written.
    Dir.MakeDir("out");
    {
        TContainerBatch Batch(Rar, {});
        Rar.ExtractEntry("up.txt", (Dir / "out/up.txt").string(), {}, ckFile);
        Rar.ExtractEntry("abs.txt", (Dir / "out/abs.txt").string(), {}, ckFile);
        EXPECT_THROW(Rar.ExecuteOperation([] { throw EAbort(); }), EAbort);
    }
    EXPECT_EQ(TreeOf(Dir / "out").size(), 1u);
}

TEST_P(RarContainer, DamagedEmptyEncryptedAndForeignFiles)
{
    TTempDir Dir;
    Dir.WriteFile("a.txt", std::string(1000, 'a'));
    MakeRar(Dir, GetParam(), "empty.rar", "");
    EXPECT_EQ(OpenError(Dir / "empty.rar"), "UNRAR: File header broken");
    MakeRar(Dir, GetParam(), "cut.rar", "--truncate 40 a.txt=a.txt b.txt=a.txt");
    EXPECT_EQ(OpenError(Dir / "cut.rar"), "UNRAR: File header broken");
    EXPECT_EQ(OpenError(Dir.WriteFile("plain.rar", "this is no archive")), "UNRAR: Not RAR archive");
    EXPECT_EQ(OpenError(Dir / "missing.rar"), "UNRAR: Cannot open archive");
    if (GetParam() == 5) {
        MakeRar(Dir, 5, "locked.rar", "--encrypted-headers a.txt=a.txt");
        EXPECT_NE(OpenError(Dir / "locked.rar").find("encrypted"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Versions, RarContainer, ::testing::Values(4, 5));

}  // namespace
