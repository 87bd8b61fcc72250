#pragma once
// Window placement as the settings keep it: "TopLeft" and "WidthHeight" each pack two
// signed 16-bit numbers into one integer, low half x or width, high half y or height.

#include <QRect>

#include <cstdint>
#include <optional>

namespace tavrolin {

// High × 65536 + (Low and 65535); values beyond 16 bits are clamped, not wrapped.
std::int32_t PackPlacement(int Low, int High);
// The signed low and high halves.
QPoint UnpackPlacement(std::int32_t Packed);

// Whether a saved top-left corner may be used: left within [desktop left − 4, desktop
// right] and top within [desktop top − 4, desktop bottom]; Desktop spans all monitors.
bool PlacementOnDesktop(const QPoint& TopLeft, const QRect& Desktop);

struct TRestoredPlacement {
    bool Applied = false;  // the saved corner was used
    QRect Geometry;        // position and size to give the window
};

// Steps of the restore after "IsMaximized": the saved corner when it lies on the
// desktop, the saved size when there is one, then a window lying wholly left of or
// above the desktop is moved to 0 on that axis.
TRestoredPlacement RestorePlacement(std::optional<std::int32_t> TopLeft, std::optional<std::int32_t> WidthHeight,
                                    const QRect& Desktop, const QRect& Current);

// Geometry of a window docked along the bottom of the work area, 3/5 of the screen high.
QRect DockedGeometry(const QRect& WorkArea, const QSize& ScreenSize);

}  // namespace tavrolin
