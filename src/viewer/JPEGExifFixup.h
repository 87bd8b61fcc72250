#pragma once
// Brings the EXIF block of a losslessly rotated or cropped JPEG in line with its new
// pixels, in place: Orientation becomes 1 (SHORT), the X/Y value pairs are exchanged
// when the axes were swapped, the stored pixel size becomes the new size, and the
// thumbnail directory's integer values are zeroed so no reader finds the stale
// thumbnail. Nothing moves inside the file, so every marker stays as it was.
//
// The TIFF structure inside the segment (after "Exif", 0, 0):
//   0  "II" or "MM" (byte order of everything below), 16-bit 42, 32-bit offset of IFD0
//   IFD at O: 16-bit entry count N, N entries of 12 bytes (tag 16, type 16, count 32,
//   value or value offset 32), then the 32-bit offset of the next IFD (IFD1: thumbnail)
// Offsets count from the start of the TIFF header.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavrolin {

struct TExifFixup {
    bool SwapAxes = false;  // the stored image was turned by 90 or 270 degrees
    int NewWidth = 0;
    int NewHeight = 0;
};

// Finds the first APP1 "Exif\0\0" segment among the segments before the first scan.
// False when there is none; TiffOffset and TiffLength then are 0.
bool FindExifSegment(const std::uint8_t* Jpeg, std::size_t Size, std::size_t& TiffOffset, std::size_t& TiffLength);

// Fixes the TIFF structure of Tiff[0..Length). A damaged or foreign structure leaves
// every byte as it was and gives false.
bool FixExifTiff(std::uint8_t* Tiff, std::size_t Length, const TExifFixup& Fixup);

// FindExifSegment, then FixExifTiff on that segment; false when nothing was changed.
bool FixJPEGExif(std::vector<std::uint8_t>& Jpeg, const TExifFixup& Fixup);

}  // namespace tavrolin
