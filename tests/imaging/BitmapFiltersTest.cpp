#include "imaging/BitmapFilters.h"

#include "imaging/MultiCoreProcessing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace tavrolin {
namespace {

TLinearBitmap RandomImage(int Width, int Height, TPixelFormat Format, unsigned Seed, int Low = 0, int High = 255)
{
    TLinearBitmap Image(Width, Height, Format);
    std::mt19937 Random(Seed);
    std::uniform_int_distribution<int> Level(Low, High);
    for (std::int64_t i = 0; i < Image.Size(); ++i)
        Image.Pixels()[i] = static_cast<std::uint8_t>(Level(Random));
    if (Format == pfIndexed8)
        Image.SetPalette(GrayPalette());
    return Image;
}

TLinearBitmap Copy(const TLinearBitmap& Image)
{
    TLinearBitmap Result;
    Result.Assign(Image);
    return Result;
}

bool SamePixels(const TLinearBitmap& A, const TLinearBitmap& B)
{
    return A.Size() == B.Size() && std::memcmp(A.Pixels(), B.Pixels(), static_cast<std::size_t>(A.Size())) == 0;
}

TEST(BitmapFilters, ToneCurves)
{
    const TLUT Identity = MakeGammaLUT(1.0f);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(Identity[i], i);
    const TLUT Bright = MakeGammaLUT(2.2f);
    EXPECT_EQ(Bright[0], 0);
    EXPECT_EQ(Bright[255], 255);
    EXPECT_EQ(Bright[128], std::lround(255 * std::pow(128 / 255.0, 1 / double(2.2f))));
    EXPECT_GT(Bright[64], 64) << "g > 1 brightens";

    struct TCase {
        int Low, High;
        std::vector<std::pair<int, int>> Entries;  // level, value
    } const Cases[] = {
        {10, 10, {{0, 0}, {9, 0}, {10, 255}, {200, 255}}},
        {20, 220, {{19, 0}, {20, 0}, {120, 128}, {121, 129}, {220, 255}, {221, 255}}},  // 127.5 -> 128
        {0, 255, {{0, 0}, {77, 77}, {255, 255}}},
        {0, 2, {{1, 128}, {2, 255}, {3, 255}}},  // 127.5 -> 128
        {0, 6, {{1, 42}, {3, 128}}},  // 42.5 -> 42, 127.5 -> 128
    };
    for (const TCase& Case : Cases) {
        const TLUT Stretch = MakeStretchLUT(Case.Low, Case.High);
        for (const auto& [Level, Value] : Case.Entries)
            EXPECT_EQ(Stretch[Level], Value) << Case.Low << ".." << Case.High << " at " << Level;
    }

    TLUT First = MakeStretchLUT(0, 127);
    ComposeLUT(First, MakeStretchLUT(128, 255));
    EXPECT_EQ(First[127], 255);
    EXPECT_EQ(First[63], 0);
}

TEST(BitmapFilters, ApplyLUTChannelsPalettesAndThreshold)
{
    TLUT Invert;
    for (int i = 0; i < 256; ++i)
        Invert[i] = static_cast<std::uint8_t>(255 - i);
    TLinearBitmap Image(2, 1, pfBGR24);
    const std::uint8_t Pixels[] = {1, 2, 3, 4, 5, 6};
    std::memcpy(Image.Pixels(), Pixels, 6);
    ApplyLUT(Invert, Image, 1);
    const std::uint8_t Green[] = {1, 253, 3, 4, 250, 6};
    EXPECT_EQ(std::memcmp(Image.Pixels(), Green, 6), 0);
    ApplyLUT(Invert, Image);
    const std::uint8_t All[] = {254, 2, 252, 251, 5, 249};
    EXPECT_EQ(std::memcmp(Image.Pixels(), All, 6), 0);

    TPaletteBytes Palette = GrayPalette();
    ApplyLUTToPalette(Invert, Palette.data(), 2);
    EXPECT_EQ(Palette[3 * 10 + 2], 245);
    EXPECT_EQ(Palette[3 * 10 + 1], 10);

    // Above 2 MiB the rows go to several threads; the result is the same.
    const TLinearBitmap Large = RandomImage(1000, 800, pfBGR24, 5);
    TLinearBitmap Parallel = Copy(Large);
    ApplyLUT(Invert, Parallel);
    for (std::int64_t i = 0; i < Large.Size(); i += 997)
        ASSERT_EQ(Parallel.Pixels()[i], 255 - Large.Pixels()[i]);

    TLinearBitmap Levels(3, 1, pfIndexed8);
    const std::uint8_t Values[] = {128, 129, 0};
    std::memcpy(Levels.Pixels(), Values, 3);
    TLinearBitmap Mask;
    ThresholdImage(Levels, 128, &Mask);
    const std::uint8_t Expected[] = {0, 255, 0};
    EXPECT_EQ(std::memcmp(Mask.Pixels(), Expected, 3), 0);
    EXPECT_EQ(Levels.Pixels()[1], 129) << "the source keeps its pixels";
}

TEST(BitmapFilters, BlackAndWhitePoints)
{
    struct TCase {
        const char* Name;
        std::vector<std::pair<int, std::uint64_t>> Counts;
        int Low, High;
    } const Cases[] = {
        {"full range", {{0, 11}, {128, 99978}, {255, 11}}, 0, 255},  // t = 10
        {"dark end empty", {{20, 5}, {21, 6}, {100, 99978}, {255, 11}}, 21, 255},
        {"ends at the threshold", {{0, 10}, {128, 99980}, {255, 10}}, 128, 255},
        {"bright end empty", {{0, 11}, {100, 99980}, {240, 9}}, 0, 100},
        {"one level", {{50, 1000}}, 50, 255},
        {"empty", {}, 0, 255},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        THistogram Histogram;
        for (const auto& [Level, Count] : Case.Counts) {
            Histogram.Counts[static_cast<std::size_t>(Level)] = Count;
            Histogram.Total += Count;
        }
        const TBlackWhitePoints Points = FindBlackWhitePoints(Histogram);
        EXPECT_EQ(Points.Low, Case.Low);
        EXPECT_EQ(Points.High, Case.High);
    }
}

TEST(BitmapFilters, GammaFitOfAFlatHistogramIsNearOne)
{
    THistogram Flat;
    Flat.Counts.fill(100);
    Flat.Total = 25600;
    EXPECT_NEAR(FitGamma(Flat), 1.0f, 0.02);  // the darkest level maps to 1, so a little below
    // Mostly dark samples ask for brightening.
    THistogram Dark;
    for (int i = 0; i < 256; ++i)
        Dark.Counts[static_cast<std::size_t>(i)] = static_cast<std::uint64_t>(256 - i) * (256 - i);
    for (const std::uint64_t Count : Dark.Counts)
        Dark.Total += Count;
    EXPECT_GT(FitGamma(Dark), 1.2f);
}

TEST(BitmapFilters, AutoColorCorrect)
{
    // Gray: stretch from the black and white points, then the fitted gamma, in one table.
    TLinearBitmap Gray = RandomImage(200, 100, pfIndexed8, 9, 40, 180);
    const TLinearBitmap Before = Copy(Gray);
    const THistogram Histogram = MakeHistogram(Gray);
    EXPECT_EQ(Histogram.Total, 20000u);
    const TBlackWhitePoints Points = FindBlackWhitePoints(Histogram);
    EXPECT_GE(Points.Low, 40);
    TLUT Expected = MakeStretchLUT(Points.Low, Points.High);
    ComposeLUT(Expected, MakeGammaLUT(FitGamma(RemapHistogram(Histogram, Expected))));
    AutoColorCorrect(Gray);
    for (std::int64_t i = 0; i < Gray.Size(); ++i)
        ASSERT_EQ(Gray.Pixels()[i], Expected[Before.Pixels()[i]]);
    for (std::int64_t i = 0; i < Gray.Size(); ++i) {
        if (Before.Pixels()[i] <= Points.Low) {
            ASSERT_EQ(Gray.Pixels()[i], 0) << "levels at or below the black point become black";
        }
    }

    // Colour: stretch, then the curve T and the saturation factor per pixel.
    TLinearBitmap Colour = RandomImage(120, 90, pfBGR24, 10, 0, 255);
    std::memset(Colour.Pixels(), 0, 30);  // more than 0.01% at both ends: no stretch
    std::memset(Colour.Pixels() + 30, 255, 30);
    const TLinearBitmap Original = Copy(Colour);
    const double G = FitGamma(MakeHistogram(Colour));
    const double M = G >= 1 ? std::pow(G, 0.5 / G) : 1.0;
    AutoColorCorrect(Colour);
    for (int i = 0; i < Colour.Width() * Colour.Height(); i += 37) {
        const std::uint8_t* In = Original.Pixels() + 3 * i;
        double T[3];
        for (int c = 0; c < 3; ++c)
            T[c] = 255 * std::pow(In[c] / 255.0, 1 / G);
        const double L = (2 * T[2] + 3 * T[1] + T[0]) / 6;
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(Colour.Pixels()[3 * i + c], std::clamp<long>(std::lround(L + M * (T[c] - L)), 0, 255)) << i;
    }
}

TEST(BitmapFilters, SmoothImage)
{
    TLinearBitmap Flat(6, 5, pfBGR24);
    Flat.ClearColor(MakeColor(9, 99, 199));
    const TLinearBitmap FlatBefore = Copy(Flat);
    SmoothImage(Flat);
    EXPECT_TRUE(SamePixels(Flat, FlatBefore));

    // A bright dot: the centre keeps 2/6 of it, its four neighbours 1/6 each.
    struct TCase {
        int Dot;
        int Centre, Neighbour;
    } const Cases[] = {{60, 20, 10}, {3, 1, 0}, {9, 3, 2}, {15, 5, 2}};  // 0.5 -> 0, 1.5 -> 2, 2.5 -> 2
    for (const TCase& Case : Cases) {
        TLinearBitmap Dot(5, 5, pfIndexed8);
        Dot.FillBytes(0);
        Dot.PixelAddress(2, 2)[0] = static_cast<std::uint8_t>(Case.Dot);
        SmoothImage(Dot);
        EXPECT_EQ(Dot.PixelAddress(2, 2)[0], Case.Centre);
        EXPECT_EQ(Dot.PixelAddress(1, 2)[0], Case.Neighbour);
        EXPECT_EQ(Dot.PixelAddress(2, 3)[0], Case.Neighbour);
        EXPECT_EQ(Dot.PixelAddress(1, 1)[0], 0);
    }

    // The edges keep their values; the parallel path (over 1,000,000 bytes) gives the same.
    const TLinearBitmap Large = RandomImage(700, 600, pfBGR24, 4);
    TLinearBitmap One = Copy(Large), Many = Copy(Large);
    SetProcessorCount(1);
    SmoothImage(One);
    SetProcessorCount(6);
    SmoothImage(Many);
    SetProcessorCount(0);
    EXPECT_TRUE(SamePixels(One, Many));
    EXPECT_EQ(std::memcmp(One.ScanLine(0), Large.ScanLine(0), static_cast<std::size_t>(Large.BytesPerLine())), 0);
    EXPECT_EQ(std::memcmp(One.ScanLine(599), Large.ScanLine(599), static_cast<std::size_t>(Large.BytesPerLine())), 0);
    EXPECT_EQ(std::memcmp(One.PixelAddress(699, 300), Large.PixelAddress(699, 300), 3), 0);
    EXPECT_EQ(std::memcmp(One.PixelAddress(0, 300), Large.PixelAddress(0, 300), 3), 0);
}

}  // namespace
}  // namespace tavrolin
