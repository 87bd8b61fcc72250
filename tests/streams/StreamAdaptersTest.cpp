#include "streams/BufferedFile.h"
#include "streams/MemStream.h"
#include "streams/StreamAdapters.h"

#include <QBuffer>
#include <QByteArray>
#include <gtest/gtest.h>

namespace tavrolin::test {
namespace {

TEST(StreamAdapters, StreamAsDevice)
{
    TMemStream Memory;
    Memory.Write("0123456789", 10);
    Memory.Seek(0);
    {
        TStreamAdapter Sequential(Memory);
        EXPECT_FALSE(Memory.Strict());
        EXPECT_TRUE(Sequential.isSequential());
        EXPECT_EQ(Sequential.read(4), QByteArray("0123"));
        EXPECT_FALSE(Sequential.seek(0));
        EXPECT_EQ(Sequential.errorString(), "Seeking not supported");
        EXPECT_EQ(Sequential.readAll(), QByteArray("456789"));
    }
    TSeekableStreamAdapter Seekable(Memory);
    EXPECT_EQ(Seekable.size(), 10);
    EXPECT_TRUE(Seekable.seek(2));
    EXPECT_EQ(Seekable.read(3), QByteArray("234"));
    EXPECT_EQ(Seekable.Seek(-2, 2), 8);
    EXPECT_EQ(Seekable.read(5), QByteArray("89"));
    EXPECT_EQ(Seekable.Seek(-4, 1), 6);
    try {
        Seekable.Seek(0, 3);
        FAIL();
    } catch (const EStreamError& Error) {
        EXPECT_STREQ(Error.what(), "Unknown seek origin");
    }
    // Smaller: truncated, the old position kept when it still lies inside.
    Seekable.Seek(3, 0);
    Seekable.SetSize(5);
    EXPECT_EQ(Memory.Size(), 5);
    EXPECT_EQ(Memory.Position(), 3);
    Seekable.Seek(0, 0);
    EXPECT_EQ(Seekable.write("ab", 2), 2);
    EXPECT_EQ(Memory.Contents(), "ab234");
}

TEST(StreamAdapters, DeviceAsStream)
{
    QBuffer Buffer;
    Buffer.open(QIODevice::ReadWrite);
    TPlatformFilterStream Stream(Buffer);
    EXPECT_TRUE(Stream.CanRead() && Stream.CanWrite());
    Stream.Write("hello world", 11);
    EXPECT_EQ(Stream.Size(), 11);
    Stream.Seek(6);
    EXPECT_EQ(Stream.Available(), 5);
    char Word[5];
    Stream.Read(Word, 5);
    EXPECT_EQ(std::string(Word, 5), "world");
    EXPECT_THROW(Stream.Read(Word, 1), EInOutError);
    Stream.Seek(5);
    Stream.Truncate();
    EXPECT_EQ(Buffer.data(), QByteArray("hello"));
    EXPECT_THROW(Stream.Seek(-1), EInOutError);
}

TEST(BufferedFile, ReadAheadFillAndSeek)
{
    QByteArray Data;
    for (int i = 0; i < 200000; ++i)
        Data.append(char(i % 251));
    QBuffer Device(&Data);
    Device.open(QIODevice::ReadOnly);
    Device.seek(100);
    TBufferedFile File(Device);
    EXPECT_EQ(File.ReadByte(), uint8_t(100 % 251));
    EXPECT_EQ(File.PositionFromOrigin(), 1);
    // Fill keeps the unread bytes and reads behind them, up to the buffer's size.
    EXPECT_GE(File.Fill(70000), size_t(65536) - 1);
    EXPECT_EQ(File.Data()[0], uint8_t(101 % 251));
    File.SetBufferSize(100000);
    EXPECT_GE(File.Fill(90000), size_t(90000));
    File.Skip(89999);
    EXPECT_EQ(File.ReadByte(), uint8_t((100 + 90000) % 251));
    File.SeekFromOrigin(199899);
    EXPECT_EQ(File.ReadByte(), uint8_t((199999) % 251));
    EXPECT_THROW(File.ReadByte(), EInOutError);
    EXPECT_EQ(File.Fill(10), size_t(0));
}

}  // namespace
}  // namespace tavrolin::test
