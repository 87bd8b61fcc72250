#include "streams/Inflater.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace tavrolin {

using namespace HuffmanEntry;

namespace {

constexpr size_t HistorySize = 32768;
constexpr size_t ChunkSize = 262144;
// Decoding stops here; the slack behind it takes the 16-byte overrun of match copies.
constexpr size_t OutLimit = HistorySize + ChunkSize;
constexpr size_t WindowCapacity = OutLimit + 320;
constexpr size_t MaxMatch = 258;
// The longest item: a 15-bit length code with 5 extra bits, a 15-bit distance code with
// 13 extra bits. The fast loop's refill leaves at least 56 bits.
constexpr unsigned MaxItemBits = 48;
static_assert(MaxItemBits <= 56);

constexpr uint16_t LengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                     31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t LengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t DistanceBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                       193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t DistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr uint8_t PrecodeOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

constexpr std::array<uint32_t, 288> MakeLiteralResults()
{
    std::array<uint32_t, 288> Results{};
    for (uint32_t Symbol = 0; Symbol < 256; ++Symbol)
        Results[Symbol] = Make(Symbol, Literal, 0);
    Results[256] = Make(0, EndOfBlock, 0);
    for (uint32_t Symbol = 257; Symbol < 286; ++Symbol)
        Results[Symbol] = Make(LengthBase[Symbol - 257], 0, LengthExtra[Symbol - 257]);
    Results[286] = Results[287] = Make(0, Invalid, 0);
    return Results;
}

constexpr std::array<uint32_t, 32> MakeDistanceResults()
{
    std::array<uint32_t, 32> Results{};
    for (uint32_t Symbol = 0; Symbol < 30; ++Symbol)
        Results[Symbol] = Make(DistanceBase[Symbol], 0, DistanceExtra[Symbol]);
    Results[30] = Results[31] = Make(0, Invalid, 0);
    return Results;
}

constexpr std::array<uint32_t, 19> MakePrecodeResults()
{
    std::array<uint32_t, 19> Results{};
    for (uint32_t Symbol = 0; Symbol < 19; ++Symbol)
        Results[Symbol] = Make(Symbol, 0, 0);
    return Results;
}

constexpr auto LiteralResults = MakeLiteralResults();
constexpr auto DistanceResults = MakeDistanceResults();
constexpr auto PrecodeResults = MakePrecodeResults();

inline uint64_t LowBits(uint64_t Value, unsigned Count)
{
    return Value & ((uint64_t(1) << Count) - 1);
}

inline uint64_t Load64(const uint8_t* Bytes)
{
    uint64_t Value;
    std::memcpy(&Value, Bytes, 8);
    return Value;
}

// Copies a match of Length bytes from Distance back; may write up to 15 bytes beyond.
inline void CopyMatchBytes(uint8_t* Out, size_t Length, size_t Distance)
{
    const uint8_t* From = Out - Distance;
    uint8_t* const End = Out + Length;
    if (Distance >= 16) {
        do {
            std::memcpy(Out, From, 16);
            Out += 16;
            From += 16;
        } while (Out < End);
        return;
    }
    if (Distance == 1) {
        const uint64_t Repeated = uint64_t(*From) * 0x0101010101010101ull;
        do {
            std::memcpy(Out, &Repeated, 8);
            std::memcpy(Out + 8, &Repeated, 8);
            Out += 16;
        } while (Out < End);
        return;
    }
    // A short period: after the first Step - Distance bytes, where Step is the smallest
    // multiple of Distance of at least 8, every byte equals the one Step back, and
    // 8-byte copies from there do not overlap.
    const size_t Step = (8 + Distance - 1) / Distance * Distance;
    uint8_t* const Lead = Out + std::min(Length, Step - Distance);
    while (Out < Lead)
        *Out++ = *From++;
    From = Out - Step;
    while (Out < End) {
        std::memcpy(Out, From, 8);
        Out += 8;
        From += 8;
    }
}

// Every check of the compressed data raises through here.
[[noreturn]] void Corrupt()
{
    throw EDeflateError();
}

}  // namespace

