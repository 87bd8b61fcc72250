#include "imaging/BitmapResize.h"

#include "imaging/GammaTables.h"
#include "imaging/MultiCoreProcessing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>

namespace tavrolin {
namespace {

std::string ErrorOf(const std::function<void()>& Action)
{
    try {
        Action();
    } catch (const Exception& Error) {
        return Error.what();
    }
    return "";
}

TLinearBitmap RandomImage(int Width, int Height, TPixelFormat Format, unsigned Seed = 1)
{
    TLinearBitmap Image(Width, Height, Format);
    std::mt19937 Random(Seed);
    for (std::int64_t i = 0; i < Image.Size(); ++i)
        Image.Pixels()[i] = static_cast<std::uint8_t>(Random());
    if (Format == pfIndexed8)
        Image.SetPalette(GrayPalette());
    return Image;
}

int Sample(const TLinearBitmap& Image, int X, int Y, int Channel = 0)
{
    return Image.PixelAddress(X, Y)[Channel];
}

bool SamePixels(const TLinearBitmap& A, const TLinearBitmap& B)
{
    return A.Width() == B.Width() && A.Height() == B.Height() && A.PixelFormat() == B.PixelFormat() &&
           std::memcmp(A.Pixels(), B.Pixels(), static_cast<std::size_t>(A.Size())) == 0;
}

// Bilinear sample of channel c at destination (X, Y), written out from the definition.
int ReferenceBilinear(const TLinearBitmap& Source, int NewWidth, int NewHeight, int X, int Y, int c)
{
    const auto Axis = [](double Position, int Length, int& Index, int& Next, double& Fraction) {
        Index = static_cast<int>(Position);
        Fraction = Position - Index;
        if (Length == 1) {
            Index = Next = 0;
            Fraction = 0;
            return;
        }
        if (Index >= Length - 1) {
            Index = Length - 2;
            Fraction = 1;
        }
        Next = Index + 1;
    };
    const TAxisMapping MapX = BilinearAxisMapping(Source.Width(), NewWidth);
    const TAxisMapping MapY = BilinearAxisMapping(Source.Height(), NewHeight);
    double PositionX = MapX.Start;
    for (int i = 0; i < X; ++i)
        PositionX += MapX.Step;
    int X0, X1, Y0, Y1;
    double Fx, Fy;
    Axis(PositionX, Source.Width(), X0, X1, Fx);
    Axis(MapY.Start + Y * MapY.Step, Source.Height(), Y0, Y1, Fy);
    const double Value = (1 - Fx) * (1 - Fy) * Sample(Source, X0, Y0, c) + Fx * (1 - Fy) * Sample(Source, X1, Y0, c) +
                         (1 - Fx) * Fy * Sample(Source, X0, Y1, c) + Fx * Fy * Sample(Source, X1, Y1, c);
    return static_cast<int>(std::nearbyint(Value));
}

TEST(BitmapResize, ResizeImageChecksTheSize)
{
    TLinearBitmap Image = RandomImage(10, 10, pfBGR24);
    const std::uint8_t* Block = Image.Pixels();
    ResizeImage(Image, 10, 10);
    EXPECT_EQ(Image.Pixels(), Block);
    EXPECT_EQ(ErrorOf([&] { ResizeImage(Image, 0, 10); }), "Invalid image size");
    EXPECT_EQ(ErrorOf([&] { ResizeImage(Image, 5, -1); }), "Invalid image size");
    EXPECT_EQ(Image.Pixels(), Block);

    TLinearBitmap Target = RandomImage(3, 3, pfBGR24);
    ResizeImageInto(TLinearBitmap(), Target, 5, 5);
    EXPECT_FALSE(Target.Present());
    ResizeImageInto(Image, Target, 5, 0);
    EXPECT_FALSE(Target.Present());
}

TEST(BitmapResize, HalvingTakesRoundedMeansOfBlocks)
{
    const TLinearBitmap Source = RandomImage(1000, 800, pfBGR24);
    TLinearBitmap Half;
    ResizeImageInto(Source, Half, 500, 400, 1.0f);
    ASSERT_EQ(Half.Width(), 500);
    for (int y = 0; y < 400; y += 7)
        for (int x = 0; x < 500; x += 3)
            for (int c = 0; c < 3; ++c) {
                const int Sum = Sample(Source, 2 * x, 2 * y, c) + Sample(Source, 2 * x + 1, 2 * y, c) +
                                Sample(Source, 2 * x, 2 * y + 1, c) + Sample(Source, 2 * x + 1, 2 * y + 1, c);
                ASSERT_EQ(Sample(Half, x, y, c), (Sum + 2) >> 2) << x << "," << y;
            }

    // In linear light, two black and two white samples average to Back[round(2 x 255 x 64)].
    TLinearBitmap Block(2, 2, pfIndexed8);
    Block.SetPalette(GrayPalette());
    const std::uint8_t Levels[] = {0, 255, 255, 0};
    std::memcpy(Block.Pixels(), Levels, 4);
    TLinearBitmap Linear;
    HalveImage(Block, &Linear, 2.2f);
    const int Expected = static_cast<int>(std::nearbyint(255 * std::pow(32640 / 65280.0, 1 / double(2.2f))));
    EXPECT_EQ(Linear.Pixels()[0], Expected);
    EXPECT_EQ(Expected, 186);

    // Odd sizes drop the last row and column; a side of 1 stays 1.
    TLinearBitmap Odd = RandomImage(5, 3, pfIndexed8);
    HalveImage(Odd, nullptr);
    EXPECT_EQ(Odd.Width(), 2);
    EXPECT_EQ(Odd.Height(), 1);
    TLinearBitmap Column = RandomImage(1, 6, pfIndexed8);
    const TLinearBitmap Original = [&] { TLinearBitmap Copy; Copy.Assign(Column); return Copy; }();
    HalveImage(Column, nullptr);
    ASSERT_EQ(Column.Width(), 1);
    ASSERT_EQ(Column.Height(), 3);
    for (int y = 0; y < 3; ++y)
        EXPECT_EQ(Column.Pixels()[y], (2 * Original.Pixels()[2 * y] + 2 * Original.Pixels()[2 * y + 1] + 2) >> 2);
    TLinearBitmap Wide(4, 4, pfBGRX32);
    EXPECT_EQ(ErrorOf([&] { HalveImage(Wide, nullptr); }), "Unsupported pixel format");
}

TEST(BitmapResize, DoublingLayout)
{
    const TLinearBitmap Source = RandomImage(10, 10, pfBGR24);
    TLinearBitmap Double;
    ResizeImageInto(Source, Double, 20, 20, 1.0f);
    const int Row = Double.BytesPerLine();
    EXPECT_EQ(std::memcmp(Double.ScanLine(0), Double.ScanLine(1), static_cast<std::size_t>(Row)), 0);
    EXPECT_EQ(std::memcmp(Double.ScanLine(19), Double.ScanLine(18), static_cast<std::size_t>(Row)), 0);
    const auto M2 = [](int P, int Q) { return (P + Q + 1) >> 1; };
    for (int a = 0; a < 9; ++a)
        for (int x = 0; x < 10; ++x)
            for (int c = 0; c < 3; ++c) {
                ASSERT_EQ(Sample(Double, 2 * x + 1, 2 * a + 1, c), Sample(Source, x, a, c));
                ASSERT_EQ(Sample(Double, 2 * x + 1, 2 * a + 2, c), M2(Sample(Source, x, a, c), Sample(Source, x, a + 1, c)));
                if (x < 9) {
                    ASSERT_EQ(Sample(Double, 2 * x + 2, 2 * a + 1, c), M2(Sample(Source, x, a, c), Sample(Source, x + 1, a, c)));
                    const int Sum = Sample(Source, x, a, c) + Sample(Source, x + 1, a, c) + Sample(Source, x, a + 1, c) +
                                    Sample(Source, x + 1, a + 1, c);
                    ASSERT_EQ(Sample(Double, 2 * x + 2, 2 * a + 2, c), (Sum + 2) >> 2);
                }
            }
    EXPECT_EQ(Sample(Double, 0, 5, 1), Sample(Double, 1, 5, 1)) << "column 0 repeats sample 0";

    // One row: both output rows hold the row doubled along (no uninitialised row).
    TLinearBitmap Line(3, 1, pfIndexed8);
    Line.SetPalette(GrayPalette());
    const std::uint8_t Levels[] = {10, 21, 40};
    std::memcpy(Line.Pixels(), Levels, 3);
    DoubleImage(Line, nullptr, 1.0f);
    const std::uint8_t Expected[] = {10, 10, 16, 21, 31, 40};
    ASSERT_EQ(Line.Height(), 2);
    EXPECT_EQ(std::memcmp(Line.ScanLine(0), Expected, 6), 0);
    EXPECT_EQ(std::memcmp(Line.ScanLine(1), Expected, 6), 0);

    // In linear light the pair mean comes from the pair table.
    TLinearBitmap Pair(2, 2, pfIndexed8);
    Pair.SetPalette(GrayPalette());
    const std::uint8_t Corners[] = {0, 255, 0, 255};
    std::memcpy(Pair.Pixels(), Corners, 4);
    DoubleImage(Pair, nullptr, 2.2f);
    EXPECT_EQ(Pair.PixelAddress(2, 1)[0], GetGammaPairTable(2.2f)->Pair[255]);
}

TEST(BitmapResize, AreaAveragingCoversSpansOfSourcePixels)
{
    const TLinearBitmap Source = RandomImage(1000, 800, pfBGR24, 7);
    TLinearBitmap Small;
    ResizeImageInto(Source, Small, 100, 80, 1.0f);
    // Column 0 covers source column 0 alone, column 1 columns 1 to 10 (step 999 / 99).
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(Sample(Small, 0, 0, c), Sample(Source, 0, 0, c));
        int Sum = 0;
        for (int x = 1; x <= 10; ++x)
            Sum += Sample(Source, x, 0, c);
        EXPECT_EQ(Sample(Small, 1, 0, c), static_cast<int>(std::nearbyint(Sum * (1.0 / 10))));
    }

