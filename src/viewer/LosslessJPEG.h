#pragma once
// Lossless rotation and cropping of JPEG files: the stored DCT coefficients are
// rearranged by the TurboJPEG transform API, every marker of the file is carried over,
// and the EXIF block is fixed in place (JPEGExifFixup). The viewer shows images upright
// by their EXIF orientation, so a rotation or crop here works on what the user sees:
// the orientation is folded into the transform and reset to 1. The result is written to
// a new file beside the target that replaces it only when complete, so a failure never
// damages the photo.

#include "platform/Exceptions.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tavrolin {

class EJPEGTransform : public Exception {
public:
    using Exception::Exception;
};

// Index of LosslessTransform.
enum TJPEGTransformIndex : int {
    jtFlipHorizontal = 0,
    jtFlipVertical = 1,
    jtTranspose = 2,
    jtTransverse = 3,
    jtRotate90 = 4,   // clockwise
    jtRotate180 = 5,
    jtRotate270 = 6,  // counter-clockwise
};

// A JPEG file's compressed data in memory.
class TJPEGImage {
public:
    void LoadFromFile(const std::string& FileName);
    void LoadFromBytes(std::vector<std::uint8_t> Bytes);
    // Through a new file that replaces FileName only when it is complete.
    void SaveToFile(const std::string& FileName) const;

    const std::vector<std::uint8_t>& Bytes() const { return FBytes; }
    std::vector<std::uint8_t>& Bytes() { return FBytes; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    // The size of one MCU (the block grid crops are aligned to).
    int BlockWidth() const { return FBlockWidth; }
    int BlockHeight() const { return FBlockHeight; }

    // Transform with partial edge blocks dropped (trim), markers kept.
    void LosslessTransform(int Index);
    // Keeps the region X, Y, Width x Height; a negative value means "to the edge" for
    // the size and 0 for the offset. Offsets are moved down to the block grid and the
    // size grows by the same amount, so the region asked for stays inside the result.
    void LosslessCrop(int X, int Y, int Width, int Height);

private:
    void ReadHeader();
    void Transform(int Operation, int Options, int X, int Y, int Width, int Height);

    std::vector<std::uint8_t> FBytes;
    int FWidth = 0;
    int FHeight = 0;
    int FBlockWidth = 8;
    int FBlockHeight = 8;
};

// The viewer's crop rectangle: fractions of the upright image's width and height.
struct TRelativeRect {
    double Left = 0, Top = 0, Right = 1, Bottom = 1;
};

// The pixel region of Rect on a W x H image: (round((W - 1) l), round((H - 1) t),
// round(W (r - l)), round(H (b - t))), rounding to nearest with ties to even.
void RelativeToPixels(const TRelativeRect& Rect, int W, int H, int& X, int& Y, int& Width, int& Height);

// Turns the picture as the user sees it by 90 degrees and writes Out (may be In).
void RotateJPEGFile(const std::string& In, const std::string& Out, bool RotateLeft);
// Keeps the pixel region of the upright picture and writes Out (may be In).
void CropJPEGFile(const std::string& In, const std::string& Out, int X, int Y, int Width, int Height);
void CropJPEGFile(const std::string& In, const std::string& Out, const TRelativeRect& Rect);

}  // namespace tavrolin
