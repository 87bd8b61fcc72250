#pragma once
// TLinearBitmap: the one in-memory raster image of the program. All rows live in one
// contiguous block, row 0 at the top, with no gap between rows (BytesPerLine is always
// Width x PixelSize). Pixels are stored blue first; colour values taken or returned are
// 0x00BBGGRR (red in the low byte).
//
// Pixel formats:
//   pfIndexed8  1 byte, index into the 256-entry Palette (3 bytes per entry: B, G, R)
//   pfGray16    2 bytes, little endian; the high byte is the 8-bit gray value
//   pfBGR24     3 bytes B, G, R
//   pfBGRX32    4 bytes B, G, R, X (alpha where a loader fills it, else 0)
//   pfNone      empty image
//
// The pixel block is allocated Size + 1 bytes long, so a 4-byte access at the last
// 3-byte pixel stays inside it.

#include "platform/Exceptions.h"

#include <array>
#include <cstdint>
#include <string>

class QImage;
class QPainter;
class QRect;

namespace tavrolin {

class TBaseStream;
class TBitmapLoader;

class ELinearBitmap : public Exception {
public:
    using Exception::Exception;
};

enum TPixelFormat : std::uint8_t { pfNone, pfIndexed8, pfGray16, pfBGR24, pfBGRX32 };

// 0x00BBGGRR.
using TColor = std::uint32_t;
constexpr std::uint8_t RedOf(TColor Color) { return static_cast<std::uint8_t>(Color); }
constexpr std::uint8_t GreenOf(TColor Color) { return static_cast<std::uint8_t>(Color >> 8); }
constexpr std::uint8_t BlueOf(TColor Color) { return static_cast<std::uint8_t>(Color >> 16); }
constexpr TColor MakeColor(std::uint8_t Red, std::uint8_t Green, std::uint8_t Blue)
{
    return TColor(Red) | (TColor(Green) << 8) | (TColor(Blue) << 16);
}

constexpr int PaletteEntries = 256;
constexpr int PaletteBytes = 768;
// Largest pixel block, in bytes, that New accepts.
constexpr std::int64_t MaxBitmapBytes = 2147483646;

// 256 entries of B, G, R.
using TPaletteBytes = std::array<std::uint8_t, PaletteBytes>;
// Entry i = (i, i, i).
const TPaletteBytes& GrayPalette();

// Bytes per pixel of a format; 0 for pfNone and for values that are no format.
int PixelSizeOf(TPixelFormat Format);

class TLinearBitmap {
public:
    TLinearBitmap() = default;
    TLinearBitmap(int Width, int Height, TPixelFormat Format);
    TLinearBitmap(const TLinearBitmap&) = delete;
    TLinearBitmap& operator=(const TLinearBitmap&) = delete;
    // Moving hands the pixel memory over as TakeOver does.
    TLinearBitmap(TLinearBitmap&& Source) noexcept;
    TLinearBitmap& operator=(TLinearBitmap&& Source) noexcept;
    virtual ~TLinearBitmap();

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    TPixelFormat PixelFormat() const { return FPixelFormat; }
    int PixelSize() const { return FPixelSize; }
    int BytesPerLine() const { return FBytesPerLine; }
    // Height x BytesPerLine.
    std::int64_t Size() const { return std::int64_t(FHeight) * FBytesPerLine; }
    bool Present() const { return FPixels != nullptr; }

    std::uint8_t* Pixels() { return FPixels; }
    const std::uint8_t* Pixels() const { return FPixels; }
    // 768 bytes; only pfIndexed8 images have one (nullptr otherwise).
    std::uint8_t* Palette() { return FPalette; }
    const std::uint8_t* Palette() const { return FPalette; }

    // No bounds checks.
    std::uint8_t* ScanLine(int Row) { return FPixels + std::int64_t(Row) * FBytesPerLine; }
    const std::uint8_t* ScanLine(int Row) const { return FPixels + std::int64_t(Row) * FBytesPerLine; }
    std::uint8_t* PixelAddress(int X, int Y) { return ScanLine(Y) + std::int64_t(X) * FPixelSize; }
    const std::uint8_t* PixelAddress(int X, int Y) const
    {
        return ScanLine(Y) + std::int64_t(X) * FPixelSize;
    }

    // Makes the image Width x Height in Format. Keeps the pixels when the image already
    // has exactly this size and format; otherwise the new block is uninitialised. A
    // pfIndexed8 image keeps an existing palette or gets an uninitialised one.
    // Raises "Unsupported pixel format", "Invalid bitmap size" or "Out of memory" (in
    // that order of checks); a failed allocation leaves the image empty.
    virtual void New(int Width, int Height, TPixelFormat Format);
    virtual void Dispose();
    // Moves Source's memory into this image; Source is left empty.
    virtual void TakeOver(TLinearBitmap& Source);
    // Exact copy; an empty source empties this image.
    virtual void Assign(const TLinearBitmap& Source);
    virtual void ConvertPixelFormat(TPixelFormat Target);
    virtual void FillBytes(std::uint8_t Value);
    // Copies at most Width x Height pixels from Source's top-left corner so that Source's
    // (0, 0) lands on (X, Y), clipped to both images. Formats must be equal.
    virtual void PasteImage(const TLinearBitmap& Source, int X, int Y, int Width, int Height);

