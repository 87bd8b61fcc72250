#include "streams/HuffmanBitStream.h"
#include "streams/MemStream.h"

#include <gtest/gtest.h>

namespace tavrolin::test {
namespace {

// Sum of 2^-length over the codes, in units of 2^-MaxLength.
uint64_t KraftSum(const THuffmanCode* Codes, int Count, int MaxLength)
{
    uint64_t Sum = 0;
    for (int i = 0; i < Count; ++i)
        if (Codes[i].Length)
            Sum += uint64_t(1) << (MaxLength - Codes[i].Length);
    return Sum;
}

TEST(HuffmanBitStream, CodeLengthsAreLimitedAndComplete)
{
    std::vector<uint32_t> Fibonacci(40);
    Fibonacci[0] = Fibonacci[1] = 1;
    for (size_t i = 2; i < Fibonacci.size(); ++i)
        Fibonacci[i] = Fibonacci[i - 1] + Fibonacci[i - 2];
    const struct {
        const char* Name;
        std::vector<uint32_t> Frequencies;
        int MaxLength;
    } Cases[] = {
        {"skewed past 15 bits", Fibonacci, 15},
        {"skewed past 7 bits", std::vector<uint32_t>(Fibonacci.begin(), Fibonacci.begin() + 19), 7},
        {"flat", std::vector<uint32_t>(286, 5), 15},
        {"with unused symbols", {0, 9, 0, 3, 3, 0, 1}, 15},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const int Count = int(Case.Frequencies.size());
        std::vector<THuffmanCode> Codes(static_cast<size_t>(Count));
        THuffmanBitStream::BuildCodeLengths(Case.Frequencies.data(), Count, Case.MaxLength, Codes.data());
        EXPECT_EQ(KraftSum(Codes.data(), Count, Case.MaxLength), uint64_t(1) << Case.MaxLength);
        for (int i = 0; i < Count; ++i) {
            EXPECT_LE(Codes[size_t(i)].Length, Case.MaxLength);
            EXPECT_EQ(Codes[size_t(i)].Length == 0, Case.Frequencies[size_t(i)] == 0);
        }
    }
    // One used symbol gets length 1; among equal lengths the lower symbol gets the lower code.
    const uint32_t One[4] = {0, 0, 7, 0};
    THuffmanCode Codes[4];
    THuffmanBitStream::BuildCodeLengths(One, 4, 15, Codes);
    EXPECT_EQ(Codes[2].Length, 1);
    const uint32_t Equal[4] = {1, 1, 1, 1};
    THuffmanBitStream::BuildCodeLengths(Equal, 4, 15, Codes);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Codes[i].Length, 2);
        EXPECT_EQ(Codes[i].Code, (i & 1) << 1 | (i >> 1));  // canonical i, bit-reversed
    }
}

TEST(HuffmanBitStream, EncodesAndDecodesEverySymbol)
{
    std::vector<uint32_t> Frequencies(286);
    for (size_t i = 0; i < Frequencies.size(); ++i)
        Frequencies[i] = uint32_t(1 + (i * 37) % 1000) * (i % 5 == 0 ? 50 : 1);
    THuffmanCode Codes[286];
    THuffmanBitStream::BuildCodeLengths(Frequencies.data(), 286, 15, Codes);
    TMemStream Memory;
    {
        TBitStream Bits(&Memory);
        for (int Symbol = 0; Symbol < 286; ++Symbol)
            Bits.WriteBits(Codes[Symbol].Code, Codes[Symbol].Length);
        Bits.WriteBits(0x5, 3);
    }
    uint8_t Lengths[286];
    uint32_t Results[286];
    for (int Symbol = 0; Symbol < 286; ++Symbol) {
        Lengths[Symbol] = Codes[Symbol].Length;
        Results[Symbol] = HuffmanEntry::Make(uint32_t(Symbol), 0, 0);
    }
    std::vector<uint32_t> Table(2342);
    ASSERT_TRUE(THuffmanBitStream::BuildDecodeTable(Table.data(), 9, Lengths, 286, Results, hkLiteralLengths));
    Memory.Seek(0);
    THuffmanBitStream Bits(&Memory);
    for (int Symbol = 0; Symbol < 286; ++Symbol)
        ASSERT_EQ(Bits.DecodeSymbol(Table.data(), 9), Symbol);
    uint8_t Tail = 0;
    EXPECT_EQ(Bits.ReadBits(&Tail, 3), 3u);
    EXPECT_EQ(Tail, 0x5);
    // Only zero padding is left.
    while (Bits.BitCount > 0 || Bits.Available() > 0)
        EXPECT_EQ(Bits.ReadBit(), 0u);
    EXPECT_THROW(Bits.ReadBit(), EInOutError);
}

}  // namespace
}  // namespace tavrolin::test
