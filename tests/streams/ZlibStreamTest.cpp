#include "StreamTestData.h"

#include "streams/MemStream.h"
#include "streams/ZlibStream.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace tavrolin::test {
namespace {

std::string OurZlibInflate(const std::string& Compressed)
{
    TMemStream Memory;
    Memory.Write(Compressed.data(), int64_t(Compressed.size()));
    Memory.Seek(0);
    TZlibStream Zlib(&Memory, dmDecompress);
    std::string Output;
    char Block[4096];
    while (!Zlib.EndOfStream())
        Output.append(Block, size_t(Zlib.Read(Block, std::min<int64_t>(sizeof Block, Zlib.Available()))));
    EXPECT_TRUE(Zlib.TrailerChecked());
    return Output;
}

TEST(ZlibStream, RoundTripsWithZlib)
{
    for (const std::string& Data : {std::string(), SampleText(100000), RandomBytes(70000, 8)}) {
        SCOPED_TRACE(Data.size());
        TMemStream Memory;
        {
            TZlibStream Zlib(&Memory, dmCompress);
            Zlib.Write(Data.data(), int64_t(Data.size()));
            Zlib.Finish();
        }
        std::string Inflated;
        ASSERT_TRUE(ZlibInflate(Memory.Contents(), Inflated, 15));
        EXPECT_TRUE(SameBytes(Inflated, Data));
        EXPECT_TRUE(SameBytes(OurZlibInflate(Memory.Contents()), Data));
        for (int Level : {0, 1, 9})
            EXPECT_TRUE(SameBytes(OurZlibInflate(ZlibDeflate(Data, Level, Z_DEFAULT_STRATEGY, 15)), Data));
    }
}

TEST(ZlibStream, FinishWritesTheTrailerBeforeFinishingTheChain)
{
    // A zlib stream inside another compressor: its trailer must still go through.
    const std::string Data = SampleText(30000);
    TMemStream Memory;
    {
        TDeflateStream Outer(&Memory, dmCompress);
        TZlibStream Zlib(&Outer, dmCompress);
        Zlib.Write(Data.data(), int64_t(Data.size()));
        Zlib.Finish();
    }
    std::string Framed;
    ASSERT_TRUE(ZlibInflate(Memory.Contents(), Framed));
    std::string Inflated;
    ASSERT_TRUE(ZlibInflate(Framed, Inflated, 15));
    EXPECT_TRUE(SameBytes(Inflated, Data));
}

TEST(ZlibStream, BadFramesAreCorrupt)
{
    const std::string Good = ZlibDeflate(SampleText(5000), 6, Z_DEFAULT_STRATEGY, 15);
    auto Changed = [&](size_t Offset, char Value) {
        std::string Copy = Good;
        Copy[Offset] = Value;
        return Copy;
    };
    const struct {
        const char* Name;
        std::string Data;
        bool Truncated;
    } Cases[] = {
        {"method 7", std::string("\x77\x9C", 2) + Good.substr(2), false},
        {"check bits", Changed(1, '\x9D'), false},
        {"window over 32 KiB", std::string("\x88\x98", 2) + Good.substr(2), false},
        {"preset dictionary", std::string("\x78\xBB", 2) + Good.substr(2), false},
        {"wrong Adler-32", Changed(Good.size() - 1, char(Good.back() ^ 1)), false},
        {"trailer cut", Good.substr(0, Good.size() - 2), true},
        {"header only", Good.substr(0, 1), true},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        std::string Ignored;
        EXPECT_FALSE(ZlibInflate(Case.Data, Ignored, 15));
        if (Case.Truncated)
            EXPECT_THROW(OurZlibInflate(Case.Data), EInOutError);
        else
            EXPECT_THROW(OurZlibInflate(Case.Data), EDeflateError);
    }
}

TEST(ZlibStream, FrameMayArriveInParts)
{
    const std::string Data = SampleText(3000);
    const std::string Compressed = ZlibDeflate(Data, 6, Z_DEFAULT_STRATEGY, 15);
    const struct {
        const char* Name;
        size_t FirstPart;
    } Cases[] = {
        {"half of the header", 1},
        {"the header alone", 2},
        {"all but half of the trailer", Compressed.size() - 2},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TArrivingStream Source(Compressed);
        TZlibStream Zlib(&Source, dmDecompress);
        Zlib.SetStrict(false);
        Source.Arrive(Case.FirstPart);
        std::string Output(Data.size() + 10, '\0');
        const int64_t First = Zlib.Read(Output.data(), int64_t(Output.size()));
        EXPECT_FALSE(Zlib.TrailerChecked());
        Source.Arrive(Compressed.size());
        const int64_t Second = Zlib.Read(Output.data() + First, int64_t(Output.size()) - First);
        Output.resize(size_t(First + Second));
        EXPECT_EQ(Zlib.Available(), 0);
        EXPECT_TRUE(Zlib.TrailerChecked());
        EXPECT_TRUE(SameBytes(Output, Data));
    }
}

}  // namespace
}  // namespace tavrolin::test
