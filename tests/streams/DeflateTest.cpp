#include "StreamTestData.h"

#include "streams/Deflate.h"
#include "streams/Deflater.h"
#include "streams/MemStream.h"

#include <gtest/gtest.h>
#include <libdeflate.h>
#include <zlib.h>

#include <functional>

namespace tavrolin::test {
namespace {

struct TNamedInput {
    const char* Name;
    std::function<std::string()> Make;
};

const std::vector<TNamedInput>& Inputs()
{
    static const std::vector<TNamedInput> List = {
        {"empty", [] { return std::string(); }},
        {"one byte", [] { return std::string("x"); }},
        {"text", [] { return SampleText(300000); }},
        {"rows", [] { return SampleRows(400000); }},
        {"random", [] { return RandomBytes(150000, 5); }},
        {"zeros", [] { return std::string(200000, '\0'); }},
        {"pattern 258", [] { return RepeatedPattern(258, 500); }},
        {"pattern 7", [] { return RepeatedPattern(7, 20000); }},
    };
    return List;
}

TEST(Deflate, InflatesWhatZlibProduces)
{
    const int Strategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED};
    for (const TNamedInput& Input : Inputs()) {
        const std::string Data = Input.Make();
        for (int Level = 0; Level <= 9; ++Level)
            for (int Strategy : Strategies) {
                if (Strategy != Z_DEFAULT_STRATEGY && Level != 6)
                    continue;
                SCOPED_TRACE(std::string(Input.Name) + " level " + std::to_string(Level) + " strategy " +
                             std::to_string(Strategy));
                EXPECT_TRUE(SameBytes(OurInflate(ZlibDeflate(Data, Level, Strategy)), Data));
            }
    }
}

TEST(Deflate, InflatesGzipBodiesAndSmallWindows)
{
    const std::string Data = SampleText(100000) + SampleRows(100000);
    // A gzip member: a 10-byte header without options, the Deflate body, 8 bytes of trailer.
    const std::string Gzip = ZlibDeflate(Data, 6, Z_DEFAULT_STRATEGY, 31);
    ASSERT_GT(Gzip.size(), 18u);
    EXPECT_TRUE(SameBytes(OurInflate(Gzip.substr(10, Gzip.size() - 18)), Data));
    for (int WindowBits : {-9, -12})
        EXPECT_TRUE(SameBytes(OurInflate(ZlibDeflate(Data, 9, Z_DEFAULT_STRATEGY, WindowBits)), Data));
}

TEST(Deflate, InflatesWhatLibdeflateProduces)
{
    for (const TNamedInput& Input : Inputs()) {
        const std::string Data = Input.Make();
        for (int Level : {1, 6, 9, 12}) {
            SCOPED_TRACE(std::string(Input.Name) + " libdeflate level " + std::to_string(Level));
            libdeflate_compressor* Compressor = libdeflate_alloc_compressor(Level);
            std::string Output(libdeflate_deflate_compress_bound(Compressor, Data.size()), '\0');
            Output.resize(libdeflate_deflate_compress(Compressor, Data.data(), Data.size(), Output.data(), Output.size()));
            libdeflate_free_compressor(Compressor);
            EXPECT_TRUE(SameBytes(OurInflate(Output), Data));
        }
    }
}

TEST(Deflate, ZlibInflatesWhatWeProduce)
{
    const std::vector<std::vector<size_t>> WritePatterns = {{}, {1}, {1000, 7, 65536, 3}, {32767, 32768, 32769}};
    for (const TNamedInput& Input : Inputs()) {
        const std::string Data = Input.Make();
        for (int BlockType : {dbDynamic, dbFixed, dbStored})
            for (const auto& Pattern : WritePatterns) {
                if (Pattern.size() == 1 && Data.size() > 100000)
                    continue;
                SCOPED_TRACE(std::string(Input.Name) + " block type " + std::to_string(BlockType) + " writes " +
                             std::to_string(Pattern.size()));
                const std::string Compressed = OurDeflate(Data, BlockType, Pattern);
                std::string Inflated;
                ASSERT_TRUE(ZlibInflate(Compressed, Inflated));
                EXPECT_TRUE(SameBytes(Inflated, Data));
                EXPECT_TRUE(SameBytes(OurInflate(Compressed), Data));
            }
    }
}

TEST(Deflate, SwitchingBlockTypesMidStream)
{
    const std::string Data = SampleText(200000) + RandomBytes(70000, 3) + SampleRows(100000);
    TMemStream Memory;
    {
        TDeflateStream Deflate(&Memory, dmCompress);
        size_t Done = 0;
        int Turn = 0;
        while (Done < Data.size()) {
            const size_t Take = std::min<size_t>(10007 + Turn * 1311, Data.size() - Done);
            Deflate.SetBlockType(TDeflateBlockType(Turn % 3));
            Deflate.Write(Data.data() + Done, int64_t(Take));
            if (Turn % 4 == 1)
                Deflate.Flush();
            Done += Take;
            ++Turn;
        }
        Deflate.Finish();
    }
    std::string Inflated;
    ASSERT_TRUE(ZlibInflate(Memory.Contents(), Inflated));
    EXPECT_TRUE(SameBytes(Inflated, Data));
}

TEST(Deflate, EdgeShapesOfOutput)
{
    // Nothing written: a valid final empty block.
    const std::string Empty = OurDeflate("");
    std::string Inflated;
    EXPECT_TRUE(ZlibInflate(Empty, Inflated));
    EXPECT_TRUE(Inflated.empty());
    EXPECT_LE(Empty.size(), 2u);

    // One 258-byte pattern repeated: after the first copy every item is a 258-byte match,
    // about two bytes each.
    const std::string Pattern = RepeatedPattern(258, 2000);
    const std::string Matches = OurDeflate(Pattern);
    EXPECT_LT(Matches.size(), 258u + 2000u * 3u / 2u + 100u);
    EXPECT_TRUE(SameBytes(OurInflate(Matches), Pattern));

    // Stored: 5 bytes of header per block of at most 65535 bytes.
    const std::string Random = RandomBytes(200000, 11);
    const std::string Stored = OurDeflate(Random, dbStored);
    EXPECT_EQ(Stored.size(), Random.size() + 5 * ((Random.size() + 65534) / 65535));
    EXPECT_TRUE(SameBytes(OurInflate(Stored), Random));
}

TEST(Deflate, MatchTableRebaseKeepsOutputSound)
{
    // A rebase every ~100 KB stands in for positions past 2^31 and 2^32.
    const std::string Data = SampleText(700000) + RepeatedPattern(1000, 300);
    TMemStream Memory;
    {
        THuffmanBitStream Bits(&Memory);
        TDeflater Deflater(Bits, 100000);
        for (size_t Done = 0; Done < Data.size(); Done += 4099)
            Deflater.Write(reinterpret_cast<const uint8_t*>(Data.data()) + Done, std::min<size_t>(4099, Data.size() - Done));
        Deflater.Finish();
    }
    std::string Inflated;
    ASSERT_TRUE(ZlibInflate(Memory.Contents(), Inflated));
    EXPECT_TRUE(SameBytes(Inflated, Data));
    EXPECT_LT(Memory.Size(), int64_t(Data.size() / 3));
}

TEST(Deflate, WriteOnDecompressingStreamAndFailedWriteRaise)
{
    TMemStream Memory;
    TDeflateStream Inflate(&Memory, dmDecompress);
    try {
        Inflate.Write("x", 1);
        FAIL();
    } catch (const EInOutError& Error) {
        EXPECT_STREQ(Error.what(), "Stream not open for write");
    }

    // A direction the inner stream cannot serve.
    EXPECT_THROW(TDeflateStream(&Inflate, dmCompress), EStreamCreate);

    TFileStream Full("/dev/full", faWrite);
    TDeflateStream Deflate(&Full, dmCompress);
    const std::string Data = RandomBytes(100000, 1);
    try {
        Deflate.Write(Data.data(), int64_t(Data.size()));
        Deflate.Finish();
        FAIL() << "a write to a full device must raise";
    } catch (const EInOutError& Error) {
        EXPECT_EQ(std::string(Error.what()), "Error writing to stream - " + SystemErrorText(ENOSPC));
    }
}

}  // namespace
}  // namespace tavrolin::test
