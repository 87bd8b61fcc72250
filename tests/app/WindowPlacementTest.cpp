#include "app/WindowPlacement.h"

#include <gtest/gtest.h>

using namespace tavrolin;

TEST(WindowPlacement, PacksSigned16BitHalves)
{
    struct TCase {
        int Low, High;
        std::int32_t Packed;
        QPoint Unpacked;
    };
    const TCase Cases[] = {
        {0, 0, 0, {0, 0}},
        {100, 200, 200 * 65536 + 100, {100, 200}},
        {-8, -8, static_cast<std::int32_t>(0xFFF8FFF8u), {-8, -8}},
        {-1, 0, 0x0000FFFF, {-1, 0}},
        {0, -1, static_cast<std::int32_t>(0xFFFF0000u), {0, -1}},
        {32767, -32768, static_cast<std::int32_t>(0x80007FFFu), {32767, -32768}},
        {40000, -40000, static_cast<std::int32_t>(0x80007FFFu), {32767, -32768}},  // clamped, not wrapped
    };
    for (const TCase& Case : Cases) {
        EXPECT_EQ(PackPlacement(Case.Low, Case.High), Case.Packed) << Case.Low << "," << Case.High;
        EXPECT_EQ(UnpackPlacement(Case.Packed), Case.Unpacked);
    }
}

TEST(WindowPlacement, DesktopRuleAtItsEdges)
{
    const QRect Desktop(-1280, 0, 3200, 1200);  // two monitors, one left of the primary
    struct TCase {
        QPoint TopLeft;
        bool Allowed;
    };
    const TCase Cases[] = {
        {{-1284, 0}, true},   // desktop left - 4
        {{-1285, 0}, false},  // desktop left - 5
        {{0, -4}, true},
        {{0, -5}, false},
        {{1920, 0}, true},    // desktop right
        {{1921, 0}, false},
        {{0, 1200}, true},    // desktop bottom
        {{0, 1201}, false},
    };
    for (const TCase& Case : Cases)
        EXPECT_EQ(PlacementOnDesktop(Case.TopLeft, Desktop), Case.Allowed) << Case.TopLeft.x() << "," << Case.TopLeft.y();
}

TEST(WindowPlacement, RestoreSteps)
{
    const QRect Desktop(0, 0, 1280, 1024);
    const QRect Designed(50, 60, 800, 600);
    struct TCase {
        const char* Name;
        std::optional<std::int32_t> TopLeft, WidthHeight;
        bool Applied;
        QRect Geometry;
    };
    const TCase Cases[] = {
        {"nothing stored", {}, {}, false, Designed},
        {"corner and size", PackPlacement(10, 20), PackPlacement(640, 480), true, {10, 20, 640, 480}},
        {"corner just inside", PackPlacement(-4, -4), {}, true, {-4, -4, 800, 600}},
        {"corner off the desktop", PackPlacement(-5, 20), PackPlacement(640, 480), false, {50, 60, 640, 480}},
        {"size only", {}, PackPlacement(300, 200), false, {50, 60, 300, 200}},
        {"empty size ignored", {}, PackPlacement(0, 0), false, Designed},
    };
    for (const TCase& Case : Cases) {
        const TRestoredPlacement Placement = RestorePlacement(Case.TopLeft, Case.WidthHeight, Desktop, Designed);
        EXPECT_EQ(Placement.Applied, Case.Applied) << Case.Name;
        EXPECT_EQ(Placement.Geometry, Case.Geometry) << Case.Name;
    }
}

TEST(WindowPlacement, WindowWhollyLeftOrAboveTheDesktopComesBack)
{
    const QRect Desktop(0, 100, 1280, 1024);
    const TRestoredPlacement Placement = RestorePlacement({}, {}, Desktop, QRect(-900, -800, 800, 600));
    EXPECT_EQ(Placement.Geometry.topLeft(), QPoint(0, 0));
    const TRestoredPlacement Partly = RestorePlacement({}, {}, Desktop, QRect(-700, 0, 800, 600));
    EXPECT_EQ(Partly.Geometry.topLeft(), QPoint(-700, 0));
}

TEST(WindowPlacement, DockedAlongTheBottomOfTheWorkArea)
{
    struct TCase {
        QRect WorkArea;
        QSize Screen;
        QRect Docked;
    };
    const TCase Cases[] = {
        {{0, 0, 1280, 984}, {1280, 1024}, {-2, 984 - 614 + 3, 1284, 614}},
        {{0, 30, 1920, 1050}, {1920, 1080}, {-2, 1080 - 648 + 3, 1924, 648}},
    };
    for (const TCase& Case : Cases)
        EXPECT_EQ(DockedGeometry(Case.WorkArea, Case.Screen), Case.Docked);
}
