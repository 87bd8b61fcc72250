#include "streams/BitStream.h"

#include "platform/TextTable.h"

#include <algorithm>

namespace tavrolin {

TBitStream::TBitStream(TBaseStream* Inner) : TFilterStream(Inner) {}

TBitStream::~TBitStream()
{
    if (!OutBytes)
        return;
    try {
        Flush();
    } catch (...) {
        // Best effort: writers that must know call Flush or Finish first.
    }
}

bool TBitStream::FillInput(size_t* Keep)
{
    if (!InBytes)
        InBytes = std::make_unique<uint8_t[]>(InputBlockSize + InputPadding);
    // The whole bytes in the bit buffer stay in the block behind InNext.
    const size_t Loaded = InNext - BitCount / 8;
    const size_t From = Keep ? std::min(*Keep, Loaded) : Loaded;
    const size_t Unread = InEnd - From;
    if (From > 0 && Unread > 0)
        std::memmove(InBytes.get(), InBytes.get() + From, Unread);
    InNext -= From;
    if (Keep)
        *Keep -= From;
    InEnd = Unread;
    int64_t Got = 0;
    if (InEnd < InputBlockSize) {
        // Reads what Inner has: the end of the input is judged by the decoder.
        const bool WasStrict = Inner->Strict();
        if (WasStrict)
            Inner->SetStrict(false);
        try {
            Got = Inner->Read(InBytes.get() + InEnd, int64_t(InputBlockSize - InEnd));
        } catch (...) {
            if (WasStrict)
                Inner->SetStrict(true);
            throw;
        }
        if (WasStrict)
            Inner->SetStrict(true);
        InEnd += size_t(std::max<int64_t>(Got, 0));
    }
    std::memset(InBytes.get() + InEnd, 0, InputPadding);
    return Got > 0;
}

void TBitStream::ReturnWholeBytes()
{
    InNext -= BitCount / 8;
    BitCount &= 7;
    BitBuffer &= (uint64_t(1) << BitCount) - 1;
}

bool TBitStream::NeedBits(unsigned Count, size_t* Keep)
{
    while (BitCount < Count) {
        if (InNext == InEnd && !FillInput(Keep))
            return false;
        BitBuffer |= uint64_t(InBytes[InNext++]) << BitCount;
        BitCount += 8;
    }
    return true;
}

unsigned TBitStream::ReadBits(void* Buffer, unsigned Count)
{
    auto* Target = static_cast<uint8_t*>(Buffer);
    unsigned Done = 0;
    while (Done < Count) {
        const unsigned Take = std::min(8u, Count - Done);
        NeedBits(Take);
        const unsigned Have = std::min(Take, BitCount);
        if (Have == 0)
            break;
        *Target++ = uint8_t(BitBuffer & ((1u << Have) - 1));
        BitBuffer >>= Have;
        BitCount -= Have;
        Done += Have;
        if (Have < Take)
            break;
    }
    return Done;
}

unsigned TBitStream::ReadBit()
{
    if (!NeedBits(1))
        throw EInOutError(ProgramMessage(ReadLessThanExpectedText));
    const unsigned Bit = unsigned(BitBuffer & 1);
    BitBuffer >>= 1;
    --BitCount;
    return Bit;
}

void TBitStream::EmitWholeBytes()
{
    if (!OutBytes)
        OutBytes = std::make_unique<uint8_t[]>(OutputBlockSize + 8);
    if (OutUsed + 8 > OutputBlockSize)
        FlushOutputBlock();
    const uint64_t Bits = OutBits;
    std::memcpy(OutBytes.get() + OutUsed, &Bits, 8);
    const unsigned Bytes = OutBitCount / 8;
    OutUsed += Bytes;
    OutBits = Bytes == 8 ? 0 : OutBits >> (Bytes * 8);
    OutBitCount -= Bytes * 8;
}

void TBitStream::FlushOutputBlock()
{
    if (OutUsed == 0)
        return;
    const size_t Count = OutUsed;
    OutUsed = 0;
    if (Inner->Write(OutBytes.get(), int64_t(Count)) < int64_t(Count))
        throw EInOutError(WriteErrorText(ProgramMessage(WroteLessThanExpectedText)));
}

void TBitStream::PushOutput()
{
    EmitWholeBytes();
    FlushOutputBlock();
}

void TBitStream::Flush()
{
    if (OutBytes || OutBitCount > 0) {
        AlignToByte();
        PushOutput();
    }
    BitBuffer >>= BitCount & 7;
    BitCount &= ~7u;
}

int64_t TBitStream::Read(void* Buffer, int64_t Count)
{
    BitBuffer >>= BitCount & 7;
    BitCount &= ~7u;
    if (InBytes)
        ReturnWholeBytes();
    auto* Target = static_cast<uint8_t*>(Buffer);
    int64_t Done = std::min<int64_t>(Count, int64_t(InEnd - InNext));
    if (Done > 0) {
        std::memcpy(Target, InBytes.get() + InNext, size_t(Done));
        InNext += size_t(Done);
    }
    if (Done < Count) {
        const bool WasStrict = Inner->Strict();
        Inner->SetStrict(false);
        try {
            Done += Inner->Read(Target + Done, Count - Done);
        } catch (...) {
            Inner->SetStrict(WasStrict);
            throw;
        }
        Inner->SetStrict(WasStrict);
    }
    if (Done < Count && IsStrict)
        throw EInOutError(ProgramMessage(ReadLessThanExpectedText));
    return Done;
}

void TBitStream::WriteAlignedBytes(const void* Buffer, size_t Count)
{
    AlignToByte();
    EmitWholeBytes();
    const auto* Source = static_cast<const uint8_t*>(Buffer);
    size_t Done = 0;
    while (Done < Count) {
        if (OutUsed == OutputBlockSize)
            FlushOutputBlock();
        const size_t Take = std::min(Count - Done, OutputBlockSize - OutUsed);
        std::memcpy(OutBytes.get() + OutUsed, Source + Done, Take);
        OutUsed += Take;
        Done += Take;
    }
}

int64_t TBitStream::Write(const void* Buffer, int64_t Count)
{
    if (Count > 0)
        WriteAlignedBytes(Buffer, size_t(Count));
    return std::max<int64_t>(Count, 0);
}

int64_t TBitStream::Available()
{
    return int64_t(BitCount / 8) + int64_t(InEnd - InNext) + Inner->Available();
}

}  // namespace tavrolin
