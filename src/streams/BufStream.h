#pragma once
// Read and write buffers over another stream. Transfers of a full buffer or more bypass
// the buffer.

#include "streams/Streams.h"

#include <memory>

namespace tavrolin {

class TBufferedStream : public TFilterStream {
public:
    static constexpr int64_t DefaultBufferSize = 65536;

    // A size of -1 means 65536, 0 means no buffer in that direction; a buffer is made only
    // if Inner can read (or write). Sizes below 2 other than 0 and -1 raise EStreamCreate.
    TBufferedStream(int64_t ReadBufferSize, TBaseStream* Inner, int64_t WriteBufferSize);
    // Flushes (swallowing failures: call Finish to see them) and frees the buffers, not Inner.
    ~TBufferedStream() override;

    int64_t Read(void* Buffer, int64_t Count) override;
    // Raises EInOutError "Error writing to stream - ..." when Inner does not take the bytes.
    int64_t Write(const void* Buffer, int64_t Count) override;
    int64_t Available() override;
    void Flush() override;
    void Finish() override;
    void SetStrict(bool Value) override;

    int64_t ReadBufferSize() const { return ReadCapacity; }
    int64_t WriteBufferSize() const { return WriteCapacity; }

protected:
    // Bytes left in the read buffer.
    int64_t BufferedReadBytes() const { return ReadEnd - ReadNext; }

    std::unique_ptr<uint8_t[]> ReadBuffer;
    int64_t ReadCapacity = 0;
    int64_t ReadNext = 0;  // next unread byte in ReadBuffer
    int64_t ReadEnd = 0;   // end of valid bytes in ReadBuffer

private:
    void WriteToInner(const void* Buffer, int64_t Count);

    std::unique_ptr<uint8_t[]> WriteBuffer;
    int64_t WriteCapacity = 0;
    int64_t WriteUsed = 0;
    // With a read buffer over a strict inner stream, this stream does the strict check and
    // puts Strict back on Inner when destroyed.
    bool InnerWasStrict = false;
};

// For writing: a new file (read + write + create + share reading) with a 64 KiB write
// buffer. For reading: read + share reading + share writing with a 64 KiB read buffer.
// The caller frees the chain with TFilterStream::FreeChain.
TBufferedStream* OpenBufferedFile(const std::string& FileName, bool ForWriting);

}  // namespace tavrolin
