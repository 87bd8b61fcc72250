#pragma once
// Row-level pieces of the PNG reader and writer: the five filters, the Adam7 pass
// geometry, and the conversion between PNG sample rows and image rows.

#include <cstddef>
#include <cstdint>

namespace tavrolin::png {

enum TColorType : std::uint8_t {
    ctGray = 0,
    ctRGB = 2,
    ctPalette = 3,
    ctGrayAlpha = 4,
    ctRGBA = 6,
};

int SamplesPerPixel(int ColorType);
// True for the colour type and bit depth pairs the PNG format defines.
bool ValidColorTypeAndDepth(int ColorType, int BitDepth);
// Bytes of one unfiltered row of Width pixels, without the filter byte.
std::size_t RowBytes(std::uint32_t Width, int ColorType, int BitDepth);
// Distance of the Sub, Average and Paeth predictors: whole pixels, at least one byte.
int FilterDistance(int ColorType, int BitDepth);

// Undoes the filter of Row in place against the unfiltered previous row (zeros for the
// first row of a pass). Returns false for a filter type other than 0 to 4.
bool Unfilter(int FilterType, std::uint8_t* Row, const std::uint8_t* Previous, std::size_t Length,
              int Distance);

// Filters Row against Previous with every filter type and writes the one whose bytes,
// read as signed values, have the smallest sum of absolute values into Out (Length
// bytes). Returns the filter type chosen; on a tie the lower type wins.
int ChooseFilter(const std::uint8_t* Row, const std::uint8_t* Previous, std::size_t Length, int Distance,
                 std::uint8_t* Out, std::uint8_t* Scratch);

// The seven Adam7 passes: first column and row, and the steps between them.
struct TPass {
    int X0, Y0, DX, DY;
};
extern const TPass Adam7Passes[7];
std::uint32_t PassSize(std::uint32_t Full, int Start, int Step);

// Converts one unfiltered row of Width pixels into image pixels. Dest gets PixelBytes
// bytes per pixel at a step of DestStep pixels: blue, green, red for colour, the value or
// index for gray and palette (bit depths below 8 unpacked most significant bits first),
// whole 16-bit gray samples low byte first when PixelBytes is 2, otherwise the high byte
// of each 16-bit sample. Alpha, when not null, gets the alpha sample (its high byte) at
// the same step; without it alpha is dropped.
void ConvertRow(const std::uint8_t* Source, std::uint32_t Width, int ColorType, int BitDepth,
                std::uint8_t* Dest, int PixelBytes, int DestStep, std::uint8_t* Alpha);

// MNG filter method 64 on an unfiltered RGB or RGBA sample row: red and blue are stored
// minus green (modulo the sample range); Undo adds green back, Apply subtracts it.
void UndoIntrapixel(std::uint8_t* Row, std::uint32_t Width, int ColorType, int BitDepth);
void ApplyIntrapixel(std::uint8_t* Row, std::uint32_t Width, int ColorType, int BitDepth);

}  // namespace tavrolin::png
