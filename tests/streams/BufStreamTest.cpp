#include "support/TempDir.h"

#include "streams/BufStream.h"
#include "streams/MemStream.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace tavrolin::test {
namespace {

TEST(BufferedStream, BufferSizes)
{
    TMemStream Memory;
    const struct {
        int64_t Read;
        int64_t Write;
        bool Valid;
        int64_t ReadSize;
        int64_t WriteSize;
    } Cases[] = {
        {-1, -1, true, 65536, 65536}, {0, 0, true, 0, 0}, {2, 3, true, 2, 3},
        {1, 0, false, 0, 0},          {0, 1, false, 0, 0}, {-2, 0, false, 0, 0},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(std::to_string(Case.Read) + " " + std::to_string(Case.Write));
        if (!Case.Valid) {
            try {
                TBufferedStream Buffered(Case.Read, &Memory, Case.Write);
                FAIL();
            } catch (const EStreamCreate& Error) {
                EXPECT_STREQ(Error.what(), "Invalid buffer size");
            }
            continue;
        }
        TBufferedStream Buffered(Case.Read, &Memory, Case.Write);
        EXPECT_EQ(Buffered.ReadBufferSize(), Case.ReadSize);
        EXPECT_EQ(Buffered.WriteBufferSize(), Case.WriteSize);
    }
}

TEST(BufferedStream, ReadsInEveryShape)
{
    std::string Data;
    for (int i = 0; i < 300000; ++i)
        Data.push_back(char(i * 7));
    for (int64_t BufferSize : {0, 2, 1000, 65536}) {
        for (int64_t Piece : {1, 999, 1000, 1001, 70000}) {
            SCOPED_TRACE(std::to_string(BufferSize) + " by " + std::to_string(Piece));
            TMemStream Memory;
            Memory.Write(Data.data(), int64_t(Data.size()));
            Memory.Seek(0);
            TBufferedStream Buffered(BufferSize, &Memory, 0);
            std::string Back;
            std::string Block(size_t(Piece), '\0');
            Buffered.SetStrict(false);
            while (Buffered.Available() > 0)
                Back.append(Block.data(), size_t(Buffered.Read(Block.data(), Piece)));
            EXPECT_EQ(Back, Data);
            Buffered.SetStrict(true);
            EXPECT_THROW(Buffered.Read(Block.data(), 1), EInOutError);
        }
    }
    // A strict inner stream is set non-strict while a read buffer serves it, and back after.
    TMemStream Memory;
    {
        TBufferedStream Buffered(-1, &Memory, 0);
        EXPECT_FALSE(Memory.Strict());
        EXPECT_TRUE(Buffered.Strict());
    }
    EXPECT_TRUE(Memory.Strict());
}

TEST(BufferedStream, WritesInEveryShape)
{
    std::string Data;
    for (int i = 0; i < 200000; ++i)
        Data.push_back(char(i * 13));
    for (int64_t Piece : {1, 4095, 4096, 4097, 100000}) {
        SCOPED_TRACE(Piece);
        TMemStream Memory;
        {
            TBufferedStream Buffered(0, &Memory, 4096);
            for (size_t Done = 0; Done < Data.size(); Done += size_t(Piece))
                Buffered.Write(Data.data() + Done, std::min<int64_t>(Piece, int64_t(Data.size() - Done)));
            Buffered.Finish();
        }
        EXPECT_EQ(Memory.Contents(), Data);
    }
}

TEST(BufferedStream, FailedWriteIsAnErrorNotLostData)
{
    const std::string Data(100000, 'w');
    const std::string Expected = "Error writing to stream - " + SystemErrorText(ENOSPC);
    // A short tail stays in the buffer until Finish, which must report the failure.
    for (int64_t Count : {int64_t(10), int64_t(Data.size())}) {
        SCOPED_TRACE(Count);
        TBufferedStream* Stream = nullptr;
        try {
            Stream = new TBufferedStream(0, new TFileStream("/dev/full", faWrite), -1);
            Stream->Write(Data.data(), Count);
            Stream->Finish();
            ADD_FAILURE() << "no error";
        } catch (const EInOutError& Error) {
            EXPECT_EQ(std::string(Error.what()), Expected);
        }
        TFilterStream::FreeChain(Stream);
    }
}

TEST(BufferedStream, OpenBufferedFileRoundTrip)
{
    TTempDir Folder;
    const std::string Name = (Folder / "buffered.bin").string();
    const std::string Data(150000, 'b');
    TBufferedStream* Writer = OpenBufferedFile(Name, true);
    EXPECT_EQ(Writer->ReadBufferSize(), 0);
    EXPECT_EQ(Writer->WriteBufferSize(), 65536);
    Writer->Write(Data.data(), int64_t(Data.size()));
    Writer->Finish();
    TFilterStream::FreeChain(Writer);
    TBufferedStream* Reader = OpenBufferedFile(Name, false);
    EXPECT_EQ(Reader->ReadBufferSize(), 65536);
    EXPECT_EQ(Reader->Available(), int64_t(Data.size()));
    std::string Back(Data.size(), '\0');
    Reader->Read(Back.data(), int64_t(Back.size()));
    EXPECT_EQ(Back, Data);
    TFilterStream::FreeChain(Reader);
}

}  // namespace
}  // namespace tavrolin::test
