#pragma once
// A read-ahead byte buffer for the image readers: bytes are taken from memory and the
// stream is read in large blocks.

#include "streams/Streams.h"

#include <memory>
#include <vector>

class QIODevice;

namespace tavrolin {

class TPlatformFilterStream;

class TBufferedFile {
public:
    static constexpr size_t DefaultBufferSize = 65536;

    // Remembers the stream's current position as the origin. Not owned.
    explicit TBufferedFile(TSeekableStream& Stream);
    explicit TBufferedFile(QIODevice& Device);
    ~TBufferedFile();
    TBufferedFile(const TBufferedFile&) = delete;
    TBufferedFile& operator=(const TBufferedFile&) = delete;

    // Refills when empty; raises EInOutError "Read less than expected" at the end.
    uint8_t ReadByte();
    // Discards the buffer and positions the stream at origin + Offset.
    void SeekFromOrigin(int64_t Offset);
    // Makes at least Count bytes available when the stream has them and they fit the
    // buffer; returns the bytes now available.
    size_t Fill(size_t Count);
    // Grows the buffer to Count bytes (never shrinks below the default).
    void SetBufferSize(size_t Count);

    // The unread bytes and their number; Skip consumes bytes of them.
    const uint8_t* Data() const { return Buffer.data() + Next; }
    size_t BytesAvailable() const { return End - Next; }
    void Skip(size_t Count);
    // Position of the next unread byte relative to the origin.
    int64_t PositionFromOrigin() const;

private:
    std::unique_ptr<TPlatformFilterStream> DeviceStream;
    TSeekableStream& Stream;
    int64_t Origin;
    int64_t BufferStart;  // position (relative to the origin) of Buffer[0]
    std::vector<uint8_t> Buffer;
    size_t Next = 0;
    size_t End = 0;
};

}  // namespace tavrolin
