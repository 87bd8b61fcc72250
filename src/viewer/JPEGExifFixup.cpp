#include "viewer/JPEGExifFixup.h"

#include <algorithm>
#include <cstring>

namespace tavrolin {
namespace {

enum : std::uint16_t {
    TagStripOffsets = 273,
    TagOrientation = 274,
    TagStripByteCounts = 279,
    TagThumbnailOffset = 513,
    TagThumbnailLength = 514,
    TagXResolution = 282,
    TagYResolution = 283,
    TagRelatedImageWidth = 4097,
    TagRelatedImageLength = 4098,
    TagExifDirectory = 34665,
    TagInteropDirectory = 40965,
    TagPixelXDimension = 40962,
    TagPixelYDimension = 40963,
    TagFocalPlaneXResolution = 41486,
    TagFocalPlaneYResolution = 41487,
};
enum : std::uint16_t { TypeShort = 3, TypeLong = 4 };

constexpr std::size_t EntrySize = 12;
// IFD0 -> EXIF -> interoperability is as deep as the walk goes.
constexpr int MaxDepth = 3;

struct TDamaged {};

// The TIFF bytes with bounds-checked access in the structure's byte order; every check
// of the structure goes through Need, which stops the whole fix-up.
class TTiffBytes {
public:
    TTiffBytes(std::uint8_t* Data, std::size_t Length) : Data(Data), Length(Length) {}

    void Need(bool Condition) const
    {
        if (!Condition)
            throw TDamaged{};
    }
    void NeedRange(std::size_t Offset, std::size_t Count) const { Need(Offset <= Length && Count <= Length - Offset); }

    std::uint16_t Read16(std::size_t Offset) const
    {
        NeedRange(Offset, 2);
        const std::uint8_t* P = Data + Offset;
        return BigEndian ? std::uint16_t(P[0] << 8 | P[1]) : std::uint16_t(P[1] << 8 | P[0]);
    }
    std::uint32_t Read32(std::size_t Offset) const
    {
        const std::uint32_t A = Read16(Offset), B = Read16(Offset + 2);
        return BigEndian ? A << 16 | B : B << 16 | A;
    }
    void Write16(std::size_t Offset, std::uint16_t Value)
    {
        NeedRange(Offset, 2);
        std::uint8_t* P = Data + Offset;
        P[BigEndian ? 0 : 1] = std::uint8_t(Value >> 8);
        P[BigEndian ? 1 : 0] = std::uint8_t(Value);
    }
    void Write32(std::size_t Offset, std::uint32_t Value)
    {
        Write16(Offset + (BigEndian ? 0 : 2), std::uint16_t(Value >> 16));
        Write16(Offset + (BigEndian ? 2 : 0), std::uint16_t(Value));
    }
    // An integer value kept in the entry itself (count 1, SHORT or LONG).
    void WriteInlineInteger(std::size_t Entry, std::uint32_t Value)
    {
        const std::uint16_t Type = Read16(Entry + 2);
        if (Read32(Entry + 4) != 1)
            return;
        if (Type == TypeShort && Value <= 0xFFFF)
            Write16(Entry + 8, std::uint16_t(Value));
        else if (Type == TypeLong)
            Write32(Entry + 8, Value);
    }

