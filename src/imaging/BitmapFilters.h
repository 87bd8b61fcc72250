#pragma once
// Enhancement filters that work through tone curves, and the curves themselves. All
// change a TLinearBitmap in place and take pfBGR24 or 8-bit gray images; callers convert
// other formats first. Rounding is to nearest with ties to even.

#include "imaging/LinarBitmap.h"

#include <array>
#include <cstdint>

namespace tavrolin {

// Entry i is the new value of level i.
using TLUT = std::array<std::uint8_t, 256>;

// Counts per level and the number of samples counted (64 bits: the three channels of a
// large image pass 2^31 samples).
struct THistogram {
    std::array<std::uint64_t, 256> Counts{};
    std::uint64_t Total = 0;
};

// Every byte of the image counts (all three channels of a pfBGR24 pixel in one histogram).
THistogram MakeHistogram(const TLinearBitmap& Image);
// Each count moves to the bin of its level's new value.
THistogram RemapHistogram(const THistogram& Histogram, const TLUT& LUT);

// Entry 0 is 0; entry i is round(255 x (i / 255)^(1/g)), g in single precision. g > 1
// brightens.
TLUT MakeGammaLUT(float Gamma);
// Below Low 0, from High up 255, Low..High stretched linearly; with High <= Low only the
// two fills.
TLUT MakeStretchLUT(int Low, int High);
// First[i] becomes Second[First[i]]: apply First, then Second.
void ComposeLUT(TLUT& First, const TLUT& Second);

// Channel 0, 1 or 2 maps that byte of every pfBGR24 pixel (blue, green, red); channel 3
// maps every byte of the image.
constexpr int AllChannels = 3;
void ApplyLUT(const TLUT& LUT, TLinearBitmap& Image, int Channel = AllChannels);
// The same on a 768-byte palette.
void ApplyLUTToPalette(const TLUT& LUT, std::uint8_t* Palette, int Channel = AllChannels);

// Every byte becomes 255 above Level and 0 otherwise. A Destination other than Image
// first receives a copy.
void ThresholdImage(TLinearBitmap& Image, int Level, TLinearBitmap* Destination = nullptr);

// The black and white points: the levels inside which all but 0.01% of the samples lie
// at either end.
struct TBlackWhitePoints {
    int Low;
    int High;
};
TBlackWhitePoints FindBlackWhitePoints(const THistogram& Histogram);
// The gamma, out of 512 steps from 0.6 to 2.5, whose MakeGammaLUT comes nearest to the
// histogram's equalising curve.
float FitGamma(const THistogram& Histogram);

// Stretches the levels to the black and white points and corrects the gamma; on colour
// images the saturation rises with the gamma.
void AutoColorCorrect(TLinearBitmap& Image);

// Each inner sample becomes round((up + left + 2 x centre + right + down) / 6); the
// outermost rows and columns keep their values.
void SmoothImage(TLinearBitmap& Image);

}  // namespace tavrolin
