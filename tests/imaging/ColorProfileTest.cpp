// Colour management: a monitor profile changes the drawn colours, none changes nothing.

#include "imaging/ColorProfile.h"

#include <lcms2.h>

#include <gtest/gtest.h>

namespace tavrolin::test {
namespace {

std::vector<std::uint8_t> SavedProfile(cmsHPROFILE Profile)
{
    cmsUInt32Number Size = 0;
    cmsSaveProfileToMem(Profile, nullptr, &Size);
    std::vector<std::uint8_t> Bytes(Size);
    cmsSaveProfileToMem(Profile, Bytes.data(), &Size);
    cmsCloseProfile(Profile);
    return Bytes;
}

TEST(ColorProfile, TheMonitorProfileChangesTheDrawnColours)
{
    QImage Picture(4, 1, QImage::Format_RGB888);
    Picture.setPixelColor(0, 0, QColor(200, 40, 40));
    Picture.setPixelColor(1, 0, QColor(40, 200, 40));
    Picture.setPixelColor(2, 0, QColor(40, 40, 200));
    Picture.setPixelColor(3, 0, QColor(128, 128, 128));

    EXPECT_FALSE(TMonitorTransform({}).Valid());
    EXPECT_FALSE(TMonitorTransform({1, 2, 3, 4}).Valid());
    EXPECT_EQ(TMonitorTransform({}).Apply(Picture), Picture);

    // sRGB to sRGB keeps the colours (within rounding).
    const TMonitorTransform Same(SavedProfile(cmsCreate_sRGBProfile()));
    ASSERT_TRUE(Same.Valid());
    const QImage Kept = Same.Apply(Picture);
    for (int X = 0; X < 4; ++X)
        EXPECT_NEAR(Kept.pixelColor(X, 0).red(), Picture.pixelColor(X, 0).red(), 1);

    // A monitor with a gamma of 1 and wide primaries shows other numbers.
    cmsCIExyY White = {0.3127, 0.3290, 1.0};
    cmsCIExyYTRIPLE Primaries = {{0.7347, 0.2653, 1.0}, {0.1152, 0.8264, 1.0}, {0.1566, 0.0177, 1.0}};
    cmsToneCurve* Linear = cmsBuildGamma(nullptr, 1.0);
    cmsToneCurve* Curves[3] = {Linear, Linear, Linear};
    const TMonitorTransform Wide(SavedProfile(cmsCreateRGBProfile(&White, &Primaries, Curves)));
    cmsFreeToneCurve(Linear);
    ASSERT_TRUE(Wide.Valid());
    const QImage Changed = Wide.Apply(Picture);
    EXPECT_LT(Changed.pixelColor(3, 0).red(), 100);  // mid gray is darker in linear numbers
}

}  // namespace
}  // namespace tavrolin::test
