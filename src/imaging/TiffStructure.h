#pragma once
// A bounded reader of the little-endian TIFF structure inside camera raw files: the
// 8-byte header and the chain of image file directories (IFDs). The walk never reads
// outside the given range, visits each IFD offset at most once and stops after a fixed
// number of directories, so hostile chains that loop or point past the end just end.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tavrolin {

// Reads up to Count bytes at Offset (counted from the start of the file) and returns the
// number of bytes read; fewer at the end of the data.
using TReadAt = std::function<std::size_t(std::uint64_t Offset, void* Buffer, std::size_t Count)>;

struct TTiffEntry {
    std::uint16_t Tag = 0;
    std::uint16_t Type = 0;
    std::uint32_t Count = 0;
    std::uint32_t Value = 0;  // the value field as stored; a 16-bit value sits in its low half
};

struct TTiffDirectory {
    std::vector<TTiffEntry> Entries;
    const TTiffEntry* Find(std::uint16_t Tag) const;
};

constexpr int MaxTiffDirectories = 256;
constexpr int MaxTiffEntries = 4096;

enum : std::uint16_t {
    ttImageWidth = 256,
    ttImageLength = 257,
    ttCompression = 259,
    ttStripOffsets = 273,
    ttOrientation = 274,
    ttStripByteCounts = 279,
    ttDateTime = 306,
};

// True when the 8 bytes at Base are "II", 42.
bool HasTiffHeader(const TReadAt& Read, std::uint64_t Base);

// The IFD chain of the TIFF header at Base; offsets in the file count from Base.
// Limit is the end of the readable range. A directory that does not fit ends the chain.
std::vector<TTiffDirectory> ReadTiffChain(const TReadAt& Read, std::uint64_t Base, std::uint64_t Limit);

// "yyyy:mm:dd hh:nn:ss" as days since 1899-12-30 with the time as the fraction.
// Raises an Exception for a text that is not such a date and time.
double ParseExifDateTime(const std::string& Text);

}  // namespace tavrolin
