#pragma once
// Deflate (RFC 1951) as a filter stream: compresses what is written through it, or
// decompresses what is read through it.
//
// Writing: Flush ends the current block; Finish writes the final block, aligns to a byte
// boundary and finishes the chain below, raising on failure. The destructor finishes too,
// but swallows failures.
//
// Reading: corrupt input raises EDeflateError "Error in compressed data". Input that ends
// too early is not corrupt: a strict stream raises EInOutError "Read less than expected",
// a non-strict one returns what it has and decodes on when Inner has more (a pipe or a
// download that is still arriving). Decoding reads Inner ahead in blocks; after the final
// block, ReadTrailing returns the bytes that follow the Deflate data.

#include "streams/HuffmanBitStream.h"

#include <memory>

namespace tavrolin {

enum TDeflateBlockType { dbDynamic = 0, dbFixed = 1, dbStored = 2 };
enum TDeflateMode { dmAuto = -1, dmDecompress = 0, dmCompress = 1 };

class TInflater;
class TDeflater;

class TDeflateStream : public THuffmanBitStream {
public:
    // dmCompress needs a writable Inner, dmDecompress a readable one; dmAuto compresses
    // when Inner can write. Inner is not owned.
    TDeflateStream(TBaseStream* Inner, TDeflateMode Mode = dmAuto);
    ~TDeflateStream() override;

    // Compresses; on a decompressing stream raises EInOutError "Stream not open for write".
    int64_t Write(const void* Buffer, int64_t Count) override;
    // Decompresses.
    int64_t Read(void* Buffer, int64_t Count) override;
    // Decompressed bytes ready to be read; decodes ahead when none are ready, so that it is
    // 0 only at the end of the data (or when Inner has nothing more for now).
    int64_t Available() override;
    bool EndOfStream() override;
    // Keeps the strict check for this stream alone: Inner is always read as far as it
    // goes, and truncation is judged here.
    void SetStrict(bool Value) override { IsStrict = Value; }
    // Compresses everything pending and ends the current block.
    void Flush() override;
    // FinishDeflate, then Finish of the chain below.
    void Finish() override;
    // Writes the final block and pads to a byte boundary without finishing the chain
    // below, for framings that write a trailer after the Deflate data.
    void FinishDeflate();
    // Changing the type ends the current block first.
    void SetBlockType(TDeflateBlockType Type);

    bool Compressing() const { return Compressor != nullptr; }
    // Decompressing: the final block has been decoded and all its output read.
    bool FinalBlockDone() const;
    // Decompressing, after the final block: the bytes after the Deflate data.
    int64_t ReadTrailing(void* Buffer, int64_t Count);
    // Decompressed bytes produced so far (compressing: bytes taken in so far).
    uint64_t TotalOut() const;

private:
    std::unique_ptr<TInflater> Decompressor;
    std::unique_ptr<TDeflater> Compressor;
    bool Finished = false;
};

}  // namespace tavrolin
