#pragma once
// The arithmetic of the crop selection window: the first selection for a default ratio,
// the ratio rules of corner and edge drags, clipping to the picture, wheel scaling, the
// golden-section guides, the ratio label and the rectangle relative to the picture.
// Coordinates are pixels of the picture as shown, (0, 0) at its top-left corner.
// Rounding is to nearest with ties to even.

#include "viewer/LosslessJPEG.h"

#include <array>
#include <string>

namespace tavrolin {

// Where the mouse is on the selection.
enum class TCropZone { czInside, czLeft, czRight, czTop, czBottom, czTopLeft, czTopRight, czBottomLeft, czBottomRight };

struct TCropRect {
    int X = 0, Y = 0, W = 0, H = 0;
    bool operator==(const TCropRect&) const = default;
};

// The zone of a point of a selection of Width x Height: 8-pixel corners and edges.
TCropZone CropHitTest(int X, int Y, int Width, int Height);

class TCropSelection {
public:
    // The picture is ImageWidth x ImageHeight; DefaultRatio is width / height, 0 for
    // the picture's own ratio.
    TCropSelection(int ImageWidth, int ImageHeight, double DefaultRatio);

    const TCropRect& Selection() const { return FSelection; }
    double Ratio() const { return FRatio; }
    int ImageWidth() const { return FImageWidth; }
    int ImageHeight() const { return FImageHeight; }

    // The selection as a drag in Zone proposes it: corners keep the ratio (a top corner
    // keeps the bottom edge), edges resize freely and set the ratio, inside moves; the
    // result is clipped to the picture.
    void Drag(TCropZone Zone, const TCropRect& Proposed);
    // Wheel: width x (1 + Delta / 2000), at least 16, height by the ratio, centre kept.
    void Wheel(int Delta);

    // Fractions of the picture (left, top, right, bottom), right and bottom at most 1.
    TRelativeRect Relative() const;
    // Guide positions in picture pixels: the two vertical lines' x, the two horizontal
    // lines' y (golden section from either side).
    std::array<int, 4> Guides() const;
    // Width / height with two decimals; empty when the height is 0.
    std::string RatioText() const;

private:
    void Clip();

    int FImageWidth;
    int FImageHeight;
    double FRatio = 1;
    TCropRect FSelection;
};

}  // namespace tavrolin
