#include "imaging/AdaptiveFilters.h"

#include "imaging/MultiCoreProcessing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

namespace tavrolin {
namespace {

TLinearBitmap RandomGray(int Width, int Height, unsigned Seed)
{
    TLinearBitmap Image(Width, Height, pfIndexed8);
    Image.SetPalette(GrayPalette());
    std::mt19937 Random(Seed);
    for (std::int64_t i = 0; i < Image.Size(); ++i)
        Image.Pixels()[i] = static_cast<std::uint8_t>(Random());
    return Image;
}

// One pixel of the filter written out term by term from its definition.
int ReferencePixel(const TLinearBitmap& Source, int X, int Y, int Strength, int r)
{
    const auto P = [&](int i, int j) { return int(Source.PixelAddress(X + j, Y + i)[0]); };
    int Gx = 0, Gy = 0;
    for (int i = -r; i <= r; ++i)
        for (int j = -r; j <= r; ++j) {
            Gx += j * P(i, j);
            Gy += i * P(i, j);
        }
    const double Divisor = r * (r + 1) * (2 * r + 1) / 2;
    const int U = static_cast<int>(std::nearbyint(std::abs(Gx) / Divisor));
    const int V = static_cast<int>(std::nearbyint(std::abs(Gy) / Divisor));
    long Sum = 0, Weights = 0;
    for (int i = -r; i <= r; ++i)
        for (int j = -r; j <= r; ++j) {
            const int W = Strength - V * std::abs(i) - U * std::abs(j);
            if (W > 0) {
                Sum += W * P(i, j);
                Weights += W;
            }
        }
    if (Weights == 0)
        return P(0, 0);
    return static_cast<int>(std::nearbyint(static_cast<double>(Sum) / Weights));
}

TEST(AdaptiveFilters, GrayPlaneFollowsTheWeightedWindow)
{
    struct TCase {
        int Size, Strength;
    } const Cases[] = {{3, 10}, {3, 20}, {3, 200}, {2, 20}, {5, 60}, {7, 300}};
    for (const TCase& Case : Cases) {
        SCOPED_TRACE("size " + std::to_string(Case.Size) + ", strength " + std::to_string(Case.Strength));
        const int r = (Case.Size | 1) / 2;
        const TLinearBitmap Source = RandomGray(37, 23, static_cast<unsigned>(Case.Strength));
        TLinearBitmap Image;
        Image.Assign(Source);
        ReduceNoise(Image, Case.Size, Case.Strength);
        for (int y = 0; y < 23; ++y)
            for (int x = 0; x < 37; ++x) {
                const bool Border = x < r || y < r || x >= 37 - r || y >= 23 - r;
                const int Expected =
                    Border ? Source.PixelAddress(x, y)[0] : ReferencePixel(Source, x, y, Case.Strength, r);
                ASSERT_EQ(Image.PixelAddress(x, y)[0], Expected) << x << "," << y;
            }
    }
}

TEST(AdaptiveFilters, FlatEdgeAndDegenerateCases)
{
    // Flat planes stay flat, also where the weighted sum of a white window passes 2^31.
    struct TFlatCase {
        int Level, Size, Strength;
    } const FlatCases[] = {{93, 3, 20}, {255, 3, 1000000}, {255, 3, 2000000000}, {255, 5, 100000000}};
    for (const TFlatCase& Case : FlatCases) {
        SCOPED_TRACE("level " + std::to_string(Case.Level) + ", strength " + std::to_string(Case.Strength));
        TLinearBitmap Flat(9, 9, pfIndexed8);
        Flat.SetPalette(GrayPalette());
        Flat.FillBytes(static_cast<std::uint8_t>(Case.Level));
        ReduceNoise(Flat, Case.Size, Case.Strength);
        for (std::int64_t i = 0; i < Flat.Size(); ++i)
            ASSERT_EQ(Flat.Pixels()[i], Case.Level);
    }

    // A hard vertical edge: the weights across it vanish, so it stays sharp.
    TLinearBitmap Edge(8, 5, pfIndexed8);
    Edge.SetPalette(GrayPalette());
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 8; ++x)
            Edge.PixelAddress(x, y)[0] = x < 4 ? 20 : 220;
    ReduceNoise(Edge, 3, 20);
    EXPECT_EQ(Edge.PixelAddress(3, 2)[0], 20);
    EXPECT_EQ(Edge.PixelAddress(4, 2)[0], 220);