    // Copies the palette (768 bytes) into a pfIndexed8 image.
    void SetPalette(const TPaletteBytes& Entries);
    void SetPalette(const std::uint8_t* Entries);

    // Nothing happens outside the image. pfIndexed8 writes the nearest palette entry.
    void SetPixel(int X, int Y, TColor Color);
    // Color 0 zeroes the block; pfBGR24 is filled with the colour; other formats with the
    // gray level (2 x red + 3 x green + blue + 3) div 6.
    void ClearColor(TColor Color);
    bool IsGrayscale() const;

    // A width or height <= 0 empties the image; an empty image becomes a gray pfIndexed8
    // canvas. The old pixels keep their top-left corner at (X, Y).
    void ResizeCanvas(int NewWidth, int NewHeight, int X, int Y, TColor FillColor);

    // Exchange with QImage, which takes the place of the platform bitmap.
    // A QImage that shares this image's pixel memory (no copy): valid while this image
    // lives and keeps its size and format; pfIndexed8 carries its palette as colour table.
    // An empty image gives a null QImage.
    QImage AsQImage();
    // A deep copy that owns its memory (for the clipboard and for keeping).
    QImage ToQImage() const;
    // From a QImage: 8-bit indexed and gray become pfIndexed8, 16-bit gray pfGray16,
    // RGB32/ARGB32 pfBGRX32, everything else pfBGR24. A null image empties this one.
    void Assign(const QImage& Source);
    // Takes the clipboard's image; false when there is none.
    bool PasteFromClipboard();
    // Draws the whole image stretched into Target. Halftone asks for smooth filtering;
    // ReleaseMemory empties the image before the painter's own copy is made.
    void StretchDraw(QPainter& Painter, const QRect& Target, bool Halftone, bool ReleaseMemory);

    // Through the loader registry, by the file name's extension (or the given one).
    TBitmapLoader& LoadFromFile(const std::string& FileName);
    TBitmapLoader& SaveToFile(const std::string& FileName) const;
    TBitmapLoader& LoadFromStream(TBaseStream& Stream, const std::string& Extension);
    TBitmapLoader& SaveToStream(TBaseStream& Stream, const std::string& Extension) const;

private:
    void ReleaseMemory() noexcept;
    void MoveFrom(TLinearBitmap& Source) noexcept;

    int FWidth = 0;
    int FHeight = 0;
    TPixelFormat FPixelFormat = pfNone;
    int FBytesPerLine = 0;
    int FPixelSize = 0;
    std::uint8_t* FPixels = nullptr;
    std::uint8_t* FPalette = nullptr;
};

// Index of the palette entry nearest to Color (squared distance; lower index on ties).
int NearestPaletteIndex(const std::uint8_t* Palette, TColor Color);

// Shared image functions. The rotations and MirrorHorizontal accept pfIndexed8 and
// pfBGR24 only and raise "Unsupported pixel format" before changing anything.
void FlipVertical(TLinearBitmap& Image);
void MirrorHorizontal(TLinearBitmap& Image);
void Rotate180(TLinearBitmap& Image);
void RotateLeft90(TLinearBitmap& Image);
void RotateRight90(TLinearBitmap& Image);

// pfBGR24 or pfBGRX32 to a gray pfIndexed8; Gamma 1 is plain (2R + 3G + B) / 6.
void ConvertToGrayscale(TLinearBitmap& Image, float Gamma);

// 4 x 4, of which the first three rows are used: output k = round(row k . (c0, c1, c2, 1)).
using TColorMatrix = std::array<std::array<double, 4>, 4>;
const TColorMatrix& YCbCrMatrix();
const TColorMatrix& InverseYCbCrMatrix();
TColorMatrix InvertMatrix(const TColorMatrix& Matrix);

// Three 8-bit planes (pfIndexed8 used as byte arrays) of one pfBGR24 image.
using TColorPlanes = std::array<TLinearBitmap, 3>;
TColorPlanes SplitRGBPlanes(const TLinearBitmap& Image);
void MergeRGBPlanes(const TLinearBitmap& Red, const TLinearBitmap& Green, const TLinearBitmap& Blue,
                    TLinearBitmap& Dest);
TColorPlanes SplitColorPlanes(const TLinearBitmap& Image, const TColorMatrix& Matrix);
void MergeColorPlanes(const TLinearBitmap& Plane0, const TLinearBitmap& Plane1, const TLinearBitmap& Plane2,
                      TLinearBitmap& Dest, const TColorMatrix& Matrix);
// In place when Dest is nullptr or the image itself.
void ApplyColorMatrix(TLinearBitmap& Image, const TColorMatrix& Matrix, TLinearBitmap* Dest = nullptr);

// Per channel round((K x a + (N - K) x b) / N).
TColor ColorMix(TColor ColorA, TColor ColorB, int K, int N);
int ColorDistance(TColor ColorA, TColor ColorB);
// Distinct 24-bit colours of a pfBGR24 image, distinct byte values otherwise.
int CountColors(const TLinearBitmap& Image);
TColor TypicalColor(const TLinearBitmap& Image);

}  // namespace tavrolin
