#pragma once
// The decoding side of TDeflateStream: block headers, table-driven Huffman decoding with
// a 64-bit bit buffer, and the output window.
//
// Output goes into a linear window: 32 KiB of history followed by room for a chunk of
// new output. Matches copy inside the window without wrapping; when the chunk is used up
// and read, the last 32 KiB move to the front.
//
// Decoding is resumable at item boundaries: before each block header and each item of
// the careful loop the bit position is saved, and when the input ends in the middle the
// position goes back there, so a later call with more input decodes the item whole.

#include "streams/HuffmanBitStream.h"

#include <memory>

namespace tavrolin {

class TInflater {
public:
    explicit TInflater(THuffmanBitStream& Bits);

    enum TStatus {
        isOutput,     // output is waiting in the window
        isEnd,        // the final block has ended and all its output was taken
        isNeedInput,  // the input ended before the next item (truncated, or more to come)
    };
    // Decodes when no output is waiting. Raises EDeflateError for corrupt data, and again
    // on every later call: nothing behind the damage is ever decoded.
    TStatus Decode();

    size_t Pending() const { return WritePos - ReadPos; }
    const uint8_t* PendingBytes() const { return Window.get() + ReadPos; }
    void Consume(size_t Count) { ReadPos += Count; }
    bool FinalBlockDone() const { return State == bsDone; }
    uint64_t TotalOut() const { return OutputBeforeWindow + WritePos; }

    static constexpr unsigned LiteralTableBits = 11;
    static constexpr unsigned DistanceTableBits = 8;
    static constexpr unsigned PrecodeTableBits = 7;
    // Largest tables the codes of each kind can need (zlib's "enough" counts).
    static constexpr size_t LiteralTableSize = 2342;
    static constexpr size_t DistanceTableSize = 402;
    static constexpr size_t PrecodeTableSize = 128;

private:
    enum TBlockState { bsHeader, bsStored, bsHuffman, bsDone, bsCorrupt };
    enum TItemResult { irContinue, irBlockEnd, irNeedInput, irOutputFull };

    // A saved bit position: the byte offset of the first whole byte in the bit buffer and
    // the bits of the byte before it still unread.
    struct TBitMark {
        size_t Keep;
        uint64_t Bits;
        unsigned Count;
    };
    TBitMark Mark() const;
    void Restore(const TBitMark& Saved);
    bool Take(unsigned Count, uint32_t& Value, TBitMark& Saved);

    void SlideWindow();
    TStatus DecodeBlocks();
    bool ReadBlockHeader();
    bool ReadDynamicHeader(TBitMark& Saved);
    void UseFixedTables();
    bool CopyStored();
    TItemResult DecodeHuffman();
    bool FastLoop(size_t Limit);
    TItemResult CarefulItem();

    THuffmanBitStream& Bits;
    std::unique_ptr<uint8_t[]> Window;
    size_t ReadPos = 0;
    size_t WritePos = 0;
    uint64_t OutputBeforeWindow = 0;  // bytes that slid out of the window

    TBlockState State = bsHeader;
    bool LastBlock = false;
    bool TablesFixed = false;
    uint32_t StoredLeft = 0;

    uint32_t LiteralTable[LiteralTableSize];
    uint32_t DistanceTable[DistanceTableSize];
    uint32_t PrecodeTable[PrecodeTableSize];
};

}  // namespace tavrolin
