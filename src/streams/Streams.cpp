#include "streams/Streams.h"

#include "platform/FileHandle.h"
#include "platform/TextTable.h"

#include <algorithm>

namespace tavrolin {

namespace {

constexpr int64_t CopyBlockSize = 4096;

}  // namespace

std::string ReadErrorText(const std::string& Reason)
{
    return ProgramMessage("SStreamReadError", {Reason});
}

std::string WriteErrorText(const std::string& Reason)
{
    return ProgramMessage("SStreamWriteError", {Reason});
}

// TBaseStream

void TBaseStream::SetStrict(bool Value)
{
    IsStrict = Value;
}

bool TBaseStream::EndOfStream()
{
    return Available() == 0;
}

void TBaseStream::Flush() {}

void TBaseStream::Finish()
{
    Flush();
}

void TBaseStream::CopyFrom(TBaseStream& Source)
{
    const bool WasStrict = Source.Strict();
    if (WasStrict)
        Source.SetStrict(false);
    try {
        uint8_t Block[CopyBlockSize];
        while (!Source.EndOfStream()) {
            int64_t Got = Source.Read(Block, CopyBlockSize);
            // A source that reports data but delivers none would loop for ever.
            if (Got <= 0)
                break;
            Write(Block, Got);
        }
    } catch (...) {
        if (WasStrict)
            Source.SetStrict(true);
        throw;
    }
    if (WasStrict)
        Source.SetStrict(true);
}

int64_t TBaseStream::CopyTo(TBaseStream* Destination, int64_t Count)
{
    uint8_t Block[CopyBlockSize];
    int64_t Moved = 0;
    while (Moved < Count) {
        const int64_t Want = std::min(CopyBlockSize, Count - Moved);
        const int64_t Ready = Available();
        if (Ready <= 0)
            break;
        int64_t Got = Read(Block, std::min(Want, Ready));
        if (Got <= 0)
            break;
        if (Destination)
            Destination->Write(Block, Got);
        Moved += Got;
    }
    return Moved;
}

// TSeekableStream

int64_t TSeekableStream::Available()
{
    return std::max<int64_t>(0, Size() - Position());
}

// TFilterStream

TFilterStream::TFilterStream(TBaseStream* Inner) : Inner(Inner)
{
    IsReadable = Inner->CanRead();
    IsWritable = Inner->CanWrite();
    IsStrict = Inner->Strict();
}

void TFilterStream::SetStrict(bool Value)
{
    IsStrict = Value;
    Inner->SetStrict(Value);
}

int64_t TFilterStream::Write(const void* Buffer, int64_t Count)
{
    return Inner->Write(Buffer, Count);
}

int64_t TFilterStream::Read(void* Buffer, int64_t Count)
{
    return Inner->Read(Buffer, Count);
}

int64_t TFilterStream::Available()
{
    return Inner->Available();
}

void TFilterStream::Finish()
{
    Flush();
    Inner->Finish();
}

void TFilterStream::FreeChain(TBaseStream* Stream)
{
    while (Stream) {
        auto* Filter = dynamic_cast<TFilterStream*>(Stream);
        TBaseStream* Next = Filter ? Filter->Inner : nullptr;
        delete Stream;
        Stream = Next;
    }
}

// TFileStream

TFileStream::TFileStream(const std::string& FileName, unsigned Flags) : Name(FileName)
{
    IsReadable = (Flags & faRead) != 0;
    IsWritable = (Flags & faWrite) != 0;
    if (!IsReadable && !IsWritable)
        throw EInOutError("Either read, write or full access must be specified in call to CreateFile");
    int Error = 0;
    FileHandle = platform::FileOpen(FileName, IsReadable, IsWritable, (Flags & faCreate) != 0, Error);
    if (FileHandle < 0)
        throw EInOutError(ProgramMessage("SErrorOpeningFile", {FileName, SystemErrorText(Error)}));
}

TFileStream::TFileStream(int Handle) : FileHandle(Handle)
{
    int Error = 0;
    if (!platform::FileHandleValid(Handle, Error))
        throw EInOutError(SystemErrorText(Error));
    IsReadable = true;
    IsWritable = true;
}

TFileStream::~TFileStream()
{
    if (FileHandle >= 0) {
        int Error = 0;
        platform::FileClose(FileHandle, Error);
    }
}

int64_t TFileStream::Write(const void* Buffer, int64_t Count)
{
    if (Count <= 0)
        return 0;
    int Error = 0;
    int64_t Put = platform::FileWrite(FileHandle, Buffer, size_t(Count), Error);
    if (Put < 0)
        throw EInOutError(WriteErrorText(SystemErrorText(Error)));
    if (Put < Count && IsStrict)
        throw EInOutError(WriteErrorText(ProgramMessage(WroteLessThanExpectedText)));
    return Put;
}

int64_t TFileStream::Read(void* Buffer, int64_t Count)
{
    int64_t Done = 0;
    auto* Bytes = static_cast<uint8_t*>(Buffer);
    // Pipes and terminals return short reads before their end.
    while (Done < Count) {
        int Error = 0;
        int64_t Got = platform::FileRead(FileHandle, Bytes + Done, size_t(Count - Done), Error);
        if (Got < 0)
            throw EInOutError(ReadErrorText(SystemErrorText(Error)));
        if (Got == 0)
            break;
        Done += Got;
    }
    if (Done < Count && IsStrict)
        throw EInOutError(ProgramMessage(ReadLessThanExpectedText));
    return Done;
}

int64_t TFileStream::Position()
{
    int Error = 0;
    int64_t Result = platform::FileTell(FileHandle, Error);
    if (Result < 0)
        throw EInOutError(ProgramMessage("SIoError", {SystemErrorText(Error)}));
    return Result;
}

int64_t TFileStream::Size()
{
    int Error = 0;
    int64_t Result = platform::FileSize(FileHandle, Error);
    if (Result < 0)
        throw EInOutError(ProgramMessage("SIoError", {SystemErrorText(Error)}));
    return Result;
}

void TFileStream::Seek(int64_t Position)
{
    int Error = 0;
    if (platform::FileSeek(FileHandle, Position, Error) < 0)
        throw EInOutError(ProgramMessage("SSeekError", {SystemErrorText(Error)}));
}

void TFileStream::Truncate()
{
    int Error = 0;
    if (platform::FileTruncate(FileHandle, Position(), Error) < 0)
        throw EInOutError(ProgramMessage("STruncateError", {Name, SystemErrorText(Error)}));
}

void TFileStream::Flush()
{
    int Error = 0;
    if (platform::FileSync(FileHandle, Error) < 0)
        throw EInOutError(WriteErrorText(SystemErrorText(Error)));
}

void TFileStream::Delete()
{
    int Error = 0;
    const int Handle = FileHandle;
    FileHandle = -1;
    if (platform::FileClose(Handle, Error) < 0)
        throw EInOutError(ProgramMessage("SCloseError", {Name, SystemErrorText(Error)}));
    if (platform::FileDelete(Name, Error) < 0)
        throw EInOutError(ProgramMessage("SDeleteError", {Name, SystemErrorText(Error)}));
    delete this;
}

int64_t TFileStream::ModifiedTime()
{
    int Error = 0;
    int64_t Nanoseconds = 0;
    if (platform::FileGetModifiedTime(FileHandle, Nanoseconds, Error) < 0)
        throw EInOutError(SystemErrorText(Error));
    return Nanoseconds;
}

void TFileStream::SetModifiedTime(int64_t NanosecondsSinceEpoch)
{
    int Error = 0;
    if (platform::FileSetModifiedTime(FileHandle, NanosecondsSinceEpoch, Error) < 0)
        throw EInOutError(SystemErrorText(Error));
}

}  // namespace tavrolin
