// The crop window's arithmetic: first selection, ratio rules of drags, clipping, wheel,
// guides, label and the relative rectangle.

#include "viewer/CropSelection.h"

#include <gtest/gtest.h>

namespace tavrolin::test {
namespace {

TEST(CropSelection, FirstSelectionFollowsTheDefaultRatio)
{
    struct TCase {
        int W, H;
        double Ratio;
        TCropRect Selection;
        double Kept;
    };
    const TCase Cases[] = {
        {600, 400, 1.5, {30, 20, 540, 360}, 1.5},   // |400 - 400| < 8: 90 % of the picture
        {600, 400, 1.0, {100, 0, 400, 400}, 1.0},   // h = 600 > 400: full height
        {600, 400, 2.0, {0, 50, 600, 300}, 2.0},    // h = 300 <= 400: full width
        {600, 400, 0.0, {30, 20, 540, 360}, 1.5},   // the picture's own ratio
        {605, 400, 1.5, {30, 20, 544, 360}, 1.5},   // 0.9 x 605 = 544.5 -> 544 (ties to even), 30.25 -> 30
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(testing::Message() << Case.W << "x" << Case.H << " r " << Case.Ratio);
        const TCropSelection Crop(Case.W, Case.H, Case.Ratio);
        EXPECT_EQ(Crop.Selection(), Case.Selection);
        EXPECT_DOUBLE_EQ(Crop.Ratio(), Case.Kept);
    }
}

TEST(CropSelection, CornersKeepTheRatioAndEdgesChangeIt)
{
    TCropSelection Crop(600, 400, 1.5);
    // Bottom-right corner dragged to 300 wide: the height follows the ratio.
    Crop.Drag(TCropZone::czBottomRight, {30, 20, 300, 50});
    EXPECT_EQ(Crop.Selection(), (TCropRect{30, 20, 300, 200}));
    // Top-left corner: the bottom edge stays where it was.
    Crop.Drag(TCropZone::czTopLeft, {60, 50, 270, 170});
    EXPECT_EQ(Crop.Selection(), (TCropRect{60, 40, 270, 180}));
    EXPECT_EQ(Crop.RatioText(), "1.50");
    // The right edge resizes freely and takes the ratio along.
    Crop.Drag(TCropZone::czRight, {60, 40, 360, 180});
    EXPECT_DOUBLE_EQ(Crop.Ratio(), 2.0);
    EXPECT_EQ(Crop.RatioText(), "2.00");
    Crop.Drag(TCropZone::czBottomRight, {60, 40, 200, 180});
    EXPECT_EQ(Crop.Selection().H, 100);
}

TEST(CropSelection, TheSelectionStaysOnThePicture)
{
    TCropSelection Crop(600, 400, 1.5);
    Crop.Drag(TCropZone::czInside, {500, -30, 540, 360});
    EXPECT_EQ(Crop.Selection(), (TCropRect{60, 0, 540, 360}));
    Crop.Drag(TCropZone::czLeft, {-50, 0, 650, 360});
    EXPECT_EQ(Crop.Selection(), (TCropRect{0, 0, 600, 360}));
    Crop.Drag(TCropZone::czBottom, {0, 0, 600, 500});
    EXPECT_EQ(Crop.Selection(), (TCropRect{0, 0, 600, 400}));
    const TRelativeRect Whole = Crop.Relative();
    EXPECT_DOUBLE_EQ(Whole.Left, 0);
    EXPECT_DOUBLE_EQ(Whole.Top, 0);
    EXPECT_DOUBLE_EQ(Whole.Right, 1);
    EXPECT_DOUBLE_EQ(Whole.Bottom, 1);
}

TEST(CropSelection, WheelScalesAroundTheCentre)
{
    TCropSelection Crop(600, 400, 1.0);
    Crop.Drag(TCropZone::czBottomRight, {100, 100, 100, 100});
    Crop.Wheel(-120);
    EXPECT_EQ(Crop.Selection(), (TCropRect{103, 103, 94, 94}));
    for (int I = 0; I < 100; ++I)
        Crop.Wheel(-1000);
    EXPECT_EQ(Crop.Selection().W, 16);
    EXPECT_EQ(Crop.Selection().H, 16);
}

TEST(CropSelection, GuidesRelativeRectangleAndHitZones)
{
    TCropSelection Crop(1000, 500, 2.0);
    Crop.Drag(TCropZone::czInside, {100, 50, 500, 250});
    // round(0.618 x 500) = 309, round(0.618 x 250) = 155.
    EXPECT_EQ(Crop.Guides(), (std::array<int, 4>{409, 291, 145, 205}));
    const TRelativeRect Relative = Crop.Relative();
    EXPECT_DOUBLE_EQ(Relative.Left, 100.0 / 999);
    EXPECT_DOUBLE_EQ(Relative.Top, 50.0 / 499);
    EXPECT_DOUBLE_EQ(Relative.Right, 100.0 / 999 + 0.5);
    EXPECT_DOUBLE_EQ(Relative.Bottom, 50.0 / 499 + 0.5);

    struct TZoneCase {
        int X, Y;
        TCropZone Zone;
    };
    for (const TZoneCase& Case : {TZoneCase{2, 2, TCropZone::czTopLeft}, TZoneCase{2, 97, TCropZone::czBottomLeft},
                                  TZoneCase{97, 2, TCropZone::czTopRight}, TZoneCase{97, 97, TCropZone::czBottomRight},
                                  TZoneCase{7, 50, TCropZone::czLeft}, TZoneCase{93, 50, TCropZone::czRight},
                                  TZoneCase{50, 7, TCropZone::czTop}, TZoneCase{50, 93, TCropZone::czBottom},
                                  TZoneCase{50, 50, TCropZone::czInside}})
        EXPECT_EQ(CropHitTest(Case.X, Case.Y, 100, 100), Case.Zone) << Case.X << "," << Case.Y;
}

}  // namespace
}  // namespace tavrolin::test
