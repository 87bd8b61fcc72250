#pragma once
// Edge-preserving noise reduction. Within a (2r + 1)-square window the gradient decides
// the weights: flat regions get a plain mean, and across an edge the weights along the
// gradient fall to zero, so edges stay sharp. Colour images are filtered on their
// luminance only (YCbCr planes).

#include "imaging/LinarBitmap.h"
#include "imaging/MultiCoreProcessing.h"

#include <vector>

namespace tavrolin {

// Filters the rows of Plane (an 8-bit image) from the pixels in Source, a private copy.
class TAdaptivePyramidFilterProcess : public TMultiCoreProcess {
public:
    TAdaptivePyramidFilterProcess(const std::vector<std::uint8_t>& Source, TLinearBitmap& Plane, int Strength,
                                  int Radius);
    void ProcessChunk(TMultiCoreProcessThread* Thread, const TThreadData& Chunk) override;

private:
    void FilterRow(int y);
    void FilterRowRadius1(int y);

    const std::vector<std::uint8_t>& Source;
    TLinearBitmap& Plane;
    int Strength;
    int Radius;
    // r(r + 1)(2r + 1) / 2: the gradient's divisor.
    int GradientDivisor;
};

// Size is made odd; radius = size div 2. A colour image always makes the round trip
// through its YCbCr planes; only its luminance is filtered, and only with Strength > 0.
void ReduceNoise(TLinearBitmap& Image, int Size, int Strength);

}  // namespace tavrolin
