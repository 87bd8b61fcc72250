#include "imaging/IncreaseLocalContrastFilter.h"

#include "imaging/MultiCoreProcessing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace tavrolin {
namespace {

// The envelope filter cell by cell, one row and one column at a time.
void ReferenceEnvelope(std::vector<float>& Cells, int Width, int Height, float Radius, bool Upper)
{
    const float B = Radius / 4, K = 1 / (B + 1);
    const auto Step = [&](float& Running, float& Cell) {
        Running = K * (B * Running + Cell);
        if (Upper ? Cell < Running : Cell > Running)
            Cell = Running;
        else
            Running = Cell;
    };
    const auto Line = [&](std::size_t First, std::size_t Stride, int Length) {
        float Forward = Cells[First], Backward = Cells[First + Stride * static_cast<std::size_t>(Length - 1)];
        for (int j = 0; j < Length; ++j) {
            Step(Forward, Cells[First + Stride * static_cast<std::size_t>(j)]);
            Step(Backward, Cells[First + Stride * static_cast<std::size_t>(Length - 1 - j)]);
        }
    };
    for (int Round = 0; Round < 2; ++Round) {
        for (int y = 0; y < Height; ++y)
            Line(static_cast<std::size_t>(y * Width), 1, Width);
        for (int x = 0; x < Width; ++x)
            Line(static_cast<std::size_t>(x), static_cast<std::size_t>(Width), Height);
    }
}

TEST(IncreaseLocalContrastFilter, EnvelopesMatchTheCellByCellFilter)
{
    // Wider than one column block and not a multiple of the lockstep rows.
    const int Width = 600, Height = 21;
    std::mt19937 Random(2);
    TFloatMap32 Map(Width, Height);
    for (float& Cell : Map.Values)
        Cell = static_cast<float>(Random() % 256);
    for (const TEnvelopeKind Kind : {enLowerEnvelope, enUpperEnvelope}) {
        SCOPED_TRACE(Kind);
        TFloatMap32 Filtered = Map;
        std::vector<float> Expected = Map.Values;
        EnvelopeFilter(Filtered, 30.0f, Kind);
        ReferenceEnvelope(Expected, Width, Height, 30.0f, Kind == enUpperEnvelope);
        ASSERT_EQ(std::memcmp(Filtered.Values.data(), Expected.data(), Expected.size() * sizeof(float)), 0);
        for (std::size_t i = 0; i < Map.Values.size(); ++i)
            ASSERT_TRUE(Kind == enUpperEnvelope ? Filtered.Values[i] >= Map.Values[i]
                                                : Filtered.Values[i] <= Map.Values[i]);
    }

    // A bright spike raises its neighbours by b / (b + 1) per pixel of distance.
    TFloatMap32 Spike(9, 1);
    Spike.Values.assign(9, 0.0f);
    Spike.Values[4] = 100;
    EnvelopeFilter(Spike, 4.0f, enUpperEnvelope);  // b = 1: halves per pixel
    EXPECT_FLOAT_EQ(Spike.Values[4], 100);
    EXPECT_GT(Spike.Values[5], Spike.Values[6]);
    EXPECT_GT(Spike.Values[3], Spike.Values[2]);
}

TEST(IncreaseLocalContrastFilter, UniformImagesKeepTheirLevel)
{
    for (const TPixelFormat Format : {pfIndexed8, pfBGR24}) {
        TLinearBitmap Image(30, 20, Format);
        Image.FillBytes(100);
        if (Format == pfIndexed8)
            Image.SetPalette(GrayPalette());
        EnhanceLocalContrast(Image, 36);
        for (std::int64_t i = 0; i < Image.Size(); ++i)
            ASSERT_EQ(Image.Pixels()[i], 100) << Format;
    }
}

TEST(IncreaseLocalContrastFilter, SamplesStretchBetweenTheirEnvelopes)
{
    const int Width = 50, Height = 40;
    TLinearBitmap Image(Width, Height, pfBGR24);
    std::mt19937 Random(6);
    for (std::int64_t i = 0; i < Image.Size(); ++i)
        Image.Pixels()[i] = static_cast<std::uint8_t>(60 + Random() % 90);
    TLinearBitmap Original;
    Original.Assign(Image);

    TFloatMap32 Lower(Width, Height);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            const std::uint8_t* P = Original.PixelAddress(x, y);
            Lower.Row(y)[x] = static_cast<float>(0.299 * P[2] + 0.587 * P[1] + 0.114 * P[0]);
        }
    TFloatMap32 Upper = Lower;
    const int Size = static_cast<int>(std::lround(std::hypot(Width, Height)));
    EnvelopeFilter(Lower, Size / 2.0f, enLowerEnvelope);
    EnvelopeFilter(Upper, Size / 2.0f, enUpperEnvelope);

    TLinearBitmap One, Many;
    One.Assign(Original);
    Many.Assign(Original);
    SetProcessorCount(1);
    EnhanceLocalContrast(One, Size);
    SetProcessorCount(5);
    EnhanceLocalContrast(Many, Size);
    SetProcessorCount(0);
    EXPECT_EQ(std::memcmp(One.Pixels(), Many.Pixels(), static_cast<std::size_t>(One.Size())), 0);

    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            float Lo = Lower.Row(y)[x], Hi = Upper.Row(y)[x];
            if (Hi - Lo < 128) {
                Lo = Lo - Lo * (128 - (Hi - Lo)) / (255 - (Hi - Lo));
                Hi = Lo + 128;
            }
            for (int c = 0; c < 3; ++c) {
                const float Value = (Original.PixelAddress(x, y)[c] - Lo) / (Hi - Lo) * 255;
                const long Expected = std::clamp<long>(std::lrint(Value), 0, 255);
                ASSERT_EQ(One.PixelAddress(x, y)[c], Expected) << x << "," << y;
            }
        }
}

}  // namespace
}  // namespace tavrolin