    // A 2 x 1 reduction of 1, 2 / 3, 4 ... gray: rounding ties go to even.
    TLinearBitmap Gray(8, 1, pfIndexed8);
    Gray.SetPalette(GrayPalette());
    const std::uint8_t Levels[] = {9, 1, 2, 1, 2, 3, 4, 4};
    std::memcpy(Gray.Pixels(), Levels, 8);
    TLinearBitmap Reduced;
    AreaAverage(Gray, Reduced, 3, 1);  // step 3.5: spans {0}, {1..4}, {5..7}
    EXPECT_EQ(Reduced.Pixels()[0], 9);
    EXPECT_EQ(Reduced.Pixels()[1], 2);  // 6 / 4 = 1.5 -> 2
    EXPECT_EQ(Reduced.Pixels()[2], 4);  // 11 / 3 = 3.67

    // One output sample averages the whole axis.
    TLinearBitmap Single;
    AreaAverage(Gray, Single, 1, 1);
    EXPECT_EQ(Single.Pixels()[0], 3);  // 26 / 8 = 3.25
    TLinearBitmap Colour(10, 3, pfBGR24);
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 3; ++y)
            Colour.SetPixel(x, y, MakeColor(std::uint8_t(10 * x), 0, std::uint8_t(100 * y)));
    for (const float Gamma : {1.0f, 2.2f}) {
        TLinearBitmap Mean;
        ResizeImageInto(Colour, Mean, 1, 1, Gamma);
        EXPECT_GT(Mean.Pixels()[2], 40) << "red is not the first column's 0";
        EXPECT_GT(Mean.Pixels()[0], 90) << "blue is not the first row's 0";
    }

