#include "streams/BufStream.h"

#include "platform/TextTable.h"

#include <algorithm>
#include <cstring>

namespace tavrolin {

namespace {

int64_t CheckedBufferSize(int64_t Requested)
{
    if (Requested == -1)
        return TBufferedStream::DefaultBufferSize;
    if (Requested != 0 && Requested < 2)
        throw EStreamCreate("Invalid buffer size");
    return Requested;
}

}  // namespace

TBufferedStream::TBufferedStream(int64_t ReadBufferSize, TBaseStream* Inner, int64_t WriteBufferSize)
    : TFilterStream(Inner)
{
    const int64_t ReadSize = CheckedBufferSize(ReadBufferSize);
    const int64_t WriteSize = CheckedBufferSize(WriteBufferSize);
    if (ReadSize > 0 && Inner->CanRead()) {
        ReadCapacity = ReadSize;
        ReadBuffer = std::make_unique<uint8_t[]>(size_t(ReadSize));
        if (Inner->Strict()) {
            InnerWasStrict = true;
            Inner->SetStrict(false);
        }
    }
    if (WriteSize > 0 && Inner->CanWrite()) {
        WriteCapacity = WriteSize;
        WriteBuffer = std::make_unique<uint8_t[]>(size_t(WriteSize));
    }
}

TBufferedStream::~TBufferedStream()
{
    try {
        Flush();
    } catch (...) {
        // Best effort only: writers that must know call Finish first.
    }
    if (InnerWasStrict)
        Inner->SetStrict(true);
}

void TBufferedStream::SetStrict(bool Value)
{
    IsStrict = Value;
    if (!ReadBuffer)
        Inner->SetStrict(Value);
}

int64_t TBufferedStream::Read(void* Buffer, int64_t Count)
{
    if (!ReadBuffer)
        return Inner->Read(Buffer, Count);
    auto* Target = static_cast<uint8_t*>(Buffer);
    int64_t Done = 0;
    while (Done < Count) {
        const int64_t Buffered = ReadEnd - ReadNext;
        if (Buffered > 0) {
            const int64_t Take = std::min(Buffered, Count - Done);
            std::memcpy(Target + Done, ReadBuffer.get() + ReadNext, size_t(Take));
            ReadNext += Take;
            Done += Take;
            continue;
        }
        const int64_t Rest = Count - Done;
        if (Rest >= ReadCapacity) {
            Done += Inner->Read(Target + Done, Rest);
            break;
        }
        ReadNext = 0;
        ReadEnd = Inner->Read(ReadBuffer.get(), ReadCapacity);
        if (ReadEnd <= 0) {
            ReadEnd = 0;
            break;
        }
    }
    if (Done < Count && IsStrict)
        throw EInOutError(ProgramMessage(ReadLessThanExpectedText));
    return Done;
}

void TBufferedStream::WriteToInner(const void* Buffer, int64_t Count)
{
    if (Inner->Write(Buffer, Count) < Count)
        throw EInOutError(WriteErrorText(ProgramMessage(WroteLessThanExpectedText)));
}

int64_t TBufferedStream::Write(const void* Buffer, int64_t Count)
{
    if (Count <= 0)
        return 0;
    if (!WriteBuffer) {
        WriteToInner(Buffer, Count);
        return Count;
    }
    const auto* Source = static_cast<const uint8_t*>(Buffer);
    const int64_t Free = WriteCapacity - WriteUsed;
    if (Count < Free) {
        std::memcpy(WriteBuffer.get() + WriteUsed, Source, size_t(Count));
        WriteUsed += Count;
        return Count;
    }
    std::memcpy(WriteBuffer.get() + WriteUsed, Source, size_t(Free));
    WriteUsed = WriteCapacity;
    Flush();
    const int64_t Rest = Count - Free;
    if (Rest >= WriteCapacity) {
        WriteToInner(Source + Free, Rest);
    } else {
        std::memcpy(WriteBuffer.get(), Source + Free, size_t(Rest));
        WriteUsed = Rest;
    }
    return Count;
}

int64_t TBufferedStream::Available()
{
    return Inner->Available() + (ReadEnd - ReadNext);
}

void TBufferedStream::Flush()
{
    if (WriteUsed == 0)
        return;
    // Cleared first: a failed write is reported once, not again by the destructor.
    const int64_t Count = WriteUsed;
    WriteUsed = 0;
    WriteToInner(WriteBuffer.get(), Count);
}

void TBufferedStream::Finish()
{
    Flush();
    Inner->Finish();
}

TBufferedStream* OpenBufferedFile(const std::string& FileName, bool ForWriting)
{
    if (ForWriting) {
        auto* File = new TFileStream(FileName, faRead | faWrite | faCreate | faShareRead);
        return new TBufferedStream(0, File, TBufferedStream::DefaultBufferSize);
    }
    auto* File = new TFileStream(FileName, faRead | faShareRead | faShareWrite);
    return new TBufferedStream(TBufferedStream::DefaultBufferSize, File, 0);
}

}  // namespace tavrolin
