#pragma once
// zlib framing (RFC 1950) around Deflate: a two-byte header, the Deflate data and the
// Adler-32 of the uncompressed bytes, most significant byte first.

#include "streams/Adler32.h"
#include "streams/Deflate.h"

#include <memory>

namespace tavrolin {

class TZlibStream : public TFilterStream {
public:
    // Compresses when Mode is dmCompress (or dmAuto over a writable Inner), else
    // decompresses. Inner is not owned.
    TZlibStream(TBaseStream* Inner, TDeflateMode Mode = dmAuto);
    ~TZlibStream() override;

    int64_t Write(const void* Buffer, int64_t Count) override;
    // Checks the header before the first byte and the Adler-32 after the last; a bad header,
    // a preset dictionary or a wrong checksum raise EDeflateError.
    int64_t Read(void* Buffer, int64_t Count) override;
    int64_t Available() override;
    bool EndOfStream() override;
    void SetStrict(bool Value) override;
    void Flush() override;
    // Writes the final block and the Adler-32 trailer, then finishes the chain below.
    void Finish() override;
    void SetBlockType(TDeflateBlockType Type) { Deflate->SetBlockType(Type); }

    // Decompressing: the trailer has been read and checked.
    bool TrailerChecked() const { return TrailerDone; }

private:
    // False while the header has not arrived whole (not strict).
    bool ReadHeader();
    void CheckTrailer();

    std::unique_ptr<TDeflateStream> Deflate;
    TAdler32 Adler;
    uint8_t HeaderBytes[2] = {};
    int HeaderCount = 0;
    uint8_t Trailer[4] = {};
    int TrailerCount = 0;
    bool HeaderDone = false;
    bool TrailerDone = false;
    bool Finished = false;
};

}  // namespace tavrolin
