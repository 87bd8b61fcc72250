#pragma once
// Helpers of the loader tests: real images made by Debian's Pillow and ImageMagick,
// reference pixels from Pillow, and our images turned into comparable RGBA.

#include "imaging/LinarBitmap.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tavrolin::test {

struct TRgba {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Pixels;  // red, green, blue, alpha
};

// Runs Debian's python3 with Code as the script and Arguments after it; fails the test
// (raises) when it does not exit with 0.
void RunPython(const std::string& Code, const std::vector<std::string>& Arguments = {});
// Runs a program with an argument list; returns its exit code.
int RunProgram(const std::string& Program, const std::vector<std::string>& Arguments, std::string* Output = nullptr);

// The pixels Pillow decodes from a file (first frame), as RGBA.
TRgba PillowPixels(const std::filesystem::path& File);
// Our image as RGBA: palette entries expanded, 16-bit gray by its high byte, alpha from
// Alpha when given, else 255.
TRgba ToRgba(const TLinearBitmap& Image, const TLinearBitmap* Alpha = nullptr);
// Index of the first differing pixel with a description, or empty when equal. Alpha is
// compared only when CompareAlpha.
std::string CompareRgba(const TRgba& Expected, const TRgba& Actual, bool CompareAlpha, int Tolerance = 0);

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& File);
void WriteBytes(const std::filesystem::path& File, const std::vector<std::uint8_t>& Bytes);

// A pfBGR24 test picture with gradients and noise.
TLinearBitmap MakeTestImage(int Width, int Height, TPixelFormat Format = pfBGR24);

}  // namespace tavrolin::test
