#pragma once
// The compressing side of TDeflateStream: the match finder, lazy parsing and the
// block writer.
//
// Input collects in a linear buffer: up to 32 KiB of history before the parse position,
// then the bytes not yet parsed. Positions are 64-bit stream offsets, so nothing wraps.
//
// Match finder: chains of earlier positions with the same first three bytes. Head holds
// the newest position of each 15-bit hash of three bytes, Previous the position before
// each position of the last 32 KiB (indexed by offset modulo 32768). Both store offsets
// from TableBase plus one, 0 meaning none; when offsets would pass RebaseAfter (2^31)
// the tables are rebased by whole windows and entries out of reach cleared, so 64-bit
// stream positions never wrap. 256 KiB in all, which stays in the second-level cache
// (the 16 MiB of per-prefix rings this replaces did not, and their 64 entries were too
// shallow for screenshots).
//
// Parsing: one step of lazy evaluation as zlib does at its default level; short matches
// are weighed against their literals by the last block's code lengths, and 3-byte
// matches from more than 4096 back are dropped.

#include "streams/HuffmanBitStream.h"

#include <memory>
#include <vector>

namespace tavrolin {

class TDeflater {
public:
    // RebaseAfter: table offsets beyond it trigger a rebase (smaller in tests).
    explicit TDeflater(THuffmanBitStream& Bits, uint64_t RebaseAfter = uint64_t(1) << 31);
    ~TDeflater();

    void Write(const uint8_t* Bytes, size_t Count);
    // Parses everything pending and ends the current block (not as the last one).
    void EndBlock();
    // Parses everything pending and writes the last block.
    void Finish();
    // 0 dynamic, 1 fixed, 2 stored (the TDeflateBlockType values).
    void SetBlockType(int Type);
    uint64_t TotalIn() const { return DataEnd; }

    // Candidates looked at per position (zlib's chain length at its default level).
    static constexpr int MaxCandidates = 128;

private:
    void Parse(bool ToTheEnd);
    unsigned FindMatch(uint64_t Position, int Candidates, unsigned Beat, unsigned& BestDistance);
    void EmitHeld(uint64_t Start);
    bool MatchPays(uint64_t Position, unsigned Length, unsigned Distance) const;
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
    // A match found at ParsePos - 1, waiting for the search at ParsePos (0: none).
    unsigned HeldLength = 0;
    unsigned HeldDistance = 0;

    std::unique_ptr<uint32_t[]> Head;
    std::unique_ptr<uint32_t[]> Previous;
    uint64_t TableBase = 0;
    uint64_t RebaseAfter;

    // Items of the current block: a literal byte, or (1 << 31) | (length - 3) << 16 |
    // (distance - 1).
    std::vector<uint32_t> Items;
    uint32_t LiteralFrequencies[286] = {};
    uint32_t DistanceFrequencies[30] = {};
    // Code lengths of the last dynamic block: the cost model of short matches.
    uint8_t LiteralBits[286];
    uint8_t DistanceBits[30];
};

}  // namespace tavrolin
