#include "viewer/CropSelection.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tavrolin {
namespace {

constexpr double GoldenSection = 0.6180339887498546838;

int Round(double Value)
{
    return int(std::nearbyint(Value));
}

}  // namespace

TCropZone CropHitTest(int X, int Y, int W, int H)
{
    if (X < 8 && Y < 8)
        return TCropZone::czTopLeft;
    if (X < 8 && Y > H - 8)
        return TCropZone::czBottomLeft;
    if (X > W - 8 && Y < 8)
        return TCropZone::czTopRight;
    if (X > W - 8 && Y > H - 8)
        return TCropZone::czBottomRight;
    if (X <= 7)
        return TCropZone::czLeft;
    if (X > W - 8)
        return TCropZone::czRight;
    if (Y <= 7)
        return TCropZone::czTop;
    if (Y > H - 8)
        return TCropZone::czBottom;
    return TCropZone::czInside;
}

TCropSelection::TCropSelection(int ImageWidth, int ImageHeight, double DefaultRatio)
    : FImageWidth(std::max(ImageWidth, 1)), FImageHeight(std::max(ImageHeight, 1))
{
    const double W = FImageWidth, H = FImageHeight;
    double SelectionWidth = 0.9 * W, SelectionHeight = 0.9 * H;
    if (DefaultRatio > 0) {
        FRatio = DefaultRatio;
        const double Height = W / DefaultRatio;
        if (std::fabs(Height - H) >= 8) {
            if (Height <= H) {
                SelectionWidth = W;
                SelectionHeight = Height;
            } else {
                SelectionWidth = DefaultRatio * H;
                SelectionHeight = H;
            }
        }
    } else {
        FRatio = W / H;
    }
    FSelection = {Round((W - SelectionWidth) / 2), Round((H - SelectionHeight) / 2), Round(SelectionWidth),
                  Round(SelectionHeight)};
}

void TCropSelection::Drag(TCropZone Zone, const TCropRect& Proposed)
{
    TCropRect Next = Proposed;
    switch (Zone) {
    case TCropZone::czTopLeft:
    case TCropZone::czTopRight: {
        const int Bottom = Next.Y + Next.H;
        Next.H = Round(Next.W / FRatio);
        Next.Y = Bottom - Next.H;
        break;
    }
    case TCropZone::czBottomLeft:
    case TCropZone::czBottomRight:
        Next.H = Round(Next.W / FRatio);
        break;
    case TCropZone::czInside:
        // Moved back inside when it leaves the picture; the size stays.
        Next.W = std::min(Next.W, FImageWidth);
        Next.H = std::min(Next.H, FImageHeight);
        Next.X = std::clamp(Next.X, 0, FImageWidth - Next.W);
        Next.Y = std::clamp(Next.Y, 0, FImageHeight - Next.H);
        break;
    default:
        break;
    }
    FSelection = Next;
    Clip();
    const bool Edge = Zone == TCropZone::czLeft || Zone == TCropZone::czRight || Zone == TCropZone::czTop ||
                      Zone == TCropZone::czBottom;
    if (Edge && FSelection.W > 0 && FSelection.H > 0)
        FRatio = double(FSelection.W) / FSelection.H;
}

void TCropSelection::Clip()
{
    TCropRect& S = FSelection;
    if (S.X < 0) {
        S.W += S.X;
        S.X = 0;
    }
    if (S.Y < 0) {
        S.H += S.Y;
        S.Y = 0;
    }
    S.W = std::max(0, std::min(S.W, FImageWidth - S.X));
    S.H = std::max(0, std::min(S.H, FImageHeight - S.Y));
}

void TCropSelection::Wheel(int Delta)
{
    const double CentreX = FSelection.X + FSelection.W / 2.0, CentreY = FSelection.Y + FSelection.H / 2.0;
    const double Width = std::max(FSelection.W * (1 + Delta / 2000.0), 16.0);
    const double Height = Width / FRatio;
    FSelection = {Round(CentreX - Width / 2), Round(CentreY - Height / 2), Round(Width), Round(Height)};
    Clip();
}

TRelativeRect TCropSelection::Relative() const
{
    TRelativeRect Result;
    Result.Left = FImageWidth > 1 ? std::max(0.0, double(FSelection.X) / (FImageWidth - 1)) : 0;
    Result.Top = FImageHeight > 1 ? std::max(0.0, double(FSelection.Y) / (FImageHeight - 1)) : 0;
    Result.Right = std::min(1.0, Result.Left + double(FSelection.W) / FImageWidth);
    Result.Bottom = std::min(1.0, Result.Top + double(FSelection.H) / FImageHeight);
    return Result;
}

std::array<int, 4> TCropSelection::Guides() const
{
    const int Across = Round(GoldenSection * FSelection.W), Down = Round(GoldenSection * FSelection.H);
    return {FSelection.X + Across, FSelection.X + FSelection.W - Across, FSelection.Y + FSelection.H - Down,
            FSelection.Y + Down};
}

std::string TCropSelection::RatioText() const
{
    if (FSelection.H == 0)
        return {};
    char Buffer[32];
    std::snprintf(Buffer, sizeof Buffer, "%.2f", double(FSelection.W) / FSelection.H);
    return Buffer;
}

}  // namespace tavrolin
