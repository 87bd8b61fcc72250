#include "streams/ZlibStream.h"

#include "platform/TextTable.h"

#include <algorithm>

namespace tavrolin {

namespace {

// Deflate with a 32 KiB window (CINFO 7, CM 8) and the default level flags; the pair is
// a multiple of 31 as RFC 1950 requires.
constexpr uint8_t Header[2] = {0x78, 0x9C};

}  // namespace

TZlibStream::TZlibStream(TBaseStream* Inner, TDeflateMode Mode) : TFilterStream(Inner)
{
    Deflate = std::make_unique<TDeflateStream>(Inner, Mode);
    Deflate->SetStrict(false);
    IsReadable = Deflate->CanRead();
    IsWritable = Deflate->CanWrite();
    if (IsWritable) {
        if (Inner->Write(Header, 2) < 2)
            throw EInOutError(WriteErrorText(ProgramMessage(WroteLessThanExpectedText)));
        HeaderDone = true;
    }
}

TZlibStream::~TZlibStream()
{
    if (IsWritable && !Finished) {
        try {
            Finish();
        } catch (...) {
            // Best effort: writers call Finish to see failures.
        }
    }
}

void TZlibStream::SetStrict(bool Value)
{
    IsStrict = Value;
}

int64_t TZlibStream::Write(const void* Buffer, int64_t Count)
{
    const int64_t Put = Deflate->Write(Buffer, Count);
    AdlerUpdate(Adler, Buffer, size_t(Put));
    return Put;
}

bool TZlibStream::ReadHeader()
{
    const bool WasStrict = Inner->Strict();
    Inner->SetStrict(false);
    int64_t Got;
    try {
        Got = Inner->Read(HeaderBytes + HeaderCount, 2 - HeaderCount);
    } catch (...) {
        Inner->SetStrict(WasStrict);
        throw;
    }
    Inner->SetStrict(WasStrict);
    HeaderCount += int(std::max<int64_t>(Got, 0));
    if (HeaderCount < 2) {
        // Not strict: the rest of the header may still arrive.
        if (IsStrict)
            throw EInOutError(ProgramMessage(ReadLessThanExpectedText));
        return false;
    }
    const uint8_t* Bytes = HeaderBytes;
    const unsigned Method = Bytes[0] & 0x0F;
    const unsigned WindowBits = (Bytes[0] >> 4) + 8;
    const bool PresetDictionary = (Bytes[1] & 0x20) != 0;
    if (Method != 8 || WindowBits > 15 || ((Bytes[0] << 8) | Bytes[1]) % 31 != 0 || PresetDictionary)
        throw EDeflateError();
    HeaderDone = true;
    return true;
}

void TZlibStream::CheckTrailer()
{
    TrailerCount += int(Deflate->ReadTrailing(Trailer + TrailerCount, 4 - TrailerCount));
    if (TrailerCount < 4) {
        // Not strict: the rest of the trailer may still arrive.
        if (IsStrict)
            throw EInOutError(ProgramMessage(ReadLessThanExpectedText));
        return;
    }
    const uint32_t Stored = uint32_t(Trailer[0]) << 24 | uint32_t(Trailer[1]) << 16 | uint32_t(Trailer[2]) << 8 | Trailer[3];
    if (Stored != AdlerChecksum(Adler))
        throw EDeflateError();
    TrailerDone = true;
}

int64_t TZlibStream::Read(void* Buffer, int64_t Count)
{
    if (!HeaderDone && !ReadHeader())
        return 0;
    const int64_t Got = Deflate->Read(Buffer, Count);
    AdlerUpdate(Adler, Buffer, size_t(Got));
    if (!TrailerDone && Deflate->FinalBlockDone())
        CheckTrailer();
    if (Got < Count && IsStrict)
        throw EInOutError(ProgramMessage(ReadLessThanExpectedText));
    return Got;
}

int64_t TZlibStream::Available()
{
    if (!IsReadable)
        return 0;
    if (!HeaderDone && !ReadHeader())
        return 0;
    const int64_t Ready = Deflate->Available();
    if (Ready == 0 && !TrailerDone && Deflate->FinalBlockDone())
        CheckTrailer();
    return Ready;
}

bool TZlibStream::EndOfStream()
{
    return Available() == 0;
}

void TZlibStream::Flush()
{
    Deflate->Flush();
}

void TZlibStream::Finish()
{
    if (IsWritable && !Finished) {
        Finished = true;
        // The chain below is finished after the trailer, not before it.
        Deflate->FinishDeflate();
        const uint32_t Value = AdlerChecksum(Adler);
        const uint8_t Trailer[4] = {uint8_t(Value >> 24), uint8_t(Value >> 16), uint8_t(Value >> 8), uint8_t(Value)};
        if (Inner->Write(Trailer, 4) < 4)
            throw EInOutError(WriteErrorText(ProgramMessage(WroteLessThanExpectedText)));
    }
    Inner->Finish();
}

}  // namespace tavrolin
