#include "StreamTestData.h"

#include "streams/Deflate.h"
#include "streams/MemStream.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace tavrolin::test {
namespace {

// Bits as (value, count) pairs, packed least significant first by the real bit stream.
std::string PackBits(const std::vector<std::pair<uint32_t, unsigned>>& Fields)
{
    TMemStream Memory;
    {
        TBitStream Bits(&Memory);
        for (const auto& [Value, Count] : Fields)
            Bits.WriteBits(Value, Count);
        Bits.Flush();
    }
    return Memory.Contents();
}

// The 7- to 9-bit fixed literal/length codes, reversed for output.
uint32_t Reverse(uint32_t Code, unsigned Length)
{
    uint32_t Result = 0;
    for (unsigned i = 0; i < Length; ++i, Code >>= 1)
        Result = (Result << 1) | (Code & 1);
    return Result;
}

std::pair<uint32_t, unsigned> FixedLiteral(unsigned Symbol)
{
    if (Symbol < 144)
        return {Reverse(0x30 + Symbol, 8), 8};
    if (Symbol < 256)
        return {Reverse(0x190 + Symbol - 144, 9), 9};
    if (Symbol < 280)
        return {Reverse(Symbol - 256, 7), 7};
    return {Reverse(0xC0 + Symbol - 280, 8), 8};
}

std::pair<uint32_t, unsigned> FixedDistance(unsigned Symbol)
{
    return {Reverse(Symbol, 5), 5};
}

// A dynamic block header: HLIT, HDIST, then the precode lengths in transmission order.
std::vector<std::pair<uint32_t, unsigned>> DynamicHeader(unsigned Literals, unsigned Distances,
                                                         const std::vector<unsigned>& PrecodeLengths)
{
    std::vector<std::pair<uint32_t, unsigned>> Fields = {{1, 1}, {2, 2}, {Literals - 257, 5}, {Distances - 1, 5},
                                                          {unsigned(PrecodeLengths.size()) - 4, 4}};
    for (unsigned Length : PrecodeLengths)
        Fields.push_back({Length, 3});
    return Fields;
}

enum TOutcome { Good, Corrupt, Truncated };

struct TCase {
    const char* Name;
    std::string Data;
    TOutcome Expected;
};

TOutcome OurOutcome(const std::string& Data)
{
    try {
        OurInflate(Data);
        return Good;
    } catch (const EDeflateError&) {
        return Corrupt;
    } catch (const EInOutError& Error) {
        EXPECT_STREQ(Error.what(), "Read less than expected");
        return Truncated;
    }
}

std::vector<TCase> Cases()
{
    // Precode with symbols 0..18 in transmission order 16,17,18,0,8,7,9,6,10,5,11,4,12,3,13,2,14,1,15.
    // Lengths 2 for 0, 1, 18 and 16 make a complete code of four 2-bit codes:
    // 0 -> 00, 1 -> 01, 16 -> 10, 18 -> 11 (canonical, written bit-reversed).
    const std::vector<unsigned> FourCodes = {2, 0, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2};
    auto Code = [](unsigned Canonical) { return std::pair<uint32_t, unsigned>{Reverse(Canonical, 2), 2}; };
    auto With = [](std::vector<std::pair<uint32_t, unsigned>> Fields,
                   const std::vector<std::pair<uint32_t, unsigned>>& More) {
        Fields.insert(Fields.end(), More.begin(), More.end());
        return PackBits(Fields);
    };
    const std::string Valid = OurDeflate(SampleText(5000));
    return {
        {"valid fixed block", PackBits({{1, 1}, {1, 2}, FixedLiteral('a'), FixedLiteral(256)}), Good},
        {"block type 3", PackBits({{1, 1}, {3, 2}, {0, 8}}), Corrupt},
        {"stored LEN NLEN mismatch", PackBits({{1, 1}, {0, 2}, {0, 5}, {5, 16}, {0, 16}}), Corrupt},
        {"stored block cut short", PackBits({{1, 1}, {0, 2}, {0, 5}, {5, 16}, {0xFFFA, 16}, {'a', 8}}), Truncated},
        {"HLIT over 286", PackBits(DynamicHeader(287, 1, {0, 0, 0, 0}) ), Corrupt},
        {"HDIST over 30", PackBits(DynamicHeader(257, 31, {0, 0, 0, 0})), Corrupt},
        {"precode over-subscribed", PackBits(DynamicHeader(257, 1, {1, 1, 1, 1})), Corrupt},
        {"precode incomplete", PackBits(DynamicHeader(257, 1, {1, 0, 0, 0})), Corrupt},
        {"repeat with no previous length", With(DynamicHeader(257, 1, FourCodes), {Code(2), {0, 2}}), Corrupt},
        {"repeat past the lengths", With(DynamicHeader(257, 1, FourCodes), {Code(1), Code(3), {127, 7}, Code(3), {127, 7}, Code(3), {127, 7}}), Corrupt},
        // 258 lengths of 0: no end-of-block code.
        {"missing end of block", With(DynamicHeader(257, 1, FourCodes), {Code(3), {127, 7}, Code(3), {109, 7}}), Corrupt},
        // 256 zeros, then length 1 for 256 and 257... and a third 1: over-subscribed.
        {"literal code over-subscribed",
         With(DynamicHeader(259, 1, FourCodes), {Code(3), {127, 7}, Code(3), {107, 7}, Code(1), Code(1), Code(1), Code(1)}), Corrupt},
        // Lengths 1 for 256 and 2 for 257: incomplete with more than one code.
        {"literal code incomplete", PackBits({{1, 1}, {2, 2}, {1, 5}, {0, 5}, {14, 4},
                                              // 16 17 18 0 8 7 9 6 10 5 11 4 12 3 13 2 14 1
                                              {0, 3}, {0, 3}, {2, 3}, {2, 3}, {0, 3}, {0, 3}, {0, 3}, {0, 3}, {0, 3},
                                              {0, 3}, {0, 3}, {0, 3}, {0, 3}, {0, 3}, {0, 3}, {2, 3}, {0, 3}, {2, 3},
                                              // 18 -> 11, 0 -> 00, 1 -> 01, 2 -> 10
                                              {3, 2}, {127, 7}, {3, 2}, {106, 7}, {Reverse(1, 2), 2}, {Reverse(2, 2), 2},
                                              {0, 2}, {0, 8}}), Corrupt},
        {"fixed literal 286", PackBits({{1, 1}, {1, 2}, FixedLiteral(286), {0, 8}}), Corrupt},
        {"fixed distance 30", PackBits({{1, 1}, {1, 2}, FixedLiteral('a'), FixedLiteral(257), FixedDistance(30), {0, 8}}), Corrupt},
        {"distance before the start", PackBits({{1, 1}, {1, 2}, FixedLiteral('a'), FixedLiteral(257), FixedDistance(1), FixedLiteral(256)}), Corrupt},
        {"no final block", PackBits({{0, 1}, {1, 2}, FixedLiteral('a'), FixedLiteral(256)}), Truncated},
        {"empty input", std::string(), Truncated},
        {"stream cut in half", Valid.substr(0, Valid.size() / 2), Truncated},
        {"stream without its last byte", Valid.substr(0, Valid.size() - 1), Truncated},
    };
}

TEST(InflateErrors, MalformedStreamsAgreeWithZlib)
{
    for (const TCase& Case : Cases()) {
        SCOPED_TRACE(Case.Name);
        std::string ZlibOutput;
        EXPECT_EQ(ZlibInflate(Case.Data, ZlibOutput), Case.Expected == Good);
        EXPECT_EQ(OurOutcome(Case.Data), Case.Expected);
    }
}

TEST(InflateErrors, DamageStaysReportedOnLaterReads)
{
    // Literals after the damage must never come out, however often the caller reads on.
    // The blocks are short, so that they are decoded item by item near the input's end.
    std::vector<std::pair<uint32_t, unsigned>> After;
    for (char Letter : std::string("zz"))
        After.push_back(FixedLiteral(uint8_t(Letter)));
    After.push_back(FixedLiteral(256));
    auto Block = [&](std::vector<std::pair<uint32_t, unsigned>> Fields) {
        Fields.insert(Fields.begin(), {{1, 1}, {1, 2}});
        Fields.insert(Fields.end(), After.begin(), After.end());
        return PackBits(Fields);
    };
    const struct {
        const char* Name;
        std::string Data;
    } Cases[] = {
        {"distance before the start", Block({FixedLiteral('a'), FixedLiteral(257), FixedDistance(3)})},
        {"distance symbol 30", Block({FixedLiteral('a'), FixedLiteral(257), FixedDistance(30)})},
        {"literal symbol 287", Block({FixedLiteral('a'), FixedLiteral(287)})},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TMemStream Memory;
        Memory.Write(Case.Data.data(), int64_t(Case.Data.size()));
        Memory.Seek(0);
        TDeflateStream Inflate(&Memory, dmDecompress);
        Inflate.SetStrict(false);
        std::string Output;
        int Failures = 0;
        for (int Attempt = 0; Attempt < 4; ++Attempt) {
            char Buffer[64];
            try {
                Output.append(Buffer, size_t(Inflate.Read(Buffer, sizeof Buffer)));
            } catch (const EDeflateError&) {
                ++Failures;
            }
        }
        EXPECT_EQ(Failures, 4);
        EXPECT_EQ(Output.find("zz"), std::string::npos);
        EXPECT_THROW(Inflate.Available(), EDeflateError);
        EXPECT_FALSE(Inflate.FinalBlockDone());
    }
}

TEST(InflateErrors, ShortInputWaitsForMoreWhenNotStrict)
{
    const std::string Data = SampleText(150000) + SampleRows(150000);
    for (size_t Step : {1u, 13u, 4096u, 70000u}) {
        SCOPED_TRACE(Step);
        const std::string Compressed = ZlibDeflate(Data, 6, Step == 13 ? Z_FIXED : Z_DEFAULT_STRATEGY);
        TArrivingStream Source(Compressed);
        TDeflateStream Inflate(&Source, dmDecompress);
        Inflate.SetStrict(false);
        std::string Output;
        char Block[9000];
        for (size_t Arrived = 0; Arrived < Compressed.size() + Step; Arrived += Step) {
            Source.Arrive(Step);
            for (;;) {
                const int64_t Got = Inflate.Read(Block, sizeof Block);
                Output.append(Block, size_t(Got));
                if (Got < int64_t(sizeof Block))
                    break;
            }
            if (Step == 1 && Output.size() > 20000)
                Source.Arrive(Compressed.size());
        }
        EXPECT_TRUE(Inflate.FinalBlockDone());
        EXPECT_TRUE(SameBytes(Output, Data));
    }
}

TEST(InflateErrors, AvailableStaysPositiveWhileOutputRemains)
{
    // A small input that expands a lot: all output must be reachable through Available.
    const std::string Data = std::string(1000000, 'a') + SampleText(1000);
    const std::string Compressed = ZlibDeflate(Data, 9);
    TMemStream Memory;
    Memory.Write(Compressed.data(), int64_t(Compressed.size()));
    Memory.Seek(0);
    TDeflateStream Inflate(&Memory, dmDecompress);
    std::string Output;
    char Block[777];
    while (Inflate.Available() > 0) {
        const int64_t Take = std::min<int64_t>(sizeof Block, Inflate.Available());
        Output.append(Block, size_t(Inflate.Read(Block, Take)));
    }
    EXPECT_TRUE(SameBytes(Output, Data));
    EXPECT_TRUE(Inflate.EndOfStream());
    EXPECT_THROW(Inflate.Read(Block, 1), EInOutError);
}

}  // namespace
}  // namespace tavrolin::test