TInflater::TInflater(THuffmanBitStream& Bits) : Bits(Bits), Window(std::make_unique<uint8_t[]>(WindowCapacity)) {}

TInflater::TBitMark TInflater::Mark() const
{
    const unsigned Partial = Bits.BitCount & 7;
    return {Bits.InNext - Bits.BitCount / 8, LowBits(Bits.BitBuffer, Partial), Partial};
}

void TInflater::Restore(const TBitMark& Saved)
{
    Bits.InNext = Saved.Keep;
    Bits.BitBuffer = Saved.Bits;
    Bits.BitCount = Saved.Count;
}

bool TInflater::Take(unsigned Count, uint32_t& Value, TBitMark& Saved)
{
    if (!Bits.NeedBits(Count, &Saved.Keep)) {
        Restore(Saved);
        return false;
    }
    Value = uint32_t(LowBits(Bits.BitBuffer, Count));
    Bits.BitBuffer >>= Count;
    Bits.BitCount -= Count;
    return true;
}

void TInflater::SlideWindow()
{
    const size_t Keep = std::min(HistorySize, WritePos);
    std::memmove(Window.get(), Window.get() + WritePos - Keep, Keep);
    OutputBeforeWindow += WritePos - Keep;
    WritePos = ReadPos = Keep;
}

TInflater::TStatus TInflater::Decode()
{
    if (Pending() > 0)
        return isOutput;
    if (State == bsDone)
        return isEnd;
    if (State == bsCorrupt)
        Corrupt();
    try {
        return DecodeBlocks();
    } catch (const EDeflateError&) {
        State = bsCorrupt;
        throw;
    }
}

TInflater::TStatus TInflater::DecodeBlocks()
{
    if (WritePos > HistorySize + ChunkSize / 2)
        SlideWindow();
    const size_t Start = WritePos;
    auto Stopped = [&](TStatus Otherwise) { return WritePos > Start ? isOutput : Otherwise; };
    for (;;) {
        switch (State) {
        case bsHeader:
            if (!ReadBlockHeader())
                return Stopped(isNeedInput);
            break;
        case bsStored:
            if (!CopyStored())
                return Stopped(isNeedInput);
            if (StoredLeft > 0)
                return isOutput;
            State = LastBlock ? bsDone : bsHeader;
            break;
        case bsHuffman: {
            const TItemResult Result = DecodeHuffman();
            if (Result == irNeedInput)
                return Stopped(isNeedInput);
            if (Result == irOutputFull)
                return isOutput;
            State = LastBlock ? bsDone : bsHeader;
            break;
        }
        case bsDone:
        case bsCorrupt:
            return Stopped(isEnd);
        }
    }
}

bool TInflater::ReadBlockHeader()
{
    TBitMark Saved = Mark();
    uint32_t Header;
    if (!Take(3, Header, Saved))
        return false;
    LastBlock = (Header & 1) != 0;
    switch (Header >> 1) {
    case 0: {
        Bits.BitBuffer >>= Bits.BitCount & 7;
        Bits.BitCount &= ~7u;
        uint32_t Length, Complement;
        if (!Take(16, Length, Saved) || !Take(16, Complement, Saved))
            return false;
        if (Length != (~Complement & 0xFFFF))
            Corrupt();
        Bits.ReturnWholeBytes();
        StoredLeft = Length;
        State = bsStored;
        return true;
    }
    case 1:
        UseFixedTables();
        State = bsHuffman;
        return true;
    case 2:
        if (!ReadDynamicHeader(Saved))
            return false;
        TablesFixed = false;
        State = bsHuffman;
        return true;
    default:
        Corrupt();
    }
}