    struct TCase {
        const char* Name;
        int Width, Height, Size, Strength;
    } const Unchanged[] = {
        {"no strength", 10, 10, 3, 0},
        {"narrower than the window", 2, 10, 3, 20},
        {"lower than the window", 10, 2, 3, 20},
        {"size 2 is made 3 and the plane is too narrow", 2, 2, 2, 20},
        {"size 1 is the pixel alone", 10, 10, 1, 20},
        {"negative size", 10, 10, -5, 20},
    };
    for (const TCase& Case : Unchanged) {
        SCOPED_TRACE(Case.Name);
        const TLinearBitmap Source = RandomGray(Case.Width, Case.Height, 3);
        TLinearBitmap Image;
        Image.Assign(Source);
        ReduceNoise(Image, Case.Size, Case.Strength);
        EXPECT_EQ(std::memcmp(Image.Pixels(), Source.Pixels(), static_cast<std::size_t>(Source.Size())), 0);
    }
}

TEST(AdaptiveFilters, ColourImagesAreFilteredOnLuminance)
{
    TLinearBitmap Colour(40, 30, pfBGR24);
    std::mt19937 Random(8);
    for (std::int64_t i = 0; i < Colour.Size(); ++i)
        Colour.Pixels()[i] = static_cast<std::uint8_t>(100 + Random() % 20);
    // Each channel moves by the change of the filtered luminance.
    TLinearBitmap Expected;
    Expected.Assign(Colour);
    {
        TColorPlanes Planes = SplitColorPlanes(Colour, YCbCrMatrix());
        TLinearBitmap Luminance;
        Luminance.Assign(Planes[0]);
        ReduceNoise(Luminance, 3, 10);
        for (int y = 0; y < Colour.Height(); ++y)
            for (int x = 0; x < Colour.Width(); ++x) {
                const int Change = Luminance.PixelAddress(x, y)[0] - Planes[0].PixelAddress(x, y)[0];
                for (int Channel = 0; Channel < 3; ++Channel) {
                    std::uint8_t& Value = Expected.PixelAddress(x, y)[Channel];
                    Value = static_cast<std::uint8_t>(std::clamp(Value + Change, 0, 255));
                }
            }
    }
    TLinearBitmap One, Many;
    One.Assign(Colour);
    Many.Assign(Colour);
    SetProcessorCount(1);
    ReduceNoise(One, 3, 10);
    SetProcessorCount(7);
    ReduceNoise(Many, 3, 10);
    SetProcessorCount(0);
    EXPECT_EQ(std::memcmp(One.Pixels(), Expected.Pixels(), static_cast<std::size_t>(Expected.Size())), 0);
    EXPECT_EQ(std::memcmp(Many.Pixels(), One.Pixels(), static_cast<std::size_t>(One.Size())), 0);
}

TEST(AdaptiveFilters, UniformColourImagesComeOutUnchanged)
{
    // Blue, green, red.
    const std::uint8_t Colours[][3] = {{100, 100, 100}, {30, 50, 200}, {0, 0, 255}, {255, 255, 255}, {1, 254, 7}};
    for (const auto& Colour : Colours) {
        SCOPED_TRACE(std::to_string(Colour[2]) + "," + std::to_string(Colour[1]) + "," + std::to_string(Colour[0]));
        TLinearBitmap Image(12, 9, pfBGR24);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 12; ++x)
                std::memcpy(Image.PixelAddress(x, y), Colour, 3);
        ReduceNoise(Image, 3, 20);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 12; ++x)
                ASSERT_EQ(std::memcmp(Image.PixelAddress(x, y), Colour, 3), 0) << x << "," << y;
    }
}

}  // namespace
}  // namespace tavrolin
