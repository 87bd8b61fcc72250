#include "streams/MemStream.h"

#include <gtest/gtest.h>

namespace tavrolin::test {
namespace {

TEST(MemStream, BlocksSeeksAndReads)
{
    TMemStream Memory;
    EXPECT_EQ(Memory.BlockCount(), 0);
    const std::string Data(10000, 'm');
    Memory.Write(Data.data(), 10000);
    EXPECT_EQ(Memory.BlockCount(), 1);
    EXPECT_EQ(Memory.FirstBlockCapacity(), 10000);
    try {
        Memory.Seek(20000);
        FAIL();
    } catch (const EInOutError& Error) {
        EXPECT_STREQ(Error.what(), "Error moving stream pointer");
    }
    EXPECT_THROW(Memory.Seek(-1), EInOutError);
    Memory.Seek(10000);
    Memory.SetStrict(false);
    char Byte;
    EXPECT_EQ(Memory.Read(&Byte, 1), 0);
    Memory.SetStrict(true);
    try {
        Memory.Read(&Byte, 1);
        FAIL();
    } catch (const EInOutError& Error) {
        EXPECT_STREQ(Error.what(), "Error reading from stream - TMemStream");
    }

    // Growing adds a block of at least 4096 bytes; nothing already written moves.
    Memory.Write("abc", 3);
    EXPECT_EQ(Memory.BlockCount(), 2);
    EXPECT_EQ(Memory.Size(), 10003);
    // Reads and writes across block boundaries, forwards and backwards.
    Memory.Seek(9998);
    Memory.Write("WXYZ", 4);
    Memory.Seek(9997);
    char Across[6];
    Memory.Read(Across, 6);
    EXPECT_EQ(std::string(Across, 6), "mWXYZc");

    Memory.Seek(5000);
    Memory.Truncate();
    EXPECT_EQ(Memory.Size(), 5000);
    EXPECT_EQ(Memory.BlockCount(), 1);
    EXPECT_EQ(Memory.Contents(), std::string(5000, 'm'));
    Memory.Clear();
    EXPECT_EQ(Memory.Size(), 0);
    EXPECT_EQ(Memory.Position(), 0);
    EXPECT_EQ(Memory.BlockCount(), 0);
    Memory.Write("again", 5);
    EXPECT_EQ(Memory.Contents(), "again");
}

}  // namespace
}  // namespace tavrolin::test