    // Sums beyond 2^31: nine million white rows in one output row.
    TLinearBitmap Tall(1, 9000000, pfIndexed8);
    Tall.SetPalette(GrayPalette());
    Tall.FillBytes(255);
    TLinearBitmap Two;
    ResizeImageInto(Tall, Two, 1, 2, 1.0f);
    EXPECT_EQ(Two.Pixels()[1], 255);
    ResizeImageInto(Tall, Two, 1, 2, 2.2f);
    EXPECT_EQ(Two.Pixels()[1], 255);
}

TEST(BitmapResize, BilinearMapsCornersAndInterpolates)
{
    struct TCase {
        const char* Name;
        int Width, Height, NewWidth, NewHeight;
        TPixelFormat Format;
    } const Cases[] = {
        {"enlargement", 100, 100, 150, 150, pfBGR24},
        {"mixed directions", 100, 100, 200, 50, pfBGR24},
        {"mild reduction", 100, 80, 70, 60, pfIndexed8},
        {"32-bit on all four bytes", 9, 7, 13, 5, pfBGRX32},
        {"to one row", 20, 20, 30, 1, pfBGR24},
        {"from one row", 20, 1, 30, 4, pfBGR24},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const TLinearBitmap Source = RandomImage(Case.Width, Case.Height, Case.Format, 3);
        TLinearBitmap Result;
        ResizeImageInto(Source, Result, Case.NewWidth, Case.NewHeight, 1.0f);
        ASSERT_EQ(Result.Width(), Case.NewWidth);
        for (int y = 0; y < Case.NewHeight; ++y)
            for (int x = 0; x < Case.NewWidth; ++x)
                for (int c = 0; c < Source.PixelSize(); ++c)
                    ASSERT_EQ(Sample(Result, x, y, c), ReferenceBilinear(Source, Case.NewWidth, Case.NewHeight, x, y, c))
                        << x << "," << y << "," << c;
    }
    const TLinearBitmap Source = RandomImage(100, 100, pfBGR24, 3);
    TLinearBitmap Larger;
    ResizeImageInto(Source, Larger, 150, 150, 1.0f);
    EXPECT_EQ(std::memcmp(Larger.PixelAddress(0, 0), Source.PixelAddress(0, 0), 3), 0);
    EXPECT_EQ(std::memcmp(Larger.PixelAddress(149, 149), Source.PixelAddress(99, 99), 3), 0);

    TLinearBitmap Gray16(6, 6, pfGray16);
    for (int i = 0; i < 36; ++i)
        reinterpret_cast<std::uint16_t*>(Gray16.Pixels())[i] = static_cast<std::uint16_t>(1000 * i);
    TLinearBitmap Gray16Result;
    ResizeImageInto(Gray16, Gray16Result, 3, 3, 1.0f);  // exact half, but 16-bit goes bilinear
    EXPECT_EQ(reinterpret_cast<const std::uint16_t*>(Gray16Result.Pixels())[0], 3500);

    TLinearBitmap Wide = RandomImage(9, 7, pfBGRX32);
    EXPECT_EQ(ErrorOf([&] { ResizeImage(Wide, 13, 5, 2.2f); }), "Unsupported pixel format");
}