bool TInflater::ReadDynamicHeader(TBitMark& Saved)
{
    uint32_t LiteralCount, DistanceCount, PrecodeCount;
    if (!Take(5, LiteralCount, Saved) || !Take(5, DistanceCount, Saved) || !Take(4, PrecodeCount, Saved))
        return false;
    LiteralCount += 257;
    DistanceCount += 1;
    PrecodeCount += 4;
    if (LiteralCount > 286 || DistanceCount > 30)
        Corrupt();
    uint8_t PrecodeLengths[19] = {};
    for (uint32_t i = 0; i < PrecodeCount; ++i) {
        uint32_t Length;
        if (!Take(3, Length, Saved))
            return false;
        PrecodeLengths[PrecodeOrder[i]] = uint8_t(Length);
    }
    if (!THuffmanBitStream::BuildDecodeTable(PrecodeTable, PrecodeTableBits, PrecodeLengths, 19,
                                             PrecodeResults.data(), hkCodeLengths))
        Corrupt();

    uint8_t Lengths[286 + 30];
    const uint32_t Total = LiteralCount + DistanceCount;
    uint32_t Filled = 0;
    while (Filled < Total) {
        Bits.NeedBits(7, &Saved.Keep);
        const uint32_t Entry = PrecodeTable[LowBits(Bits.BitBuffer, PrecodeTableBits)];
        const unsigned CodeBits = CodeLength(Entry);
        if (CodeBits > Bits.BitCount) {
            Restore(Saved);
            return false;
        }
        Bits.BitBuffer >>= CodeBits;
        Bits.BitCount -= CodeBits;
        const uint32_t Symbol = HuffmanEntry::Value(Entry);
        if (Symbol < 16) {
            Lengths[Filled++] = uint8_t(Symbol);
            continue;
        }
        uint32_t Repeat;
        uint8_t Repeated = 0;
        if (Symbol == 16) {
            if (Filled == 0)
                Corrupt();
            if (!Take(2, Repeat, Saved))
                return false;
            Repeat += 3;
            Repeated = Lengths[Filled - 1];
        } else if (Symbol == 17) {
            if (!Take(3, Repeat, Saved))
                return false;
            Repeat += 3;
        } else {
            if (!Take(7, Repeat, Saved))
                return false;
            Repeat += 11;
        }
        if (Filled + Repeat > Total)
            Corrupt();
        std::memset(Lengths + Filled, Repeated, Repeat);
        Filled += Repeat;
    }
    if (Lengths[256] == 0)
        Corrupt();
    if (!THuffmanBitStream::BuildDecodeTable(LiteralTable, LiteralTableBits, Lengths, int(LiteralCount),
                                             LiteralResults.data(), hkLiteralLengths) ||
        !THuffmanBitStream::BuildDecodeTable(DistanceTable, DistanceTableBits, Lengths + LiteralCount,
                                             int(DistanceCount), DistanceResults.data(), hkDistances))
        Corrupt();
    return true;
}

void TInflater::UseFixedTables()
{
    if (TablesFixed)
        return;
    uint8_t Lengths[288 + 32];
    std::memset(Lengths, 8, 144);
    std::memset(Lengths + 144, 9, 112);
    std::memset(Lengths + 256, 7, 24);
    std::memset(Lengths + 280, 8, 8);
    std::memset(Lengths + 288, 5, 32);
    THuffmanBitStream::BuildDecodeTable(LiteralTable, LiteralTableBits, Lengths, 288, LiteralResults.data(),
                                        hkLiteralLengths);
    THuffmanBitStream::BuildDecodeTable(DistanceTable, DistanceTableBits, Lengths + 288, 32,
                                        DistanceResults.data(), hkDistances);
    TablesFixed = true;
}

bool TInflater::CopyStored()
{
    while (StoredLeft > 0) {
        const size_t Room = OutLimit - WritePos;
        if (Room == 0)
            return true;
        if (Bits.InNext == Bits.InEnd && !Bits.FillInput())
            return false;
        const size_t Take = std::min({size_t(StoredLeft), Room, Bits.InEnd - Bits.InNext});
        std::memcpy(Window.get() + WritePos, Bits.InBytes.get() + Bits.InNext, Take);
        Bits.InNext += Take;
        WritePos += Take;
        StoredLeft -= uint32_t(Take);
    }
    return true;
}

