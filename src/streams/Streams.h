#pragma once
// The program's own stream classes. Every stream derives from TBaseStream so that streams
// can be chained as filters: a deflate stream over a buffered stream over a file stream.
// Positions and sizes are 64-bit. Streams are not thread-safe: one thread at a time.

#include "platform/Exceptions.h"

#include <cstdint>
#include <string>

namespace tavrolin {

// Input/output failures of a stream.
class EInOutError : public Exception {
public:
    using Exception::Exception;
};

// A stream that cannot be constructed with the arguments given.
class EStreamCreate : public Exception {
public:
    using Exception::Exception;
};

// An operation the stream does not support, such as seeking a sequential stream.
class EStreamError : public Exception {
public:
    using Exception::Exception;
};

// Symbols of texts shared by several stream classes.
inline constexpr const char* ReadLessThanExpectedText = "SReadLessThanExpected";
inline constexpr const char* WroteLessThanExpectedText = "SWroteLessThanExpected";
// "Error reading from stream - " followed by Reason.
std::string ReadErrorText(const std::string& Reason);
// "Error writing to stream - " followed by Reason.
std::string WriteErrorText(const std::string& Reason);

class TBaseStream {
public:
    TBaseStream() = default;
    TBaseStream(const TBaseStream&) = delete;
    TBaseStream& operator=(const TBaseStream&) = delete;
    virtual ~TBaseStream() = default;

    bool CanRead() const { return IsReadable; }
    bool CanWrite() const { return IsWritable; }
    // Strict (the default): a read or write that moves fewer bytes than asked raises.
    bool Strict() const { return IsStrict; }

    virtual void SetStrict(bool Value);
    virtual int64_t Write(const void* Buffer, int64_t Count) = 0;
    virtual int64_t Read(void* Buffer, int64_t Count) = 0;
    virtual bool EndOfStream();
    // Bytes that can still be read.
    virtual int64_t Available() = 0;
    virtual void Flush();
    // Completes whatever the stream has to write at its end (a final Deflate block, a
    // buffered tail) down the whole chain, and raises when that fails. Destructors only
    // do their best and swallow failures, so writers call Finish before closing.
    virtual void Finish();
    // Reads Source in blocks of 4096 bytes until its end and writes every block here.
    // A strict source is switched to non-strict for the copy and back afterwards.
    virtual void CopyFrom(TBaseStream& Source);

    // Reads up to Count bytes in blocks of at most 4096 and writes them to Destination,
    // stopping early at the end of this stream; a null Destination skips the bytes.
    // Returns the number of bytes moved.
    int64_t CopyTo(TBaseStream* Destination, int64_t Count);

protected:
    bool IsReadable = false;
    bool IsWritable = false;
    bool IsStrict = true;
};

class TSeekableStream : public TBaseStream {
public:
    virtual int64_t Position() = 0;
    virtual int64_t Size() = 0;
    // Absolute position.
    virtual void Seek(int64_t Position) = 0;
    // The end of the stream becomes the current position.
    virtual void Truncate() = 0;

    int64_t Available() override;
};

// A stream that passes reads and writes on to Inner. Freeing a filter does not free Inner;
// FreeChain frees the filter and then, recursively, what it wraps.
class TFilterStream : public TBaseStream {
public:
    explicit TFilterStream(TBaseStream* Inner);

    void SetStrict(bool Value) override;
    int64_t Write(const void* Buffer, int64_t Count) override;
    int64_t Read(void* Buffer, int64_t Count) override;
    int64_t Available() override;
    void Finish() override;

    TBaseStream* InnerStream() const { return Inner; }
    // Deletes Stream and every stream it wraps.
    static void FreeChain(TBaseStream* Stream);

protected:
    TBaseStream* Inner;
};

// Flag bits of TFileStream.
enum TFileAccess : unsigned {
    faRead = 1,
    faWrite = 2,
    faCreate = 4,  // always a new empty file; without it the file must exist
    faShareRead = 8,
    faShareWrite = 16,
};

class TFileStream : public TSeekableStream {
public:
    // Opens FileName (UTF-8) with TFileAccess bits.
    TFileStream(const std::string& FileName, unsigned Flags);
    // Takes over an open handle; an invalid handle raises the system error.
    explicit TFileStream(int Handle);
    ~TFileStream() override;

    int64_t Write(const void* Buffer, int64_t Count) override;
    int64_t Read(void* Buffer, int64_t Count) override;
    int64_t Position() override;
    int64_t Size() override;
    void Seek(int64_t Position) override;
    void Truncate() override;
    // Flushes the system's buffers to the disk.
    void Flush() override;
    // The system has every byte once Write returned: nothing to finish, no disk flush.
    void Finish() override {}
    // Closes the handle, deletes the file and frees the object.
    virtual void Delete();

    // Last-write time in nanoseconds since 1970-01-01 UTC.
    int64_t ModifiedTime();
    void SetModifiedTime(int64_t NanosecondsSinceEpoch);

    const std::string& FileName() const { return Name; }
    int Handle() const { return FileHandle; }

private:
    std::string Name;
    int FileHandle = -1;
};

}  // namespace tavrolin
