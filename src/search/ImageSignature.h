#pragma once
// The signature by which pictures are compared: a 24 x 24 gray thumbnail with its
// contrast stretched, the shape (aspect measure) and the typical colour. The distance of
// two signatures is about the mean difference in percent.

#include "imaging/LinarBitmap.h"

#include <array>
#include <cstdint>
#include <string>

namespace tavrolin {

constexpr int ImageSignatureSide = 24;
constexpr int ImageSignaturePixels = ImageSignatureSide * ImageSignatureSide;

struct TImageCompareData {
    double Aspect = 0;  // width / height - 1 when width >= height, else 1 - height / width
    std::array<uint8_t, ImageSignaturePixels> Gray{};
    TColor TypicalColor = 0;
    bool Valid = false;
};

// Builds the signature of an image already loaded; an image the steps cannot handle
// leaves it invalid.
TImageCompareData MakeImageCompareData(TLinearBitmap& Image);

// Decodes the file by its extension (upright by its EXIF orientation) and builds its
// signature; any failure gives an invalid signature. JPEG files decode at the smallest
// DCT scale that still gives 24 x 24 pixels (1/8 for a camera picture) on the calling
// thread, so several decode at once; other formats take turns under the decode lock.
TImageCompareData LoadImageCompareData(const std::string& Path);

// C / 50 + 5 |aspect a - aspect b| + S / 1474.56, with S the sum of the thumbnails'
// absolute differences and C that of the typical colours' channels; infinite when
// either signature is invalid.
double ImageDistance(const TImageCompareData& A, const TImageCompareData& B);

}  // namespace tavrolin