TInflater::TItemResult TInflater::DecodeHuffman()
{
    constexpr size_t FastOutLimit = OutLimit - MaxMatch;
    for (;;) {
        if (!Bits.InBytes || Bits.InEnd - Bits.InNext < 64)
            Bits.FillInput();
        if (Bits.InEnd - Bits.InNext >= 8 && WritePos <= FastOutLimit) {
            if (FastLoop(FastOutLimit))
                return irBlockEnd;
            continue;
        }
        const TItemResult Result = CarefulItem();
        if (Result != irContinue)
            return Result;
    }
}

// The hot loop: its conditions keep 8 readable input bytes and room for a whole match,
// so the body needs no bounds checks. Two literals per refill (2 x 15 bits; a third
// measured slower on the photo corpus of bench/kernels/DeflateBench.cpp). Returns true
// at the end of the block.
bool TInflater::FastLoop(size_t Limit)
{
    const uint8_t* In = Bits.InBytes.get() + Bits.InNext;
    const uint8_t* const InLast = Bits.InBytes.get() + Bits.InEnd - 8;
    uint64_t BitBuffer = Bits.BitBuffer;
    unsigned BitCount = Bits.BitCount;
    uint8_t* const Base = Window.get();
    uint8_t* Out = Base + WritePos;
    uint8_t* const OutLast = Base + Limit;
    const uint32_t* const Literals = LiteralTable;
    const uint32_t* const Distances = DistanceTable;
    bool BlockEnded = false;

    while (In <= InLast && Out <= OutLast) {
        // Refill to 56..63 bits: the bytes loaded beyond the count are the true next
        // bits, so loading them again later changes nothing. When the bits for the
        // first lookup are there already, the lookup goes first and overlaps the refill.
        uint32_t Entry;
        if (BitCount >= LiteralTableBits) {
            Entry = Literals[LowBits(BitBuffer, LiteralTableBits)];
            BitBuffer |= Load64(In) << BitCount;
            In += (63 - BitCount) >> 3;
            BitCount |= 56;
        } else {
            BitBuffer |= Load64(In) << BitCount;
            In += (63 - BitCount) >> 3;
            BitCount |= 56;
            Entry = Literals[LowBits(BitBuffer, LiteralTableBits)];
        }
        if (Entry & HuffmanEntry::Literal) {
            BitBuffer >>= HuffmanEntry::Consume(Entry);
            BitCount -= HuffmanEntry::Consume(Entry);
            *Out++ = uint8_t(HuffmanEntry::Value(Entry));
            Entry = Literals[LowBits(BitBuffer, LiteralTableBits)];
            if (Entry & HuffmanEntry::Literal) {
                BitBuffer >>= HuffmanEntry::Consume(Entry);
                BitCount -= HuffmanEntry::Consume(Entry);
                *Out++ = uint8_t(HuffmanEntry::Value(Entry));
            }
            continue;
        }
        if (Entry & Exceptional) {
            if (Entry & Subtable) {
                BitBuffer >>= LiteralTableBits;
                BitCount -= LiteralTableBits;
                Entry = Literals[HuffmanEntry::Value(Entry) + LowBits(BitBuffer, CodeLength(Entry))];
                if (Entry & HuffmanEntry::Literal) {
                    BitBuffer >>= HuffmanEntry::Consume(Entry);
                    BitCount -= HuffmanEntry::Consume(Entry);
                    *Out++ = uint8_t(HuffmanEntry::Value(Entry));
                    continue;
                }
            }
            if (Entry & EndOfBlock) {
                BitBuffer >>= HuffmanEntry::Consume(Entry);
                BitCount -= HuffmanEntry::Consume(Entry);
                BlockEnded = true;
                break;
            }
            if (Entry & Invalid)
                Corrupt();
        }
        const size_t Length = HuffmanEntry::Value(Entry) + (LowBits(BitBuffer, HuffmanEntry::Consume(Entry)) >> CodeLength(Entry));
        BitBuffer >>= HuffmanEntry::Consume(Entry);
        BitCount -= HuffmanEntry::Consume(Entry);

        Entry = Distances[LowBits(BitBuffer, DistanceTableBits)];
        if (Entry & Subtable) {
            BitBuffer >>= DistanceTableBits;
            BitCount -= DistanceTableBits;
            Entry = Distances[HuffmanEntry::Value(Entry) + LowBits(BitBuffer, CodeLength(Entry))];
        }
        if (Entry & Invalid)
            Corrupt();
        const size_t Distance = HuffmanEntry::Value(Entry) + (LowBits(BitBuffer, HuffmanEntry::Consume(Entry)) >> CodeLength(Entry));
        BitBuffer >>= HuffmanEntry::Consume(Entry);
        BitCount -= HuffmanEntry::Consume(Entry);
        if (Distance > size_t(Out - Base))
            Corrupt();
        CopyMatchBytes(Out, Length, Distance);
        Out += Length;
    }
    Bits.InNext = size_t(In - Bits.InBytes.get());
    Bits.BitBuffer = LowBits(BitBuffer, BitCount);
    Bits.BitCount = BitCount;
    WritePos = size_t(Out - Base);
    return BlockEnded;
}

