#pragma once
// Small pieces the format loaders share: reading a whole stream with a size bound,
// a bounds-checked byte cursor whose failures raise the format's own error, writing
// byte blocks, and the private folder for temporary files.

#include "platform/Exceptions.h"
#include "streams/Streams.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tavrolin {

class TBaseStream;

// Largest file a whole-file reader takes into memory: the image size limit plus room for
// headers and palettes.
constexpr std::int64_t MaxWholeFileBytes = 2147483647;
// The largest pixel block an image may have (width x height x bytes per pixel).
constexpr std::int64_t MaxImageBytes = 2147483646;

// Reads Stream to its end (strict mode off for the duration) and returns the bytes; more
// than Limit bytes raise Exception TooLargeMessage.
std::vector<std::uint8_t> ReadAllBytes(TBaseStream& Stream, std::int64_t Limit = MaxWholeFileBytes);
// Reads up to Count bytes; fewer only at the end of the stream.
std::size_t ReadUpTo(TBaseStream& Stream, void* Buffer, std::size_t Count);
void WriteBytes(TBaseStream& Stream, const void* Buffer, std::size_t Count);
inline void WriteBytes(TBaseStream& Stream, const std::vector<std::uint8_t>& Bytes)
{
    WriteBytes(Stream, Bytes.data(), Bytes.size());
}

// Switches a stream's strict mode off and puts it back when it goes out of scope.
class TStrictOff {
public:
    explicit TStrictOff(TBaseStream& Stream);
    ~TStrictOff();
    TStrictOff(const TStrictOff&) = delete;
    TStrictOff& operator=(const TStrictOff&) = delete;

private:
    TBaseStream& Stream;
    bool WasStrict;
};

// A read position in a block of untrusted bytes. Every check goes through Require, which
// raises the error the reader was made with, so no read can pass the end.
class TByteCursor {
public:
    using TFail = void (*)(const char* Message);

    TByteCursor(const std::uint8_t* Data, std::size_t Size, TFail Fail) : Data(Data), Size(Size), Fail(Fail) {}

    // Raises Message through Fail unless Condition holds.
    void Require(bool Condition, const char* Message) const
    {
        if (!Condition)
            Fail(Message);
    }
    std::size_t Position() const { return At; }
    std::size_t Remaining() const { return Size - At; }
    std::size_t Length() const { return Size; }
    void Seek(std::size_t Position, const char* Message)
    {
        Require(Position <= Size, Message);
        At = Position;
    }
    // The next Count bytes; moves past them.
    const std::uint8_t* Take(std::size_t Count, const char* Message)
    {
        Require(Count <= Size - At, Message);
        const std::uint8_t* P = Data + At;
        At += Count;
        return P;
    }
    std::uint8_t U8(const char* Message) { return *Take(1, Message); }
    std::uint16_t Le16(const char* Message)
    {
        const std::uint8_t* P = Take(2, Message);
        return std::uint16_t(P[0] | (P[1] << 8));
    }
    std::uint32_t Le32(const char* Message)
    {
        const std::uint8_t* P = Take(4, Message);
        return std::uint32_t(P[0]) | (std::uint32_t(P[1]) << 8) | (std::uint32_t(P[2]) << 16) |
               (std::uint32_t(P[3]) << 24);
    }
    const std::uint8_t* Base() const { return Data; }

private:
    const std::uint8_t* Data;
    std::size_t Size;
    std::size_t At = 0;
    TFail Fail;
};

inline void PutLe16(std::vector<std::uint8_t>& Out, unsigned Value)
{
    Out.push_back(std::uint8_t(Value));
    Out.push_back(std::uint8_t(Value >> 8));
}
inline void PutLe32(std::vector<std::uint8_t>& Out, std::uint32_t Value)
{
    for (int I = 0; I < 4; ++I)
        Out.push_back(std::uint8_t(Value >> (8 * I)));
}
inline void PutBe32(std::vector<std::uint8_t>& Out, std::uint32_t Value)
{
    for (int I = 3; I >= 0; --I)
        Out.push_back(std::uint8_t(Value >> (8 * I)));
}

// A read-only stream over bytes that stay owned by the caller.
class TByteSpanStream : public TSeekableStream {
public:
    TByteSpanStream(const void* Data, std::size_t Size);
    int64_t Write(const void* Buffer, int64_t Count) override;
    int64_t Read(void* Buffer, int64_t Count) override;
    int64_t Position() override { return At; }
    int64_t Size() override { return int64_t(Length); }
    void Seek(int64_t Position) override;
    void Truncate() override;

private:
    const std::uint8_t* Data;
    std::size_t Length;
    int64_t At = 0;
};

// The private temporary folder of this running copy (ends in "/"): the one the program
// gave with SetLoaderTempFolder, else one of the loaders' own, made on first use and
// removed with its contents when the program ends.
std::string LoaderTempFolder();
void SetLoaderTempFolder(const std::string& Folder);
// A new empty file in the private temporary folder, created exclusively, named from a
// random number and the extension; returns its path.
std::string CreateLoaderTempFile(const std::string& Extension);

}  // namespace tavrolin
