#pragma once
// Scaling of TLinearBitmap images. ResizeImage picks by size ratio and format: exact
// halving, exact doubling, area averaging for reductions below half, nearest neighbour
// for colour palettes, bilinear interpolation for everything else. A gamma other than 1
// averages and interpolates in linear light (GammaTables). ResizeLanczos is the
// separable Lanczos-3 resampler in 16.16 fixed point.
//
// Rounding is to nearest with ties to even, except the integer means (+ 2) >> 2 and
// (+ 1) >> 1, which round half up. Every result is the same for any number of threads.

#include "imaging/LinarBitmap.h"

#include <cstdint>
#include <vector>

namespace tavrolin {

// In place; nothing happens when the size is unchanged. A width or height <= 0 raises
// "Invalid image size". On failure the image is unchanged.
void ResizeImage(TLinearBitmap& Image, int NewWidth, int NewHeight, float Gamma = 1.0f);
// An empty source or a size <= 0 empties Destination.
void ResizeImageInto(const TLinearBitmap& Source, TLinearBitmap& Destination, int NewWidth, int NewHeight,
                     float Gamma = 1.0f);

// The building blocks ResizeImageInto chooses from. HalveImage and DoubleImage work in
// place when Destination is nullptr or Source itself; they, NearestResize and AreaAverage
// take pfIndexed8 and pfBGR24 only ("Unsupported pixel format").
// (Width div 2) x (Height div 2), each side at least 1.
void HalveImage(TLinearBitmap& Source, TLinearBitmap* Destination, float Gamma = 1.0f);
void DoubleImage(TLinearBitmap& Source, TLinearBitmap* Destination, float Gamma = 1.0f);
void NearestResize(const TLinearBitmap& Source, TLinearBitmap& Destination, int NewWidth, int NewHeight);
void AreaAverage(const TLinearBitmap& Source, TLinearBitmap& Destination, int NewWidth, int NewHeight,
                 float Gamma = 1.0f);
// All four formats with gamma 1; pfIndexed8 and pfBGR24 with any other gamma.
void BilinearResize(const TLinearBitmap& Source, TLinearBitmap& Destination, int NewWidth, int NewHeight,
                    float Gamma = 1.0f);

// Start and step of the bilinear axis mapping from a source length to a destination
// length: destination index i samples the source at Start + i x Step.
struct TAxisMapping {
    double Start;
    double Step;
};
TAxisMapping BilinearAxisMapping(int SourceLength, int DestinationLength);

// Lanczos-3 of pfIndexed8 (as gray) and pfBGR24; other formats raise "Unsupported bitmap
// format". In place when Destination is nullptr or Image (the palette stays); with the
// size unchanged a different Destination receives a copy. A size <= 0 raises
// "Invalid image size".
void ResizeLanczos(TLinearBitmap& Image, int NewWidth, int NewHeight, TLinearBitmap* Destination = nullptr);

// Lanczos-3 kernel in single precision.
float LanczosKernel(float T);

// Weights that resample a line of InLength samples to OutLength samples. Output i is
// Sum(sample[First[i] + k] x Weights[Offset[i] + k]) for k < Count[i], in 16.16 fixed
// point. Taps beyond the ends, which read the edge sample, are already folded into the
// edge sample's weight.
struct TLineFilterResampleDataInt {
    int InLength = 0;
    int OutLength = 0;
    std::vector<int> First;
    std::vector<int> Count;
    std::vector<int> Offset;
    std::vector<std::int32_t> Weights;
};
TLineFilterResampleDataInt MakeLanczosWeights(int InLength, int OutLength);

}  // namespace tavrolin
