#include "streams/BufferedFile.h"

#include "platform/TextTable.h"
#include "streams/StreamAdapters.h"

#include <algorithm>
#include <cstring>

namespace tavrolin {

TBufferedFile::TBufferedFile(TSeekableStream& Stream)
    : Stream(Stream), Origin(Stream.Position()), BufferStart(0), Buffer(DefaultBufferSize)
{
}

TBufferedFile::TBufferedFile(QIODevice& Device)
    : DeviceStream(std::make_unique<TPlatformFilterStream>(Device)),
      Stream(*DeviceStream),
      Origin(Stream.Position()),
      BufferStart(0),
      Buffer(DefaultBufferSize)
{
}

TBufferedFile::~TBufferedFile() = default;

namespace {

// A non-strict read of what the stream has, up to Count bytes.
int64_t ReadSome(TSeekableStream& Stream, uint8_t* Target, int64_t Count)
{
    const bool WasStrict = Stream.Strict();
    Stream.SetStrict(false);
    int64_t Got;
    try {
        Got = Stream.Read(Target, Count);
    } catch (...) {
        Stream.SetStrict(WasStrict);
        throw;
    }
    Stream.SetStrict(WasStrict);
    return Got;
}

}  // namespace

uint8_t TBufferedFile::ReadByte()
{
    if (Next == End) {
        BufferStart += int64_t(End);
        Next = End = 0;
        End = size_t(std::max<int64_t>(0, ReadSome(Stream, Buffer.data(), int64_t(Buffer.size()))));
        if (End == 0)
            throw EInOutError(ProgramMessage(ReadLessThanExpectedText));
    }
    return Buffer[Next++];
}

void TBufferedFile::SeekFromOrigin(int64_t Offset)
{
    Next = End = 0;
    Stream.Seek(Origin + Offset);
    BufferStart = Offset;
}

size_t TBufferedFile::Fill(size_t Count)
{
    if (End - Next >= Count)
        return End - Next;
    if (Next > 0) {
        std::memmove(Buffer.data(), Buffer.data() + Next, End - Next);
        BufferStart += int64_t(Next);
        End -= Next;
        Next = 0;
    }
    while (End < std::min(Count, Buffer.size())) {
        const int64_t Got = ReadSome(Stream, Buffer.data() + End, int64_t(Buffer.size() - End));
        if (Got <= 0)
            break;
        End += size_t(Got);
    }
    return End - Next;
}

void TBufferedFile::SetBufferSize(size_t Count)
{
    if (Count > Buffer.size())
        Buffer.resize(Count);
}

void TBufferedFile::Skip(size_t Count)
{
    Next += std::min(Count, End - Next);
}

int64_t TBufferedFile::PositionFromOrigin() const
{
    return BufferStart + int64_t(Next);
}

}  // namespace tavrolin