TEST(BitmapResize, PaletteImagesRepeatPixels)
{
    TLinearBitmap Image(2, 2, pfIndexed8);
    TPaletteBytes Palette{};
    Palette[3] = 255;  // entry 1 is blue: not a gray palette
    Image.SetPalette(Palette);
    const std::uint8_t Indexes[] = {0, 1, 2, 3};
    std::memcpy(Image.Pixels(), Indexes, 4);
    ResizeImage(Image, 4, 4, 2.2f);
    const std::uint8_t Expected[] = {0, 0, 1, 1, 0, 0, 1, 1, 2, 2, 3, 3, 2, 2, 3, 3};
    EXPECT_EQ(std::memcmp(Image.Pixels(), Expected, 16), 0);
    EXPECT_EQ(Image.Palette()[3], 255);
}

// A plain Lanczos-3 line filter from the definition: every tap read separately.
std::vector<std::uint8_t> ReferenceLanczosLine(const std::vector<std::uint8_t>& In, int OutLength)
{
    const int L = static_cast<int>(In.size());
    std::vector<std::uint8_t> Out(static_cast<std::size_t>(OutLength));
    const double D = double(L - 1) / std::max(OutLength - 1, 1);
    const float F = static_cast<float>(double(OutLength - 1) / std::max(L - 1, 1));
    for (int i = 0; i < OutLength; ++i) {
        const double G = D * i;
        const bool Reduce = OutLength < L;
        const double Reach = Reduce ? D * 3 : 3;
        std::vector<std::pair<int, float>> Taps;
        float Total = 0;
        for (int j = static_cast<int>(std::floor(G - Reach)); j <= static_cast<int>(std::ceil(G + Reach)); ++j) {
            const auto T = static_cast<float>(j - G);
            const float W = Reduce ? F * LanczosKernel(F * T) : LanczosKernel(T);
            Taps.push_back({std::clamp(j, 0, L - 1), W});
            Total += W;
        }
        std::int64_t Sum = 0;
        for (const auto& [Index, W] : Taps)
            Sum += In[static_cast<std::size_t>(Index)] * static_cast<std::int64_t>(std::nearbyint(W * (1.0f / Total) * 65536.0f));
        Out[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(std::clamp<std::int64_t>((Sum + 32768) >> 16, 0, 255));
    }
    return Out;
}

TEST(BitmapResize, LanczosMatchesThePlainFilter)
{
    EXPECT_EQ(LanczosKernel(0), 1.0f);
    EXPECT_EQ(LanczosKernel(3), 0.0f);
    EXPECT_EQ(LanczosKernel(-3.5f), 0.0f);
    EXPECT_NEAR(LanczosKernel(0.5f), 3 * std::sin(M_PI / 2) * std::sin(M_PI / 6) / (M_PI * M_PI / 4), 1e-6);

    for (const auto& [In, Out] : {std::pair{40, 13}, {13, 40}, {17, 17}, {7, 3}, {2, 9}, {600, 150}}) {
        SCOPED_TRACE(std::to_string(In) + " to " + std::to_string(Out));
        TLinearBitmap Line = RandomImage(In, 1, pfIndexed8, static_cast<unsigned>(In));
        const std::vector<std::uint8_t> Samples(Line.Pixels(), Line.Pixels() + In);
        TLinearBitmap Result;
        ResizeLanczos(Line, Out, 2, &Result);  // height 1 to 2: every row is the line
        const std::vector<std::uint8_t> Expected = ReferenceLanczosLine(Samples, Out);
        ASSERT_EQ(std::memcmp(Result.ScanLine(0), Expected.data(), Expected.size()), 0);
    }
}

TEST(BitmapResize, LanczosKeepsConstantsAndTakesTheMeanForOneSample)
{
    for (const auto& [Width, Height, NewWidth, NewHeight] :
         {std::tuple{64, 48, 16, 12}, {30, 20, 77, 51}, {500, 3, 1, 1}, {9, 9, 1, 9}, {1, 1, 5, 5}}) {
        TLinearBitmap Image(Width, Height, pfBGR24);
        Image.ClearColor(MakeColor(200, 17, 99));
        ResizeLanczos(Image, NewWidth, NewHeight);
        ASSERT_EQ(Image.Width(), NewWidth);
        for (std::int64_t i = 0; i < Image.Size(); i += 3)
            ASSERT_EQ(Image.Pixels()[i] | Image.Pixels()[i + 1] << 8 | Image.Pixels()[i + 2] << 16, 0xC8'11'63)
                << Width << "x" << Height << " to " << NewWidth << "x" << NewHeight;
    }
    TLinearBitmap Line(4, 1, pfIndexed8);
    const std::uint8_t Levels[] = {0, 100, 200, 100};
    std::memcpy(Line.Pixels(), Levels, 4);
    Line.SetPalette(GrayPalette());
    ResizeLanczos(Line, 1, 1);
    EXPECT_EQ(Line.Pixels()[0], 100);
    EXPECT_TRUE(Line.IsGrayscale()) << "the palette stays";

    TLinearBitmap Wide(2, 2, pfBGRX32);
    EXPECT_EQ(ErrorOf([&] { ResizeLanczos(Wide, 1, 1); }), "Unsupported bitmap format");
    TLinearBitmap Same = RandomImage(5, 5, pfBGR24);
    TLinearBitmap Copy;
    ResizeLanczos(Same, 5, 5, &Copy);
    EXPECT_TRUE(SamePixels(Same, Copy));
}

TEST(BitmapResize, ResultsDoNotDependOnTheThreadCount)
{
    const TLinearBitmap Source = RandomImage(301, 211, pfBGR24, 11);
    const TLinearBitmap Gray = RandomImage(301, 211, pfIndexed8, 12);
    struct TCase {
        const char* Name;
        std::function<void(TLinearBitmap&)> Operation;
        const TLinearBitmap* Input;
    } const Cases[] = {
        {"lanczos down", [](TLinearBitmap& I) { ResizeLanczos(I, 97, 60); }, &Source},
        {"lanczos up", [](TLinearBitmap& I) { ResizeLanczos(I, 400, 390); }, &Gray},
        {"bilinear", [](TLinearBitmap& I) { ResizeImage(I, 250, 300); }, &Source},
        {"bilinear gamma", [](TLinearBitmap& I) { ResizeImage(I, 250, 200, 2.2f); }, &Source},
        {"halving gamma", [](TLinearBitmap& I) { ResizeImage(I, 150, 105, 2.2f); }, &Source},
        {"doubling", [](TLinearBitmap& I) { ResizeImage(I, 602, 422, 2.2f); }, &Gray},
        {"area gamma", [](TLinearBitmap& I) { ResizeImage(I, 30, 20, 2.2f); }, &Source},
        {"area", [](TLinearBitmap& I) { ResizeImage(I, 31, 21); }, &Gray},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TLinearBitmap One, Many;
        One.Assign(*Case.Input);
        Many.Assign(*Case.Input);
        SetProcessorCount(1);
        Case.Operation(One);
        SetProcessorCount(8);
        Case.Operation(Many);
        SetProcessorCount(0);
        EXPECT_TRUE(SamePixels(One, Many));
    }
}

}  // namespace
}  // namespace tavrolin
