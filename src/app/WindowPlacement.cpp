#include "app/WindowPlacement.h"

#include <algorithm>

namespace tavrolin {

namespace {

std::int32_t ClampTo16(int Value)
{
    return std::clamp(Value, -32768, 32767);
}

}  // namespace

std::int32_t PackPlacement(int Low, int High)
{
    const auto Packed = (static_cast<std::uint32_t>(ClampTo16(High)) << 16) |
                        (static_cast<std::uint32_t>(ClampTo16(Low)) & 0xFFFFu);
    return static_cast<std::int32_t>(Packed);
}

QPoint UnpackPlacement(std::int32_t Packed)
{
    const auto Bits = static_cast<std::uint32_t>(Packed);
    return QPoint(static_cast<std::int16_t>(Bits & 0xFFFFu), static_cast<std::int16_t>(Bits >> 16));
}

bool PlacementOnDesktop(const QPoint& TopLeft, const QRect& Desktop)
{
    const int Right = Desktop.x() + Desktop.width();
    const int Bottom = Desktop.y() + Desktop.height();
    return TopLeft.x() >= Desktop.x() - 4 && TopLeft.x() <= Right &&
           TopLeft.y() >= Desktop.y() - 4 && TopLeft.y() <= Bottom;
}

TRestoredPlacement RestorePlacement(std::optional<std::int32_t> TopLeft, std::optional<std::int32_t> WidthHeight,
                                    const QRect& Desktop, const QRect& Current)
{
    TRestoredPlacement Result;
    Result.Geometry = Current;
    if (TopLeft) {
        const QPoint Corner = UnpackPlacement(*TopLeft);
        if (PlacementOnDesktop(Corner, Desktop)) {
            Result.Geometry.moveTopLeft(Corner);
            Result.Applied = true;
        }
    }
    if (WidthHeight) {
        const QPoint Size = UnpackPlacement(*WidthHeight);
        if (Size.x() > 0 && Size.y() > 0)
            Result.Geometry.setSize(QSize(Size.x(), Size.y()));
    }
    QRect& Geometry = Result.Geometry;
    if (Geometry.x() + Geometry.width() < Desktop.x())
        Geometry.moveLeft(0);
    if (Geometry.y() + Geometry.height() < Desktop.y())
        Geometry.moveTop(0);
    return Result;
}

QRect DockedGeometry(const QRect& WorkArea, const QSize& ScreenSize)
{
    const int Height = ScreenSize.height() * 3 / 5;
    const int Bottom = WorkArea.y() + WorkArea.height();
    return QRect(WorkArea.x() - 2, Bottom - Height + 3, WorkArea.width() + 4, Height);
}

}  // namespace tavrolin
