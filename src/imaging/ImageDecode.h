#pragma once
// One decode of an image file for display: the pixels at the size the caller needs,
// upright by the EXIF orientation, transparency composited onto a background colour,
// and the information line. The size is passed per call, so JPEG files (the common
// case) decode on the caller's thread without any shared state and thumbnail workers
// run side by side. Every other format goes through the loader registry, whose loaders
// are process-wide singletons with per-load settings; those decodes hold DecodeLock().
//
// DecodeLock() guards: the JPEG loader's MaxDecodeWidth/MaxDecodeHeight and the state of
// its last read, the PNG loader's kept transparency (alpha plane, transparent value,
// palette alpha) and its KeepTransparency switch, the GIF loader's TransparentColor, the
// icon loader's display mode and background colour, the plug-in loader's option text, and
// the camera raw loaders' last-read fields. Holders never wait for the user-interface
// thread while holding it.

#include "imaging/ExifReader.h"
#include "imaging/LinarBitmap.h"

#include <climits>
#include <mutex>
#include <string>

namespace tavrolin {

std::mutex& DecodeLock();

enum class TDecodedKind : std::uint8_t { dkJPEG, dkRaw, dkPNG, dkGIF, dkIcon, dkPlugin, dkOther };

struct TDecodeRequest {
    // The smallest size the caller needs; INT_MAX for full size. Only formats that can
    // decode at a reduced scale use it (JPEG: the smallest DCT scale still covering it).
    int MaxWidth = INT_MAX;
    int MaxHeight = INT_MAX;
    // Transparent pixels are blended onto this colour.
    TColor Background = 0xFFFFFF;
    // The icon loader's mode for this decode: first icon only (thumbnails) or stacked.
    bool FirstIconOnly = false;
};

struct TDecodedImage {
    TLinearBitmap Image;  // pfIndexed8 or pfBGR24 (pfGray16 from 16-bit gray files)
    TDecodedKind Kind = TDecodedKind::dkOther;
    int FullWidth = 0;    // the stored size before scaling and orientation
    int FullHeight = 0;
    bool HasExif = false;
    TExifData Exif;
    // "Dimensions: W x H" with the stored size, then the EXIF summary after ", ".
    std::string InfoText;
};

// Raises EInOutError when the file cannot be read (the caller may retry), the format's
// error when it cannot be decoded, ELinearBitmap "Error in bitmap data" for an empty
// result.
void DecodeImageFile(const std::string& FileName, const TDecodeRequest& Request, TDecodedImage& Result);

// Turns the image upright: 6 clockwise, 8 counter-clockwise, 3 a half turn; others stay.
void ApplyExifOrientation(TLinearBitmap& Image, int Orientation);

}  // namespace tavrolin
