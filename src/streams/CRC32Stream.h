#pragma once
// CRC-32 of ISO-HDLC, zlib and PNG: reflected polynomial 0xEDB88320, start value
// 0xFFFFFFFF, result complemented.

#include "streams/Streams.h"

#include <cstddef>
#include <cstdint>

namespace tavrolin {

// zlib's convention: start with 0, pass the previous result back in to continue.
uint32_t CRC32(uint32_t Crc, const void* Bytes, size_t Count);
// The raw register update: no complement before or after.
uint32_t UpdateCRCRegister(uint32_t Register, const void* Bytes, size_t Count);

// Every byte written or read through it updates the CRC. CanRead and CanWrite come from
// Inner, which is not owned.
class TCRC32Stream : public TFilterStream {
public:
    explicit TCRC32Stream(TBaseStream* Inner);

    int64_t Write(const void* Buffer, int64_t Count) override;
    int64_t Read(void* Buffer, int64_t Count) override;
    void Flush() override {}

    // Updates the register without transferring bytes.
    void UpdateCRC(const void* Bytes, size_t Count);
    // Sets the register to 0xFFFFFFFF.
    void ResetCRC() { Register = 0xFFFFFFFFu; }
    // The complement of the register.
    uint32_t CRCValue() const { return ~Register; }

private:
    uint32_t Register = 0xFFFFFFFFu;
};

}  // namespace tavrolin
