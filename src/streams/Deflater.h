#pragma once
// The compressing side of TDeflateStream: the match finder, greedy parsing and the
// block writer.
//
// Input collects in a linear buffer: up to 32 KiB of history before the parse position,
// then the bytes not yet parsed. Positions are 64-bit stream offsets, so nothing wraps.
//
// Match table: for each of the 65536 two-byte prefixes a ring of the 64 most recent
// positions where that prefix started (newest at RingHead), stored as offsets from
// TableBase plus one, 0 meaning no position. The first two bytes select the ring
// directly, so there is no hashing and no false candidate. When offsets would pass 2^31
// the table is rebased and entries out of reach are cleared.

#include "streams/HuffmanBitStream.h"

#include <memory>
#include <vector>

namespace tavrolin {

enum TDeflateBlockType : int;

class TDeflater {
public:
    explicit TDeflater(THuffmanBitStream& Bits);
    ~TDeflater();

    void Write(const uint8_t* Bytes, size_t Count);
    // Parses everything pending and ends the current block (not as the last one).
    void EndBlock();
    // Parses everything pending and writes the last block.
    void Finish();
    void SetBlockType(TDeflateBlockType Type);
    uint64_t TotalIn() const { return DataEnd; }

    static constexpr int RingSize = 64;

private:
    struct TRing {
        uint32_t Positions[RingSize];
    };

    void Parse(bool ToTheEnd);
    void Insert(uint64_t Position);
    void RebaseTable();
    void AddLiteral(uint8_t Byte);
    void AddMatch(unsigned Length, unsigned Distance);
    void WriteBlock(bool Last);
    void WriteHuffmanBlock(bool Last, bool Dynamic);
    void WriteStoredBlocks(bool Last);
    void WriteItems(const THuffmanCode* LiteralCodes, const THuffmanCode* DistanceCodes);
    void WriteDynamicHeader(const THuffmanCode* LiteralCodes, int LiteralCount, const THuffmanCode* DistanceCodes,
                            int DistanceCount);
    uint8_t* At(uint64_t Position) { return Buffer.get() + (Position - BufferStart); }

    THuffmanBitStream& Bits;
    int BlockType = 0;

    std::unique_ptr<uint8_t[]> Buffer;
    uint64_t BufferStart = 0;  // stream offset of Buffer[0]
    uint64_t ParsePos = 0;     // next byte to parse (or to store)
    uint64_t DataEnd = 0;      // end of the bytes written so far

    std::unique_ptr<TRing[]> Rings;
    std::unique_ptr<uint8_t[]> RingHead;
    uint64_t TableBase = 0;

    // Items of the current block: a literal byte, or (1 << 31) | (length - 3) << 16 |
    // (distance - 1).
    std::vector<uint32_t> Items;
    uint32_t LiteralFrequencies[286] = {};
    uint32_t DistanceFrequencies[30] = {};
};

}  // namespace tavrolin
