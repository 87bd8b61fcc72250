#include "streams/Deflater.h"

#include <algorithm>
#include <cstring>

namespace tavrolin {

namespace {

constexpr uint64_t HistorySize = 32768;
constexpr uint64_t MaxDistance = 32768;
constexpr unsigned MinMatch = 3;
constexpr unsigned MaxMatch = 258;
constexpr uint64_t MaxPendingHuffman = 32767;
constexpr uint64_t MaxPendingStored = 65535;
constexpr size_t BufferCapacity = 131072;
constexpr size_t MaxItems = 65526;
// Lazy evaluation: matches this long are taken at once, and after a match this long the
// next position gets a quarter of the candidates (zlib's max_lazy and good_length at its
// default level).
constexpr unsigned LazyLength = 16;
constexpr unsigned GoodLength = 8;
constexpr unsigned TooFarForShortMatch = 4096;
// A match this long ends the search (zlib's nice_length at its default level).
constexpr unsigned NiceLength = 128;
// Matches this long always pay; shorter ones are weighed against their literals.
constexpr unsigned AlwaysWorthLength = 8;
// Estimated cost of a symbol that had no code in the last block.
constexpr uint8_t UnusedSymbolBits = 10;
// Candidates looked at while nothing of AlwaysWorthLength is found.
constexpr int ShortSearch = 32;
constexpr int Dynamic = 0;
constexpr int Stored = 2;
constexpr uint32_t MatchFlag = 1u << 31;

constexpr uint16_t LengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                     31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t LengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t DistanceBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                       193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t DistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr uint8_t PrecodeOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// Length symbol index (0..28) of a length minus 3: four symbols per power of two.
inline unsigned LengthSymbol(unsigned LengthMinus3)
{
    if (LengthMinus3 < 8)
        return LengthMinus3;
    if (LengthMinus3 == 255)
        return 28;
    const unsigned Log = 31 - unsigned(__builtin_clz(LengthMinus3));
    return 4 * (Log - 1) + ((LengthMinus3 >> (Log - 2)) & 3);
}

// Distance symbol (0..29) of a distance minus 1: two symbols per power of two.
inline unsigned DistanceSymbol(unsigned DistanceMinus1)
{
    if (DistanceMinus1 < 4)
        return DistanceMinus1;
    const unsigned Log = 31 - unsigned(__builtin_clz(DistanceMinus1));
    return 2 * Log + ((DistanceMinus1 >> (Log - 1)) & 1);
}

constexpr unsigned HashBits = 15;
constexpr size_t HashSize = size_t(1) << HashBits;
constexpr uint64_t WindowMask = 32767;

// The chain of a position: its first three bytes, hashed to 16 bits.
inline unsigned ChainKey(const uint8_t* Bytes)
{
    const uint32_t Prefix = Bytes[0] | (uint32_t(Bytes[1]) << 8) | (uint32_t(Bytes[2]) << 16);
    return (Prefix * 2654435761u) >> (32 - HashBits);
}

inline uint16_t Load16(const uint8_t* Bytes)
{
    uint16_t Value;
    std::memcpy(&Value, Bytes, 2);
    return Value;
}

inline uint64_t Load64(const uint8_t* Bytes)
{
    uint64_t Value;
    std::memcpy(&Value, Bytes, 8);
    return Value;
}

// Length of the common run of Candidate and Current, known to share Start bytes, up to Limit.
inline unsigned MatchLength(const uint8_t* Candidate, const uint8_t* Current, unsigned Start, unsigned Limit)
{
    unsigned Length = Start;
    while (Length + 8 <= Limit) {
        const uint64_t Difference = Load64(Candidate + Length) ^ Load64(Current + Length);
        if (Difference)
            return Length + unsigned(__builtin_ctzll(Difference)) / 8;
        Length += 8;
    }
    while (Length < Limit && Candidate[Length] == Current[Length])
        ++Length;
    return Length;
}

}  // namespace

TDeflater::TDeflater(THuffmanBitStream& Bits, uint64_t RebaseAfter)
    : Bits(Bits),
      Buffer(std::make_unique<uint8_t[]>(BufferCapacity + 8)),
      Head(std::make_unique<uint32_t[]>(HashSize)),
      Previous(std::make_unique<uint32_t[]>(WindowMask + 1)),
      RebaseAfter(RebaseAfter)
{
    Items.reserve(MaxItems + 1);
    // Before the first block: the fixed code lengths.
    for (int Symbol = 0; Symbol < 286; ++Symbol)
        LiteralBits[Symbol] = Symbol < 144 ? 8 : Symbol < 256 ? 9 : Symbol < 280 ? 7 : 8;
    std::fill(std::begin(DistanceBits), std::end(DistanceBits), 5);
}

TDeflater::~TDeflater() = default;

void TDeflater::Write(const uint8_t* Bytes, size_t Count)
{
    while (Count > 0) {
        const uint64_t MaxPending = BlockType == Stored ? MaxPendingStored : MaxPendingHuffman;
        if (DataEnd - ParsePos >= MaxPending) {
            if (BlockType == Stored)
                WriteStoredBlocks(false);
            else
                Parse(false);
        }
        if (DataEnd - BufferStart == BufferCapacity) {
            const uint64_t KeepFrom = std::max(BufferStart, ParsePos > HistorySize ? ParsePos - HistorySize : 0);
            std::memmove(Buffer.get(), At(KeepFrom), size_t(DataEnd - KeepFrom));
            BufferStart = KeepFrom;
        }
        const size_t Take = size_t(std::min<uint64_t>(
            {uint64_t(Count), MaxPending - (DataEnd - ParsePos), BufferCapacity - (DataEnd - BufferStart)}));
        std::memcpy(At(DataEnd), Bytes, Take);
        DataEnd += Take;
        Bytes += Take;
        Count -= Take;
        if (BlockType != Stored && DataEnd - ParsePos >= MaxMatch)
            Parse(false);
    }
}

void TDeflater::RebaseTable()
{
    // A whole number of windows, so that offsets and positions share their slot in Previous.
    const uint64_t Shift = (ParsePos - MaxDistance - TableBase) & ~WindowMask;
    auto Move = [Shift](uint32_t& Entry) { Entry = Entry == 0 || Entry - 1 < Shift ? 0 : uint32_t(Entry - Shift); };
    std::for_each(Head.get(), Head.get() + HashSize, Move);
    std::for_each(Previous.get(), Previous.get() + WindowMask + 1, Move);
    TableBase += Shift;
}

inline void TDeflater::Insert(uint64_t Position)
{
    if (Position - TableBase >= RebaseAfter)
        RebaseTable();
    const unsigned Key = ChainKey(At(Position));
    Previous[(Position - TableBase) & WindowMask] = Head[Key];
    Head[Key] = uint32_t(Position - TableBase + 1);
}

inline void TDeflater::AddLiteral(uint8_t Byte)
{
    Items.push_back(Byte);
    ++LiteralFrequencies[Byte];
}

inline void TDeflater::AddMatch(unsigned Length, unsigned Distance)
{
    Items.push_back(MatchFlag | ((Length - MinMatch) << 16) | (Distance - 1));
    ++LiteralFrequencies[257 + LengthSymbol(Length - MinMatch)];
    ++DistanceFrequencies[DistanceSymbol(Distance - 1)];
}

// The longest match at Position along its chain, the nearest one among equals, looking
// at no more than Candidates positions; 0 when none reaches 3 bytes or is longer than
// Beat (the held match, which only a longer one can replace).
inline unsigned TDeflater::FindMatch(uint64_t Position, int Candidates, unsigned Beat, unsigned& BestDistance)
{
    const uint64_t Lookahead = DataEnd - Position;
    if (Lookahead < MinMatch)
        return 0;
    const unsigned Limit = unsigned(std::min<uint64_t>(MaxMatch, Lookahead));
    const uint8_t* Current = At(Position);
    // Chain entries are offsets from TableBase plus one, like Here.
    const uint32_t Here = uint32_t(Position - TableBase + 1);
    const uint32_t* const Links = Previous.get();
    uint32_t Entry = Head[ChainKey(Current)];
    unsigned Length = std::max(MinMatch - 1, std::min(Beat, Limit - 1));
    const unsigned Start = Length;
    for (int Age = 0; Age < Candidates; ++Age) {
        // An empty slot or a position out of reach ends the chain. Slots are reused only
        // 32768 positions later, so every link within reach is a true earlier position.
        const uint32_t Distance = Here - Entry;
        if (Entry == 0 || Distance > MaxDistance)
            break;
        Entry = Links[(Entry - 1) & WindowMask];
        const uint8_t* Candidate = Current - Distance;
        // Only a candidate that matches at the best length so far can beat it; the
        // last two bytes of that length are compared at once.
        if (Load16(Candidate + Length - 1) != Load16(Current + Length - 1)) {
            // Nothing long among the newest candidates (noise such as photo rows): short
            // matches further back cost more in distance bits than they save.
            if (Age >= ShortSearch && Length < AlwaysWorthLength)
                break;
            continue;
        }
        const unsigned Found = MatchLength(Candidate, Current, 0, Limit);
        if (Found > Length) {
            Length = Found;
            BestDistance = Distance;
            if (Found >= NiceLength || Found == Limit)
                break;
        }
    }
    // A 3-byte match from far back costs more bits than three literals.
    if (Length == MinMatch && BestDistance > TooFarForShortMatch)
        return 0;
    return Length > Start ? Length : 0;
}

// Whether a short match costs fewer bits than its bytes as literals, by the code lengths
// of the last block. In noisy data such as photo rows short matches cost more than they
// save, and are dropped.
inline bool TDeflater::MatchPays(uint64_t Position, unsigned Length, unsigned Distance) const
{
    const unsigned LengthIndex = LengthSymbol(Length - MinMatch);
    const unsigned DistanceIndex = DistanceSymbol(Distance - 1);
    const unsigned MatchBits = LiteralBits[257 + LengthIndex] + LengthExtra[LengthIndex] +
                               DistanceBits[DistanceIndex] + DistanceExtra[DistanceIndex];
    const uint8_t* Bytes = Buffer.get() + (Position - BufferStart);
    unsigned LiteralsBits = 0;
    for (unsigned i = 0; i < Length; ++i)
        LiteralsBits += LiteralBits[Bytes[i]];
    return MatchBits < LiteralsBits;
}

// Parsing with one step of lazy evaluation: a match shorter than LazyLength waits for the
// match at the next position, and gives way to it as a literal when that one is longer.
// Every consumed position goes into the match table after its own search.
void TDeflater::Parse(bool ToTheEnd)
{
    while (ParsePos < DataEnd) {
        if (!ToTheEnd && DataEnd - ParsePos < MaxMatch)
            return;
        const uint64_t Position = ParsePos;
        // After a good match only a quick look for a better one.
        const int Candidates = HeldLength >= GoodLength ? MaxCandidates / 4 : MaxCandidates;
        unsigned Distance = 0;
        unsigned Length = FindMatch(Position, Candidates, HeldLength, Distance);
        if (Length && Length < AlwaysWorthLength && !MatchPays(Position, Length, Distance))
            Length = 0;
        if (Position + 2 < DataEnd)
            Insert(Position);
        ++ParsePos;
        if (HeldLength) {
            if (Length > HeldLength) {
                AddLiteral(*At(Position - 1));
                HeldLength = Length;
                HeldDistance = Distance;
            } else {
                EmitHeld(Position - 1);
            }
        } else if (Length >= LazyLength) {
            HeldLength = Length;
            HeldDistance = Distance;
            EmitHeld(Position);
        } else if (Length) {
            HeldLength = Length;
            HeldDistance = Distance;
        } else {
            AddLiteral(*At(Position));
        }
        if (Items.size() > MaxItems)
            WriteBlock(false);
    }
}

// Emits the held match that starts at Start and enters the positions it covers.
inline void TDeflater::EmitHeld(uint64_t Start)
{
    AddMatch(HeldLength, HeldDistance);
    const uint64_t End = std::min(Start + HeldLength, DataEnd - 2);
    for (uint64_t Inside = ParsePos; Inside < End; ++Inside)
        Insert(Inside);
    ParsePos = Start + HeldLength;
    HeldLength = 0;
}

void TDeflater::EndBlock()
{
    if (BlockType == Stored) {
        if (DataEnd > ParsePos)
            WriteStoredBlocks(false);
        return;
    }
    Parse(true);
    if (!Items.empty())
        WriteBlock(false);
}

void TDeflater::Finish()
{
    if (BlockType != Stored)
        Parse(true);
    WriteBlock(true);
    Bits.AlignToByte();
    Bits.PushOutput();
}

void TDeflater::SetBlockType(int Type)
{
    if (Type == BlockType)
        return;
    EndBlock();
    BlockType = Type;
}

void TDeflater::WriteBlock(bool Last)
{
    if (BlockType == Stored)
        WriteStoredBlocks(Last);
    else
        WriteHuffmanBlock(Last, BlockType == Dynamic && !Items.empty());
    Items.clear();
    std::fill(std::begin(LiteralFrequencies), std::end(LiteralFrequencies), 0);
    std::fill(std::begin(DistanceFrequencies), std::end(DistanceFrequencies), 0);
}

void TDeflater::WriteStoredBlocks(bool Last)
{
    do {
        const unsigned Length = unsigned(std::min<uint64_t>(DataEnd - ParsePos, MaxPendingStored));
        const bool Final = Last && ParsePos + Length == DataEnd;
        Bits.WriteBits(Final ? 1 : 0, 3);
        Bits.AlignToByte();
        Bits.WriteBits(Length | ((~Length & 0xFFFF) << 16), 32);
        Bits.WriteAlignedBytes(At(ParsePos), Length);
        ParsePos += Length;
    } while (ParsePos < DataEnd);
}

void TDeflater::WriteItems(const THuffmanCode* LiteralCodes, const THuffmanCode* DistanceCodes)
{
    for (const uint32_t Item : Items) {
        if (!(Item & MatchFlag)) {
            Bits.WriteBits(LiteralCodes[Item].Code, LiteralCodes[Item].Length);
            continue;
        }
        const unsigned LengthMinus3 = (Item >> 16) & 0xFF;
        const unsigned DistanceMinus1 = Item & 0xFFFF;
        const unsigned LengthIndex = LengthSymbol(LengthMinus3);
        const THuffmanCode& LengthCode = LiteralCodes[257 + LengthIndex];
        const unsigned LengthExtraValue = LengthMinus3 + MinMatch - LengthBase[LengthIndex];
        Bits.WriteBits(LengthCode.Code | (LengthExtraValue << LengthCode.Length),
                       LengthCode.Length + LengthExtra[LengthIndex]);
        const unsigned DistanceIndex = DistanceSymbol(DistanceMinus1);
        const THuffmanCode& DistanceCode = DistanceCodes[DistanceIndex];
        const unsigned DistanceExtraValue = DistanceMinus1 + 1 - DistanceBase[DistanceIndex];
        Bits.WriteBits(DistanceCode.Code | (DistanceExtraValue << DistanceCode.Length),
                       DistanceCode.Length + DistanceExtra[DistanceIndex]);
    }
}

void TDeflater::WriteHuffmanBlock(bool Last, bool DynamicCodes)
{
    ++LiteralFrequencies[256];
    if (!DynamicCodes) {
        static const auto FixedTables = [] {
            struct TTables {
                THuffmanCode Literals[288];
                THuffmanCode Distances[30];
            } Tables;
            THuffmanBitStream::FixedCodes(Tables.Literals, Tables.Distances);
            return Tables;
        }();
        Bits.WriteBits((Last ? 1 : 0) | (1u << 1), 3);
        WriteItems(FixedTables.Literals, FixedTables.Distances);
        Bits.WriteBits(FixedTables.Literals[256].Code, FixedTables.Literals[256].Length);
        return;
    }
    THuffmanCode LiteralCodes[286];
    THuffmanCode DistanceCodes[30];
    THuffmanBitStream::BuildCodeLengths(LiteralFrequencies, 286, 15, LiteralCodes);
    THuffmanBitStream::BuildCodeLengths(DistanceFrequencies, 30, 15, DistanceCodes);
    int LiteralCount = 286;
    while (LiteralCount > 257 && LiteralCodes[LiteralCount - 1].Length == 0)
        --LiteralCount;
    int DistanceCount = 30;
    while (DistanceCount > 1 && DistanceCodes[DistanceCount - 1].Length == 0)
        --DistanceCount;
    for (int Symbol = 0; Symbol < 286; ++Symbol)
        LiteralBits[Symbol] = LiteralCodes[Symbol].Length ? LiteralCodes[Symbol].Length : UnusedSymbolBits;
    for (int Symbol = 0; Symbol < 30; ++Symbol)
        DistanceBits[Symbol] = DistanceCodes[Symbol].Length ? DistanceCodes[Symbol].Length : UnusedSymbolBits;
    Bits.WriteBits((Last ? 1 : 0) | (2u << 1), 3);
    WriteDynamicHeader(LiteralCodes, LiteralCount, DistanceCodes, DistanceCount);
    WriteItems(LiteralCodes, DistanceCodes);
    Bits.WriteBits(LiteralCodes[256].Code, LiteralCodes[256].Length);
}

void TDeflater::WriteDynamicHeader(const THuffmanCode* LiteralCodes, int LiteralCount,
                                   const THuffmanCode* DistanceCodes, int DistanceCount)
{
    uint8_t Lengths[286 + 30];
    for (int i = 0; i < LiteralCount; ++i)
        Lengths[i] = LiteralCodes[i].Length;
    for (int i = 0; i < DistanceCount; ++i)
        Lengths[LiteralCount + i] = DistanceCodes[i].Length;
    const int Total = LiteralCount + DistanceCount;

    // Run-length coded lengths: symbol in the low byte, repeat extra value above.
    uint16_t Runs[286 + 30];
    int RunCount = 0;
    uint32_t Frequencies[19] = {};
    auto Emit = [&](unsigned Symbol, unsigned Extra) {
        Runs[RunCount++] = uint16_t(Symbol | (Extra << 8));
        ++Frequencies[Symbol];
    };
    for (int i = 0; i < Total;) {
        const uint8_t Length = Lengths[i];
        int Run = 1;
        while (i + Run < Total && Lengths[i + Run] == Length)
            ++Run;
        i += Run;
        if (Length == 0) {
            while (Run >= 11) {
                const int Take = std::min(Run, 138);
                Emit(18, unsigned(Take - 11));
                Run -= Take;
            }
            if (Run >= 3) {
                Emit(17, unsigned(Run - 3));
                Run = 0;
            }
        } else {
            Emit(Length, 0);
            --Run;
            while (Run >= 3) {
                const int Take = std::min(Run, 6);
                Emit(16, unsigned(Take - 3));
                Run -= Take;
            }
        }
        while (Run-- > 0)
            Emit(Length, 0);
    }

    THuffmanCode Precode[19];
    THuffmanBitStream::BuildCodeLengths(Frequencies, 19, 7, Precode);
    // Code-length codes must be complete: a single used symbol gets a partner.
    int Used = 0;
    for (const THuffmanCode& Code : Precode)
        Used += Code.Length ? 1 : 0;
    if (Used == 1) {
        for (int Symbol = 0; Symbol < 19; ++Symbol)
            if (Precode[Symbol].Length == 0) {
                Precode[Symbol].Length = 1;
                break;
            }
        THuffmanBitStream::AssignCanonicalCodes(Precode, 19);
    }
    int PrecodeCount = 19;
    while (PrecodeCount > 4 && Precode[PrecodeOrder[PrecodeCount - 1]].Length == 0)
        --PrecodeCount;

    Bits.WriteBits(unsigned(LiteralCount - 257) | unsigned(DistanceCount - 1) << 5 | unsigned(PrecodeCount - 4) << 10, 14);
    for (int i = 0; i < PrecodeCount; ++i)
        Bits.WriteBits(Precode[PrecodeOrder[i]].Length, 3);
    static constexpr uint8_t RepeatBits[19] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 7};
    for (int i = 0; i < RunCount; ++i) {
        const unsigned Symbol = Runs[i] & 0xFF;
        const unsigned Extra = Runs[i] >> 8;
        Bits.WriteBits(Precode[Symbol].Code | (Extra << Precode[Symbol].Length),
                       Precode[Symbol].Length + RepeatBits[Symbol]);
    }
}

}  // namespace tavrolin
