#pragma once
// Adler-32 of RFC 1950 (the zlib stream trailer).

#include <cstddef>
#include <cstdint>

namespace tavrolin {

struct TAdler32 {
    uint32_t S1 = 1;
    uint32_t S2 = 0;
};

void AdlerInit(TAdler32& Adler);
void AdlerUpdate(TAdler32& Adler, const void* Bytes, size_t Count);
void AdlerUpdateByte(TAdler32& Adler, uint8_t Byte);
// S2 * 65536 + S1 with its bytes in big-endian order: stored as a native uint32_t it is
// the zlib trailer as it lies in the file.
uint32_t AdlerValue(const TAdler32& Adler);
// The plain numeric checksum S2 * 65536 + S1.
inline uint32_t AdlerChecksum(const TAdler32& Adler) { return (Adler.S2 << 16) | Adler.S1; }

// zlib's convention: start with 1, pass the previous result back in to continue.
uint32_t Adler32(uint32_t Adler, const void* Bytes, size_t Count);

}  // namespace tavrolin
