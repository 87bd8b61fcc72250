#include "platform/DirectoryListing.h"
#include "platform/FileCompare.h"
#include "platform/FileSystem.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using namespace tavrolin;
using namespace tavrolin::test;
namespace fs = std::filesystem;

namespace {

// Contents longer than one read block, so mismatches in later blocks are reached.
std::string Pattern(size_t Length)
{
    std::string Text(Length, 0);
    for (size_t I = 0; I < Length; ++I)
        Text[I] = char('a' + (I * 7 + I / 4096) % 26);
    return Text;
}

TEST(FileCompare, EqualOnlyWhenEveryByteAndTheLengthAgree)
{
    const size_t Long = 2 * SequentialBlockBytes + 123;
    const std::string Base = Pattern(Long);
    struct TCase {
        const char* What;
        std::string Other;
        bool Equal;
    };
    std::string LastByte = Base, FirstByte = Base, AtBlockEdge = Base;
    LastByte.back() ^= 1;
    FirstByte.front() ^= 1;
    AtBlockEdge[SequentialBlockBytes] ^= 1;
    const TCase Cases[] = {
        {"identical", Base, true},
        {"last byte differs", LastByte, false},
        {"first byte differs", FirstByte, false},
        {"first byte of the second block differs", AtBlockEdge, false},
        // The second file ends early: a short read is never equal.
        {"second is a prefix", Base.substr(0, Long - 1), false},
        {"second is longer", Base + "x", false},
    };
    TTempDir Dir;
    const std::string First = Dir.WriteFile("first", Base).string();
    for (const TCase& Case : Cases) {
        const std::string Second = Dir.WriteFile("second", Case.Other).string();
        EXPECT_EQ(FilesEqual(First, Second), Case.Equal) << Case.What;
        EXPECT_EQ(FilesEqual(Second, First), Case.Equal) << Case.What << " (swapped)";
    }
}

TEST(FileCompare, EmptyFilesAreEqualAndErrorsRaise)
{
    TTempDir Dir;
    const std::string A = Dir.WriteFile("a", "").string();
    const std::string B = Dir.WriteFile("b", "").string();
    EXPECT_TRUE(FilesEqual(A, B));
    EXPECT_TRUE(FilesEqual(A, A));
    EXPECT_THROW(FilesEqual(A, (Dir / "missing").string()), EFileSystem);
    EXPECT_THROW(FilesEqual(Dir.MakeDir("folder").string(), A), EFileSystem);
    if (!ProcessBypassesFilePermissions()) {
        const std::string Locked = Dir.WriteFile("locked", "").string();
        chmod(Locked.c_str(), 0);
        EXPECT_THROW(FilesEqual(A, Locked), EFileSystem);
    }
}

TEST(DirectoryListing, CarriesTheInodeBesideTheDevice)
{
    TTempDir Dir;
    Dir.WriteFile("file", "x");
    Dir.MakeDir("sub");
    fs::create_directory_symlink(Dir / "sub", Dir / "link");
    for (const TDirectoryItem& Item : ReadDirectoryItems(Dir.Path().string(), true)) {
        struct stat Info;
        ASSERT_EQ(lstat((Dir / Item.Name).c_str(), &Info), 0);
        EXPECT_EQ(Item.Device, uint64_t(Info.st_dev)) << Item.Name;
        EXPECT_EQ(Item.Inode, uint64_t(Info.st_ino)) << Item.Name;
    }
    uint64_t Device = 0, Inode = 0, LinkDevice = 0, LinkInode = 0;
    ASSERT_TRUE(ReadDirectoryIdentity((Dir / "sub").string(), Device, Inode));
    ASSERT_TRUE(ReadDirectoryIdentity((Dir / "link").string(), LinkDevice, LinkInode));
    EXPECT_EQ(Inode, LinkInode);
    EXPECT_FALSE(ReadDirectoryIdentity((Dir / "file").string(), Device, Inode));
}

}  // namespace