    std::uint8_t* Data;
    std::size_t Length;
    bool BigEndian = false;
};

std::uint16_t SwapPartner(std::uint16_t Tag)
{
    switch (Tag) {
    case TagXResolution: return TagYResolution;
    case TagYResolution: return TagXResolution;
    case TagFocalPlaneXResolution: return TagFocalPlaneYResolution;
    case TagFocalPlaneYResolution: return TagFocalPlaneXResolution;
    case TagRelatedImageWidth: return TagRelatedImageLength;
    case TagRelatedImageLength: return TagRelatedImageWidth;
    default: return 0;
    }
}

void WalkDirectory(TTiffBytes& Tiff, std::size_t Offset, const TExifFixup& Fixup, int Depth)
{
    Tiff.Need(Depth < MaxDepth);
    const std::size_t Count = Tiff.Read16(Offset);
    Tiff.NeedRange(Offset + 2, Count * EntrySize);
    // The entry that waits for the other tag of its pair.
    std::uint16_t AwaitedTag = 0;
    std::size_t AwaitingEntry = 0;
    for (std::size_t I = 0; I < Count; ++I) {
        const std::size_t Entry = Offset + 2 + I * EntrySize;
        const std::uint16_t Tag = Tiff.Read16(Entry);
        if (Tag == TagOrientation) {
            Tiff.Write16(Entry + 2, TypeShort);
            Tiff.Write16(Entry + 8, 1);
            Tiff.Write16(Entry + 10, 0);
        } else if (Tag == TagPixelXDimension && Fixup.NewWidth > 0) {
            Tiff.WriteInlineInteger(Entry, std::uint32_t(Fixup.NewWidth));
        } else if (Tag == TagPixelYDimension && Fixup.NewHeight > 0) {
            Tiff.WriteInlineInteger(Entry, std::uint32_t(Fixup.NewHeight));
        } else if (Fixup.SwapAxes && SwapPartner(Tag) != 0) {
            if (AwaitedTag == Tag) {
                std::uint8_t Held[10];
                std::memcpy(Held, Tiff.Data + Entry + 2, 10);
                std::memcpy(Tiff.Data + Entry + 2, Tiff.Data + AwaitingEntry + 2, 10);
                std::memcpy(Tiff.Data + AwaitingEntry + 2, Held, 10);
                AwaitedTag = 0;
            } else {
                AwaitedTag = SwapPartner(Tag);
                AwaitingEntry = Entry;
            }
        } else if (Tag == TagExifDirectory || Tag == TagInteropDirectory) {
            WalkDirectory(Tiff, Tiff.Read32(Entry + 8), Fixup, Depth + 1);
        }
    }
}

// The thumbnail directory: the offsets and lengths of the thumbnail's data become 0, so
// readers see no thumbnail. Its other values stay: a reader that found a compression of
// 0 would take the directory for an uncompressed thumbnail.
void InvalidateThumbnail(TTiffBytes& Tiff, std::size_t Offset)
{
    const std::size_t Count = Tiff.Read16(Offset);
    Tiff.NeedRange(Offset + 2, Count * EntrySize);
    for (std::size_t I = 0; I < Count; ++I) {
        const std::size_t Entry = Offset + 2 + I * EntrySize;
        const std::uint16_t Tag = Tiff.Read16(Entry);
        if (Tag == TagThumbnailOffset || Tag == TagThumbnailLength || Tag == TagStripOffsets ||
            Tag == TagStripByteCounts)
            Tiff.WriteInlineInteger(Entry, 0);
    }
}

}  // namespace

bool FindExifSegment(const std::uint8_t* Jpeg, std::size_t Size, std::size_t& TiffOffset, std::size_t& TiffLength)
{
    TiffOffset = TiffLength = 0;
    if (Size < 4 || Jpeg[0] != 0xFF || Jpeg[1] != 0xD8)
        return false;
    std::size_t Position = 2;
    while (Position + 4 <= Size) {
        if (Jpeg[Position] != 0xFF)
            return false;
        const std::uint8_t Marker = Jpeg[Position + 1];
        if (Marker == 0xFF) {  // fill byte
            ++Position;
            continue;
        }
        if (Marker == 0xDA || Marker == 0xD9)
            return false;
        const std::size_t Length = std::size_t(Jpeg[Position + 2]) << 8 | Jpeg[Position + 3];
        if (Length < 2 || Position + 2 + Length > Size)
            return false;
        static const std::uint8_t ExifName[6] = {'E', 'x', 'i', 'f', 0, 0};
        if (Marker == 0xE1 && Length >= 2 + 6 && std::memcmp(Jpeg + Position + 4, ExifName, 6) == 0) {
            TiffOffset = Position + 4 + 6;
            TiffLength = Length - 2 - 6;
            return true;
        }
        Position += 2 + Length;
    }
    return false;
}

bool FixExifTiff(std::uint8_t* Data, std::size_t Length, const TExifFixup& Fixup)
{
    if (Length < 12)
        return false;
    // Worked on a copy, so a structure found damaged half-way changes nothing.
    std::vector<std::uint8_t> Copy(Data, Data + Length);
    TTiffBytes Tiff(Copy.data(), Length);
    try {
        if (Copy[0] == 'M' && Copy[1] == 'M')
            Tiff.BigEndian = true;
        else
            Tiff.Need(Copy[0] == 'I' && Copy[1] == 'I');
        Tiff.Need(Tiff.Read16(2) == 42);
        const std::size_t First = Tiff.Read32(4);
        WalkDirectory(Tiff, First, Fixup, 0);
        const std::size_t Count = Tiff.Read16(First);
        const std::size_t Next = Tiff.Read32(First + 2 + Count * EntrySize);
        if (Next != 0 && Next != First) {
            // A damaged thumbnail directory does not undo the fixes above.
            try {
                InvalidateThumbnail(Tiff, Next);
            } catch (const TDamaged&) {
            }
        }
    } catch (const TDamaged&) {
        return false;
    }
    const bool Changed = !std::equal(Copy.begin(), Copy.end(), Data);
    std::memcpy(Data, Copy.data(), Length);
    return Changed;
}

bool FixJPEGExif(std::vector<std::uint8_t>& Jpeg, const TExifFixup& Fixup)
{
    std::size_t Offset, Length;
    if (!FindExifSegment(Jpeg.data(), Jpeg.size(), Offset, Length))
        return false;
    return FixExifTiff(Jpeg.data() + Offset, Length, Fixup);
}

}  // namespace tavrolin
