#pragma once
// Local contrast enhancement: the luminance gets a lower and an upper envelope (recursive
// minimum and maximum filters that decay towards darker and brighter neighbours), and
// every sample is stretched from its pixel's span between the two to 0..255.

#include "imaging/LinarBitmap.h"

#include <vector>

namespace tavrolin {

// A Width x Height grid of single-precision values, row by row.
struct TFloatMap32 {
    TFloatMap32(int Width, int Height)
        : Width(Width), Height(Height), Values(static_cast<std::size_t>(std::int64_t(Width) * Height))
    {
    }
    float* Row(int y) { return Values.data() + std::int64_t(y) * Width; }
    const float* Row(int y) const { return Values.data() + std::int64_t(y) * Width; }

    int Width;
    int Height;
    std::vector<float> Values;
};

enum TEnvelopeKind { enLowerEnvelope, enUpperEnvelope };

// Two rounds of a horizontal then a vertical recursive pass with radius Radius: a cell
// is raised (upper) or lowered (lower) towards a value that decays by b / (b + 1) per
// pixel of distance, b = Radius / 4.
void EnvelopeFilter(TFloatMap32& Map, float Radius, TEnvelopeKind Kind);

// Size is the loader's image diagonal in pixels; the envelope radius is Size / 2.
void EnhanceLocalContrast(TLinearBitmap& Image, int Size);

}  // namespace tavrolin