// One item with every bit counted; used near the end of the input and of the window.
TInflater::TItemResult TInflater::CarefulItem()
{
    if (WritePos > OutLimit - MaxMatch)
        return irOutputFull;
    TBitMark Saved = Mark();
    Bits.NeedBits(MaxItemBits, &Saved.Keep);
    auto Truncated = [&] {
        Restore(Saved);
        return irNeedInput;
    };

    uint32_t Entry = LiteralTable[LowBits(Bits.BitBuffer, LiteralTableBits)];
    unsigned Used = 0;
    if (Entry & Subtable) {
        if (Bits.BitCount < LiteralTableBits)
            return Truncated();
        Used = LiteralTableBits;
        Entry = LiteralTable[HuffmanEntry::Value(Entry) + LowBits(Bits.BitBuffer >> Used, CodeLength(Entry))];
    }
    if (Used + CodeLength(Entry) > Bits.BitCount)
        return Truncated();
    if (Entry & Invalid)
        Corrupt();
    if (Used + HuffmanEntry::Consume(Entry) > Bits.BitCount)
        return Truncated();
    const uint64_t LengthBits = Bits.BitBuffer >> Used;
    unsigned Taken = Used + HuffmanEntry::Consume(Entry);
    if (Entry & HuffmanEntry::Literal) {
        Window[WritePos++] = uint8_t(HuffmanEntry::Value(Entry));
        Bits.BitBuffer >>= Taken;
        Bits.BitCount -= Taken;
        return irContinue;
    }
    if (Entry & EndOfBlock) {
        Bits.BitBuffer >>= Taken;
        Bits.BitCount -= Taken;
        return irBlockEnd;
    }
    const size_t Length = HuffmanEntry::Value(Entry) + (LowBits(LengthBits, HuffmanEntry::Consume(Entry)) >> CodeLength(Entry));

    const uint64_t Rest = Bits.BitBuffer >> Taken;
    const unsigned RestCount = Bits.BitCount - Taken;
    Entry = DistanceTable[LowBits(Rest, DistanceTableBits)];
    Used = 0;
    if (Entry & Subtable) {
        if (RestCount < DistanceTableBits)
            return Truncated();
        Used = DistanceTableBits;
        Entry = DistanceTable[HuffmanEntry::Value(Entry) + LowBits(Rest >> Used, CodeLength(Entry))];
    }
    if (Used + CodeLength(Entry) > RestCount)
        return Truncated();
    if (Entry & Invalid)
        Corrupt();
    if (Used + HuffmanEntry::Consume(Entry) > RestCount)
        return Truncated();
    const size_t Distance = HuffmanEntry::Value(Entry) + (LowBits(Rest >> Used, HuffmanEntry::Consume(Entry)) >> CodeLength(Entry));
    Taken += Used + HuffmanEntry::Consume(Entry);
    Bits.BitBuffer >>= Taken;
    Bits.BitCount -= Taken;
    if (Distance > WritePos)
        Corrupt();
    CopyMatchBytes(Window.get() + WritePos, Length, Distance);
    WritePos += Length;
    return irContinue;
}

}  // namespace tavrolin
