#pragma once
// Bits packed least significant first, as Deflate requires, over another stream.
//
// Reading keeps two buffers: a block of bytes read ahead from Inner, and a 64-bit bit
// buffer in front of it. The bit buffer holds BitCount valid bits, next bit in bit 0;
// bits above BitCount are zero outside the decoders' fast loops. Writing collects whole
// bytes in an output block that goes to Inner when it is full and on Flush.

#include "streams/Streams.h"

#include <cstring>
#include <memory>

namespace tavrolin {

class TBitStream : public TFilterStream {
public:
    static constexpr size_t InputBlockSize = 65536;
    // Zero bytes after the input block, so that 8-byte loads near its end stay inside.
    static constexpr size_t InputPadding = 8;
    static constexpr size_t OutputBlockSize = 65536;

    explicit TBitStream(TBaseStream* Inner);
    // Flushes a writing stream, swallowing failures.
    ~TBitStream() override;

    // Appends the low Count bits of Value (Count <= 32).
    void WriteBits(uint32_t Value, unsigned Count)
    {
        OutBits |= uint64_t(Value) << OutBitCount;
        OutBitCount += Count;
        if (OutBitCount >= 32)
            EmitWholeBytes();
    }
    // Reads Count bits into consecutive bytes of Buffer, at most 8 bits per byte; stops
    // early at the end of Inner and returns the number of bits read.
    unsigned ReadBits(void* Buffer, unsigned Count);
    // The next single bit; raises EInOutError "Read less than expected" at the end.
    unsigned ReadBit();
    // Writing: writes a partly filled byte padded with zero bits and passes everything to
    // Inner. Reading: drops the rest of a partly read byte.
    void Flush() override;

    // Whole bytes at a byte boundary, after the bits read or written so far.
    int64_t Read(void* Buffer, int64_t Count) override;
    int64_t Write(const void* Buffer, int64_t Count) override;
    int64_t Available() override;

    // Moves the unread input (from *Keep on, or from the first byte held in the bit
    // buffer) to the front of the input block and reads Inner behind it; *Keep is moved
    // with the bytes. Returns false when Inner gave nothing.
    bool FillInput(size_t* Keep = nullptr);
    // Puts the whole bytes of the bit buffer back in front of the input block and masks
    // the rest, restoring the invariant above.
    void ReturnWholeBytes();
    // Ensures at least Count bits (<= 56) in the bit buffer, reading Inner as needed
    // (Keep as for FillInput); returns false when the input ends first (the bits there
    // are still valid).
    bool NeedBits(unsigned Count, size_t* Keep = nullptr);

    // Writing side, for encoders: pads the output to a byte boundary; moves all whole
    // bytes to Inner; appends bytes at a byte boundary.
    void AlignToByte() { OutBitCount = (OutBitCount + 7) & ~7u; }
    void PushOutput();
    void WriteAlignedBytes(const void* Buffer, size_t Count);

    // Input state, public for the decoders.
    std::unique_ptr<uint8_t[]> InBytes;
    size_t InNext = 0;
    size_t InEnd = 0;
    uint64_t BitBuffer = 0;
    unsigned BitCount = 0;

protected:
    // Writes the output block to Inner.
    void FlushOutputBlock();
    // Moves whole bytes of the output bit buffer into the output block.
    void EmitWholeBytes();

    uint64_t OutBits = 0;
    unsigned OutBitCount = 0;
    std::unique_ptr<uint8_t[]> OutBytes;
    size_t OutUsed = 0;
};

}  // namespace tavrolin
