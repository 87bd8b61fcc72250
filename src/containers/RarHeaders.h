#pragma once
// Our own reader of RAR 4 and RAR 5 headers, from the public format notes: names,
// attributes, times, sizes, flags and the CRC-32 of each member's data. The data itself
// is read by libarchive; the CRCs let every extracted member be checked. Every header's
// own CRC is checked, so a damaged header is reported rather than misread.

#include "platform/Exceptions.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tavrolin {

// Reads up to Count bytes at Offset; returns how many were there.
using TRarSource = std::function<std::size_t(std::uint64_t Offset, void* Buffer, std::size_t Count)>;

struct TRarMember {
    std::string Name;            // as stored, "\" or "/" between the parts
    bool Directory = false;
    bool Encrypted = false;
    bool Split = false;          // continues in another volume
    bool Link = false;           // a link, or any member that is no plain file or folder
    std::uint64_t Size = 0;      // unpacked
    std::uint32_t Attributes = 0;
    std::uint32_t DosTime = 0;   // RAR 4
    std::int64_t UnixTime = 0;   // RAR 5 (seconds since 1970), 0 when not stored
    bool HasCrc = false;
    std::uint32_t Crc = 0;
};

struct TRarHeaders {
    int Version = 0;                  // 4 or 5
    bool EncryptedHeaders = false;    // the names themselves are encrypted
    bool Broken = false;              // a header failed its CRC or ended early; Members holds those before it
    std::vector<TRarMember> Members;
};

// Raises Exception("Not RAR archive") when the signature is missing.
TRarHeaders ReadRarHeaders(const TRarSource& Source);

}  // namespace tavrolin
