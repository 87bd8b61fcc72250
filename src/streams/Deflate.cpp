#include "streams/Deflate.h"

#include "platform/TextTable.h"
#include "streams/Deflater.h"
#include "streams/Inflater.h"

#include <algorithm>
#include <cstring>

namespace tavrolin {

namespace {

constexpr const char* NotOpenForWriteText = "Stream not open for write";
constexpr const char* NotOpenForReadText = "Stream not open for read";

}  // namespace

TDeflateStream::TDeflateStream(TBaseStream* Inner, TDeflateMode Mode) : THuffmanBitStream(Inner)
{
    const bool Compress = Mode == dmCompress || (Mode == dmAuto && Inner->CanWrite());
    if (Compress) {
        if (!Inner->CanWrite())
            throw EStreamCreate(NotOpenForWriteText);
        Compressor = std::make_unique<TDeflater>(*this);
        IsReadable = false;
        IsWritable = true;
    } else {
        if (!Inner->CanRead())
            throw EStreamCreate(NotOpenForReadText);
        Decompressor = std::make_unique<TInflater>(*this);
        IsReadable = true;
        IsWritable = false;
    }
}

TDeflateStream::~TDeflateStream()
{
    if (Compressor && !Finished) {
        try {
            Finished = true;
            Compressor->Finish();
        } catch (...) {
            // Best effort: writers call Finish to see failures.
        }
    }
}

int64_t TDeflateStream::Write(const void* Buffer, int64_t Count)
{
    if (!Compressor || Finished)
        throw EInOutError(NotOpenForWriteText);
    if (Count <= 0)
        return 0;
    Compressor->Write(static_cast<const uint8_t*>(Buffer), size_t(Count));
    return Count;
}

int64_t TDeflateStream::Read(void* Buffer, int64_t Count)
{
    if (!Decompressor)
        throw EInOutError(NotOpenForReadText);
    auto* Target = static_cast<uint8_t*>(Buffer);
    int64_t Done = 0;
    while (Done < Count) {
        if (Decompressor->Pending() == 0 && Decompressor->Decode() != TInflater::isOutput)
            break;
        const size_t Take = size_t(std::min<int64_t>(int64_t(Decompressor->Pending()), Count - Done));
        std::memcpy(Target + Done, Decompressor->PendingBytes(), Take);
        Decompressor->Consume(Take);
        Done += int64_t(Take);
    }
    if (Done < Count && IsStrict)
        throw EInOutError(ProgramMessage(ReadLessThanExpectedText));
    return Done;
}

int64_t TDeflateStream::Available()
{
    if (!Decompressor)
        return 0;
    if (Decompressor->Pending() == 0)
        Decompressor->Decode();
    return int64_t(Decompressor->Pending());
}

bool TDeflateStream::EndOfStream()
{
    return Available() == 0;
}

void TDeflateStream::Flush()
{
    if (!Compressor || Finished)
        return;
    Compressor->EndBlock();
    PushOutput();
}

void TDeflateStream::Finish()
{
    FinishDeflate();
    Inner->Finish();
}

void TDeflateStream::FinishDeflate()
{
    if (Compressor && !Finished) {
        Finished = true;
        Compressor->Finish();
    }
}

void TDeflateStream::SetBlockType(TDeflateBlockType Type)
{
    if (Compressor && !Finished)
        Compressor->SetBlockType(int(Type));
}

bool TDeflateStream::FinalBlockDone() const
{
    return Decompressor && Decompressor->FinalBlockDone() && Decompressor->Pending() == 0;
}

int64_t TDeflateStream::ReadTrailing(void* Buffer, int64_t Count)
{
    if (!Decompressor)
        throw EInOutError(NotOpenForReadText);
    return TBitStream::Read(Buffer, Count);
}

uint64_t TDeflateStream::TotalOut() const
{
    return Compressor ? Compressor->TotalIn() : Decompressor->TotalOut();
}

}  // namespace tavrolin
