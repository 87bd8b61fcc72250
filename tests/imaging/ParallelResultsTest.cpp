// Every operation that runs on parallel jobs gives the same bytes for any thread count,
// on images tall enough for many chunks per thread.
#include "imaging/AdaptiveFilters.h"
#include "imaging/BitmapFilters.h"
#include "imaging/BitmapResize.h"
#include "imaging/IncreaseLocalContrastFilter.h"
#include "imaging/LinarBitmap.h"
#include "imaging/MultiCoreProcessing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>

namespace tavrolin {
namespace {

// Smooth shapes with noise, so that filters and resamplers have edges and flat parts.
TLinearBitmap PhotoLike(int Width, int Height, TPixelFormat Format, unsigned Seed)
{
    TLinearBitmap Image(Width, Height, Format);
    std::mt19937 Random(Seed);
    const int Channels = Format == pfBGR24 ? 3 : 1;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            for (int c = 0; c < Channels; ++c)
                Image.ScanLine(y)[x * Channels + c] =
                    static_cast<std::uint8_t>(((x * (c + 1) + y * 2) / 7 + ((x / 40 + y / 30) % 2) * 90 + Random() % 24) % 256);
    if (Format == pfIndexed8)
        Image.SetPalette(GrayPalette());
    return Image;
}

TEST(ParallelResults, EveryParallelOperationIsTheSameForAnyThreadCount)
{
    const TLinearBitmap Colour = PhotoLike(517, 611, pfBGR24, 3);
    const TLinearBitmap Gray = PhotoLike(433, 577, pfIndexed8, 4);
    TColorMatrix Matrix{};
    Matrix[0] = {0.5, 0.3, 0.2, 3};
    Matrix[1] = {0.1, 0.8, 0.1, -2};
    Matrix[2] = {0.2, 0.2, 0.6, 0};
    Matrix[3] = {0, 0, 0, 1};
    const struct {
        const char* Name;
        std::function<void(TLinearBitmap&)> Operation;
        const TLinearBitmap* Input;
    } Cases[] = {
        {"lanczos down", [](TLinearBitmap& I) { ResizeLanczos(I, 131, 150); }, &Colour},
        {"lanczos down, gray", [](TLinearBitmap& I) { ResizeLanczos(I, 200, 97); }, &Gray},
        {"lanczos up", [](TLinearBitmap& I) { ResizeLanczos(I, 900, 1300); }, &Colour},
        {"bilinear", [](TLinearBitmap& I) { ResizeImage(I, 400, 500); }, &Colour},
        {"bilinear gamma", [](TLinearBitmap& I) { ResizeImage(I, 300, 700, 2.2f); }, &Colour},
        {"halving gamma", [](TLinearBitmap& I) { ResizeImage(I, 258, 305, 2.2f); }, &Colour},
        {"doubling gamma", [](TLinearBitmap& I) { ResizeImage(I, 866, 1154, 2.2f); }, &Gray},
        {"area gamma", [](TLinearBitmap& I) { ResizeImage(I, 50, 61, 2.2f); }, &Colour},
        {"auto colour", [](TLinearBitmap& I) { AutoColorCorrect(I); }, &Colour},
        {"smoothing", [](TLinearBitmap& I) { SmoothImage(I); }, &Colour},
        {"noise reduction", [](TLinearBitmap& I) { ReduceNoise(I, 5, 20); }, &Colour},
        {"noise reduction, gray", [](TLinearBitmap& I) { ReduceNoise(I, 3, 30); }, &Gray},
        {"local contrast", [](TLinearBitmap& I) { EnhanceLocalContrast(I, 120); }, &Colour},
        {"colour matrix", [&](TLinearBitmap& I) { ApplyColorMatrix(I, Matrix); }, &Colour},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TLinearBitmap Reference;
        for (const int Threads : {1, 2, 3, 5, 8, 16}) {
            SCOPED_TRACE(Threads);
            SetProcessorCount(Threads);
            TLinearBitmap Work;
            Work.Assign(*Case.Input);
            Case.Operation(Work);
            if (Threads == 1) {
                Reference.Assign(Work);
                continue;
            }
            ASSERT_EQ(Work.Width(), Reference.Width());
            ASSERT_EQ(Work.Height(), Reference.Height());
            EXPECT_EQ(std::memcmp(Work.Pixels(), Reference.Pixels(), static_cast<std::size_t>(Work.Size())), 0);
        }
    }
    SetProcessorCount(0);
}

}  // namespace
}  // namespace tavrolin
