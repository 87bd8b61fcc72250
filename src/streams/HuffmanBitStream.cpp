#include "streams/HuffmanBitStream.h"

#include "platform/TextTable.h"

#include <algorithm>
#include <vector>

namespace tavrolin {

namespace {

constexpr int MaxCodeLength = 15;

uint32_t ReverseBits(uint32_t Code, unsigned Length)
{
    uint32_t Result = 0;
    for (unsigned i = 0; i < Length; ++i) {
        Result = (Result << 1) | (Code & 1);
        Code >>= 1;
    }
    return Result;
}

}  // namespace

void THuffmanBitStream::AssignCanonicalCodes(THuffmanCode* Codes, int Count)
{
    int LengthCount[MaxCodeLength + 1] = {};
    for (int Symbol = 0; Symbol < Count; ++Symbol)
        ++LengthCount[Codes[Symbol].Length];
    LengthCount[0] = 0;
    uint32_t NextCode[MaxCodeLength + 2] = {};
    uint32_t Code = 0;
    for (int Length = 1; Length <= MaxCodeLength; ++Length) {
        Code = (Code + uint32_t(LengthCount[Length - 1])) << 1;
        NextCode[Length] = Code;
    }
    for (int Symbol = 0; Symbol < Count; ++Symbol) {
        const unsigned Length = Codes[Symbol].Length;
        Codes[Symbol].Code = Length ? uint16_t(ReverseBits(NextCode[Length]++, Length)) : 0;
    }
}

void THuffmanBitStream::BuildCodeLengths(const uint32_t* Frequencies, int Count, int MaxLength, THuffmanCode* Codes)
{
    std::vector<int> Used;
    for (int Symbol = 0; Symbol < Count; ++Symbol) {
        Codes[Symbol] = THuffmanCode{};
        if (Frequencies[Symbol] > 0)
            Used.push_back(Symbol);
    }
    const int Leaves = int(Used.size());
    if (Leaves == 0)
        return;
    if (Leaves == 1) {
        Codes[Used[0]].Length = 1;
        AssignCanonicalCodes(Codes, Count);
        return;
    }
    // Leaves by rising frequency; the two-queue method: leaves and new inner nodes each
    // come out in rising weight, so the two smallest are at the queue fronts.
    std::stable_sort(Used.begin(), Used.end(),
                     [&](int A, int B) { return Frequencies[A] < Frequencies[B]; });
    const int Nodes = 2 * Leaves - 1;
    std::vector<uint64_t> Weight(static_cast<size_t>(Nodes));
    std::vector<int> Parent(static_cast<size_t>(Nodes), 0);
    for (int i = 0; i < Leaves; ++i)
        Weight[size_t(i)] = Frequencies[Used[size_t(i)]];
    int NextLeaf = 0;
    int NextInner = Leaves;
    for (int Node = Leaves; Node < Nodes; ++Node) {
        int Pick[2];
        for (int& Chosen : Pick) {
            if (NextLeaf < Leaves && (NextInner >= Node || Weight[size_t(NextLeaf)] <= Weight[size_t(NextInner)]))
                Chosen = NextLeaf++;
            else
                Chosen = NextInner++;
        }
        Weight[size_t(Node)] = Weight[size_t(Pick[0])] + Weight[size_t(Pick[1])];
        Parent[size_t(Pick[0])] = Parent[size_t(Pick[1])] = Node;
    }
    std::vector<int> Depth(static_cast<size_t>(Nodes), 0);
    for (int Node = Nodes - 2; Node >= 0; --Node)
        Depth[size_t(Node)] = Depth[size_t(Parent[size_t(Node)])] + 1;
    std::vector<int> LengthCount(size_t(std::max(MaxLength, Leaves)) + 1, 0);
    for (int i = 0; i < Leaves; ++i)
        ++LengthCount[size_t(std::min(Depth[size_t(i)], int(LengthCount.size()) - 1))];
    // Limit the lengths: fold the deeper ones into MaxLength, then restore the Kraft sum by
    // moving one code a level down for every unit of excess.
    for (size_t Length = size_t(MaxLength) + 1; Length < LengthCount.size(); ++Length) {
        LengthCount[size_t(MaxLength)] += LengthCount[Length];
        LengthCount[Length] = 0;
    }
    uint64_t Kraft = 0;
    for (int Length = 1; Length <= MaxLength; ++Length)
        Kraft += uint64_t(LengthCount[size_t(Length)]) << (MaxLength - Length);
    while (Kraft > (uint64_t(1) << MaxLength)) {
        --LengthCount[size_t(MaxLength)];
        for (int Length = MaxLength - 1; Length > 0; --Length) {
            if (LengthCount[size_t(Length)] > 0) {
                --LengthCount[size_t(Length)];
                LengthCount[size_t(Length) + 1] += 2;
                break;
            }
        }
        --Kraft;
    }
    // The most frequent symbols get the shortest codes.
    int Leaf = Leaves - 1;
    for (int Length = 1; Length <= MaxLength; ++Length)
        for (int k = 0; k < LengthCount[size_t(Length)]; ++k)
            Codes[Used[size_t(Leaf--)]].Length = uint8_t(Length);
    AssignCanonicalCodes(Codes, Count);
}

void THuffmanBitStream::FixedCodes(THuffmanCode* LiteralCodes, THuffmanCode* DistanceCodes)
{
    for (int Symbol = 0; Symbol < 288; ++Symbol)
        LiteralCodes[Symbol].Length = Symbol < 144 ? 8 : Symbol < 256 ? 9 : Symbol < 280 ? 7 : 8;
    AssignCanonicalCodes(LiteralCodes, 288);
    for (int Symbol = 0; Symbol < 30; ++Symbol)
        DistanceCodes[Symbol].Length = 5;
    AssignCanonicalCodes(DistanceCodes, 30);
}

bool THuffmanBitStream::BuildDecodeTable(uint32_t* Table, unsigned TableBits, const uint8_t* Lengths, int Count,
                                         const uint32_t* Results, THuffmanCodeKind Kind)
{
    using namespace HuffmanEntry;
    int LengthCount[MaxCodeLength + 1] = {};
    for (int Symbol = 0; Symbol < Count; ++Symbol) {
        if (Lengths[Symbol] > MaxCodeLength)
            return false;
        ++LengthCount[Lengths[Symbol]];
    }
    int Longest = 0;
    int32_t Left = 1;
    for (int Length = 1; Length <= MaxCodeLength; ++Length) {
        Left = (Left << 1) - LengthCount[Length];
        if (Left < 0)
            return false;
        if (LengthCount[Length])
            Longest = Length;
    }
    // Codes not assigned decode as invalid after one bit, as zlib reads them.
    const uint32_t InvalidEntry = Make(0, Invalid, 1) | (1u << 8);
    std::fill(Table, Table + (size_t(1) << TableBits), InvalidEntry);
    if (Longest == 0)
        return Kind != hkCodeLengths;
    if (Left > 0 && (Kind == hkCodeLengths || Longest != 1))
        return false;

    // Symbols in canonical order: by length, then by symbol.
    int Offset[MaxCodeLength + 2] = {};
    for (int Length = 1; Length <= MaxCodeLength; ++Length)
        Offset[Length + 1] = Offset[Length] + LengthCount[Length];
    int Sorted[320];
    for (int Symbol = 0; Symbol < Count; ++Symbol)
        if (Lengths[Symbol])
            Sorted[Offset[Lengths[Symbol]]++] = Symbol;
    const int Assigned = Offset[MaxCodeLength];

    // Canonical codes, most significant bit first.
    uint32_t Codes[320];
    uint32_t Code = 0;
    unsigned PreviousLength = 0;
    for (int i = 0; i < Assigned; ++i) {
        const unsigned Length = Lengths[Sorted[i]];
        if (i > 0)
            ++Code;
        Code <<= Length - PreviousLength;
        PreviousLength = Length;
        Codes[i] = Code;
    }
    auto TopBits = [&](int i) {
        return Codes[i] >> (Lengths[Sorted[i]] - TableBits);
    };

    uint32_t NextSubtable = uint32_t(1) << TableBits;
    uint32_t SubtableStart = 0;
    unsigned SubBits = 0;
    for (int i = 0; i < Assigned; ++i) {
        const int Symbol = Sorted[i];
        const unsigned Length = Lengths[Symbol];
        const uint32_t Reversed = ReverseBits(Codes[i], Length);
        if (Length <= TableBits) {
            const uint32_t Entry = Results[Symbol] + Length + (Length << 8);
            for (uint32_t Index = Reversed; Index < (uint32_t(1) << TableBits); Index += uint32_t(1) << Length)
                Table[Index] = Entry;
            continue;
        }
        const uint32_t Prefix = Reversed & ((uint32_t(1) << TableBits) - 1);
        if (i == 0 || Lengths[Sorted[i - 1]] <= TableBits || TopBits(i - 1) != TopBits(i)) {
            // A new prefix: its codes are consecutive, the last one is the longest.
            int Last = i;
            while (Last + 1 < Assigned && TopBits(Last + 1) == TopBits(i))
                ++Last;
            SubBits = Lengths[Sorted[Last]] - TableBits;
            SubtableStart = NextSubtable;
            NextSubtable += uint32_t(1) << SubBits;
            Table[Prefix] = Make(SubtableStart, Subtable, TableBits) | (SubBits << 8);
            std::fill(Table + SubtableStart, Table + NextSubtable, InvalidEntry);
        }
        const unsigned Extra = Length - TableBits;
        const uint32_t Entry = Results[Symbol] + Extra + (Extra << 8);
        for (uint32_t Index = Reversed >> TableBits; Index < (uint32_t(1) << SubBits); Index += uint32_t(1) << Extra)
            Table[SubtableStart + Index] = Entry;
    }
    return true;
}

int THuffmanBitStream::DecodeSymbol(const uint32_t* Table, unsigned TableBits)
{
    using namespace HuffmanEntry;
    NeedBits(MaxCodeLength);
    uint32_t Entry = Table[BitBuffer & ((uint64_t(1) << TableBits) - 1)];
    unsigned Used = 0;
    if (Entry & Subtable) {
        if (BitCount < TableBits)
            throw EInOutError(ProgramMessage(ReadLessThanExpectedText));
        Used = TableBits;
        Entry = Table[Value(Entry) + ((BitBuffer >> TableBits) & ((uint64_t(1) << CodeLength(Entry)) - 1))];
    }
    const unsigned Length = Used + CodeLength(Entry);
    if (Length > BitCount)
        throw EInOutError(ProgramMessage(ReadLessThanExpectedText));
    if (Entry & Invalid)
        throw EDeflateError();
    BitBuffer >>= Length;
    BitCount -= Length;
    return int(Value(Entry));
}

}  // namespace tavrolin
