#include "support/TempDir.h"

#include "streams/MemStream.h"
#include "streams/Streams.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <filesystem>

namespace tavrolin::test {
namespace {

std::string ErrorOf(const std::function<void()>& Action)
{
    try {
        Action();
    } catch (const EInOutError& Error) {
        return Error.what();
    }
    return "(no error)";
}

TEST(FileStream, OpeningErrors)
{
    TTempDir Folder;
    const std::string Missing = (Folder / "missing.bin").string();
    const struct {
        const char* Name;
        std::string FileName;
        unsigned Flags;
        std::string Expected;
    } Cases[] = {
        {"no access", Missing, 0, "Either read, write or full access must be specified in call to CreateFile"},
        {"share only", Missing, faShareRead | faShareWrite, "Either read, write or full access must be specified in call to CreateFile"},
        {"missing without create", Missing, faRead, "Error opening \"" + Missing + "\" - " + SystemErrorText(ENOENT)},
        {"folder for writing", Folder.Path().string(), faWrite, "Error opening \"" + Folder.Path().string() + "\" - " + SystemErrorText(EISDIR)},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        EXPECT_EQ(ErrorOf([&] { TFileStream File(Case.FileName, Case.Flags); }), Case.Expected);
    }
    EXPECT_EQ(ErrorOf([] { TFileStream File(-1); }), SystemErrorText(EBADF));
}

TEST(FileStream, StrictReadsAndWrites)
{
    TTempDir Folder;
    const std::string Name = Folder.WriteFile("data.bin", "0123456789abcdefghij").string();
    TFileStream File(Name, faRead | faWrite);
    EXPECT_EQ(File.Size(), 20);
    File.Seek(15);
    char Buffer[10];
    EXPECT_EQ(ErrorOf([&] { File.Read(Buffer, 10); }), "Read less than expected");
    File.Seek(15);
    File.SetStrict(false);
    EXPECT_EQ(File.Read(Buffer, 10), 5);
    EXPECT_EQ(std::string(Buffer, 5), "fghij");
    EXPECT_TRUE(File.EndOfStream());

    File.Seek(4);
    File.Truncate();
    EXPECT_EQ(File.Size(), 4);
    File.Seek(10);
    File.Write("XY", 2);
    EXPECT_EQ(File.Size(), 12);
    EXPECT_EQ(TTempDir::ReadFile(Name), std::string("0123") + std::string(6, '\0') + "XY");

    File.SetModifiedTime(1000000000123456789);
    EXPECT_EQ(File.ModifiedTime(), 1000000000123456789);

    // Reading a write-only handle fails with the system's text.
    TFileStream WriteOnly(Name, faWrite);
    EXPECT_EQ(ErrorOf([&] { WriteOnly.Read(Buffer, 1); }), "Error reading from stream - " + SystemErrorText(EBADF));
    TFileStream ReadOnly(Name, faRead);
    EXPECT_EQ(ErrorOf([&] { ReadOnly.Write("x", 1); }), "Error writing to stream - " + SystemErrorText(EBADF));
    EXPECT_EQ(ErrorOf([&] { ReadOnly.Truncate(); }), "Error truncating file \"" + Name + "\" - " + SystemErrorText(EINVAL));
    EXPECT_EQ(ErrorOf([&] { ReadOnly.Seek(-1); }), "Error moving file pointer - " + SystemErrorText(EINVAL));
}

TEST(FileStream, CreateEmptiesAndDeleteRemoves)
{
    TTempDir Folder;
    const auto Path = Folder.WriteFile("old.txt", "old contents");
    auto* File = new TFileStream(Path.string(), faRead | faWrite | faCreate);
    EXPECT_EQ(File->Size(), 0);
    File->Write("new", 3);
    File->Delete();
    EXPECT_FALSE(std::filesystem::exists(Path));
}

TEST(FileStream, SizesAndPositionsPast4GiB)
{
    TTempDir Folder;
    const std::string Name = (Folder / "sparse.bin").string();
    const int64_t Size = 5LL << 30;
    {
        TFileStream File(Name, faRead | faWrite | faCreate);
        File.Seek(Size - 4);
        File.Write("TAIL", 4);
        File.Seek(3LL << 30);
        File.Write("MID", 3);
    }
    TFileStream File(Name, faRead);
    EXPECT_EQ(File.Size(), Size);
    EXPECT_EQ(File.Available(), Size);
    File.Seek(Size - 6);
    EXPECT_EQ(File.Position(), Size - 6);
    char Tail[6];
    File.Read(Tail, 6);
    EXPECT_EQ(std::string(Tail, 6), std::string("\0\0TAIL", 6));
    EXPECT_TRUE(File.EndOfStream());
    File.Seek(3LL << 30);
    char Mid[3];
    File.Read(Mid, 3);
    EXPECT_EQ(std::string(Mid, 3), "MID");
}

TEST(BaseStream, CopyToAndCopyFrom)
{
    const std::string Data(10000, 'q');
    struct {
        const char* Name;
        int64_t Count;
        bool Skip;
        int64_t Moved;
    } Cases[] = {
        {"part", 5000, false, 5000},
        {"more than there is", 20000, false, 10000},
        {"skip", 7000, true, 7000},
        {"skip past the end", 50000, true, 10000},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TMemStream Source;
        Source.Write(Data.data(), int64_t(Data.size()));
        Source.Seek(0);
        TMemStream Target;
        EXPECT_EQ(Source.CopyTo(Case.Skip ? nullptr : &Target, Case.Count), Case.Moved);
        EXPECT_EQ(Source.Position(), Case.Moved);
        EXPECT_EQ(Target.Size(), Case.Skip ? 0 : Case.Moved);
    }
    // CopyFrom reads a strict source to its end and leaves it strict.
    TMemStream Source;
    Source.Write(Data.data(), int64_t(Data.size()));
    Source.Seek(0);
    TMemStream Target;
    Target.CopyFrom(Source);
    EXPECT_EQ(Target.Contents(), Data);
    EXPECT_TRUE(Source.Strict());
}

}  // namespace
}  // namespace tavrolin::test
