#include "imaging/LinarBitmap.h"

#include "imaging/GammaTables.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <climits>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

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

// Pixel (x, y) of a pfBGR24 image as 0x00BBGGRR.
TColor ColorAt(const TLinearBitmap& Image, int X, int Y)
{
    const std::uint8_t* Pixel = Image.PixelAddress(X, Y);
    return MakeColor(Pixel[2], Pixel[1], Pixel[0]);
}

// A Width x Height pfBGR24 image whose pixel (x, y) is (red x, green y, blue x + y).
TLinearBitmap Gradient(int Width, int Height)
{
    TLinearBitmap Image(Width, Height, pfBGR24);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            Image.SetPixel(x, y, MakeColor(std::uint8_t(x), std::uint8_t(y), std::uint8_t(x + y)));
    return Image;
}

TEST(LinarBitmap, NewChecksFormatThenSizeThenMemory)
{
    struct TCase {
        int Width, Height;
        TPixelFormat Format;
        const char* Error;
    } const Cases[] = {
        {10, 10, pfBGR24, ""},
        {1, 1, pfIndexed8, ""},
        {0, 5, pfBGR24, "Invalid bitmap size"},
        {5, -1, pfGray16, "Invalid bitmap size"},
        {0, 0, pfNone, "Unsupported pixel format"},
        {10, 10, static_cast<TPixelFormat>(9), "Unsupported pixel format"},
        {100000, 100000, pfBGRX32, "Out of memory"},
        {INT_MAX, 1, pfIndexed8, "Out of memory"},  // one byte above the limit
        {46341, 46341, pfIndexed8, "Out of memory"},  // the product passes 2^31
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(std::to_string(Case.Width) + "x" + std::to_string(Case.Height));
        TLinearBitmap Image;
        EXPECT_EQ(ErrorOf([&] { Image.New(Case.Width, Case.Height, Case.Format); }), Case.Error);
        EXPECT_EQ(Image.Present(), *Case.Error == '\0');
        if (Image.Present()) {
            EXPECT_EQ(Image.BytesPerLine(), Case.Width * PixelSizeOf(Case.Format));
            EXPECT_EQ(Image.Size(), std::int64_t(Case.Height) * Image.BytesPerLine());
            EXPECT_EQ(Image.Palette() != nullptr, Case.Format == pfIndexed8);
        }
    }
}

TEST(LinarBitmap, NewKeepsPixelsOfTheSameShapeAndPaletteOfIndexedImages)
{
    TLinearBitmap Image(4, 3, pfIndexed8);
    Image.FillBytes(77);
    Image.Palette()[5] = 123;
    Image.New(4, 3, pfIndexed8);
    EXPECT_EQ(Image.Pixels()[11], 77);
    Image.New(8, 3, pfIndexed8);
    EXPECT_EQ(Image.Palette()[5], 123) << "palette stays when only the size changes";
    Image.New(8, 3, pfBGR24);
    EXPECT_EQ(Image.Palette(), nullptr);
    EXPECT_EQ(Image.PixelSize(), 3);

    Image.Dispose();
    EXPECT_FALSE(Image.Present());
    EXPECT_EQ(Image.Width(), 0);
    EXPECT_EQ(Image.PixelFormat(), pfNone);
}

TEST(LinarBitmap, AssignCopiesAndTakeOverMoves)
{
    TLinearBitmap Source = Gradient(5, 4);
    TLinearBitmap Copy;
    Copy.Assign(Source);
    EXPECT_EQ(std::memcmp(Copy.Pixels(), Source.Pixels(), static_cast<std::size_t>(Source.Size())), 0);
    EXPECT_NE(Copy.Pixels(), Source.Pixels());

    const std::uint8_t* Block = Source.Pixels();
    TLinearBitmap Taker;
    Taker.TakeOver(Source);
    EXPECT_EQ(Taker.Pixels(), Block);
    EXPECT_FALSE(Source.Present());
    EXPECT_EQ(Source.Width(), 0);

    Copy.Assign(Source);  // an empty source empties the copy
    EXPECT_FALSE(Copy.Present());
}

TEST(LinarBitmap, ConvertPixelFormat)
{
    // Gray16 (high byte 200) through BGR24 to BGRX32 keeps the gray level.
    TLinearBitmap Gray(2, 1, pfGray16);
    Gray.Pixels()[0] = 0x11;
    Gray.Pixels()[1] = 200;
    Gray.Pixels()[2] = 0x22;
    Gray.Pixels()[3] = 7;
    Gray.ConvertPixelFormat(pfBGRX32);
    const std::uint8_t Expected32[] = {200, 200, 200, 0, 7, 7, 7, 0};
    ASSERT_EQ(Gray.PixelFormat(), pfBGRX32);
    EXPECT_EQ(std::memcmp(Gray.Pixels(), Expected32, 8), 0);

    // Pure red becomes index 0xE0 whose entry is red again; other channels lose bits.
    TLinearBitmap Colour(3, 1, pfBGR24);
    Colour.SetPixel(0, 0, MakeColor(255, 0, 0));
    Colour.SetPixel(1, 0, MakeColor(0, 255, 0));
    Colour.SetPixel(2, 0, MakeColor(100, 150, 200));
    Colour.ConvertPixelFormat(pfIndexed8);
    EXPECT_EQ(Colour.Pixels()[0], 0xE0);
    EXPECT_EQ(Colour.Pixels()[1], 0x1C);
    EXPECT_EQ(Colour.Pixels()[2], (100 & 0xE0) | ((150 >> 5) << 2) | (200 >> 6));
    const std::uint8_t* Red = Colour.Palette() + 3 * 0xE0;
    EXPECT_EQ(MakeColor(Red[2], Red[1], Red[0]), MakeColor(255, 0, 0));
    const std::uint8_t* Mixed = Colour.Palette() + 3 * 0x6F;  // red 3, green 3, blue 3
    EXPECT_EQ(MakeColor(Mixed[2], Mixed[1], Mixed[0]), MakeColor(109, 109, 255));  // 3 x 255 / 7 = 109.29

    // Back to 24 bits through the palette.
    Colour.ConvertPixelFormat(pfBGR24);
    EXPECT_EQ(ColorAt(Colour, 0, 0), MakeColor(255, 0, 0));
    EXPECT_EQ(Colour.Palette(), nullptr);

    TLinearBitmap Gray16(1, 1, pfGray16);
    Gray16.Pixels()[1] = 9;
    Gray16.ConvertPixelFormat(pfIndexed8);
    EXPECT_EQ(Gray16.Pixels()[0], 9);
    EXPECT_TRUE(Gray16.IsGrayscale());

    TLinearBitmap Any = Gradient(2, 2);
    EXPECT_EQ(ErrorOf([&] { Any.ConvertPixelFormat(pfGray16); }), "Unsupported pixel format");
    EXPECT_EQ(Any.PixelFormat(), pfBGR24);
    TLinearBitmap Empty;
    EXPECT_NO_THROW(Empty.ConvertPixelFormat(pfGray16));
}

TEST(LinarBitmap, SetPixelClearColorAndIsGrayscale)
{
    TLinearBitmap Image(3, 2, pfBGR24);
    Image.FillBytes(0);
    for (const auto& [X, Y] : {std::pair{-1, 0}, {3, 0}, {0, -1}, {0, 2}})
        Image.SetPixel(X, Y, 0xFFFFFF);
    for (std::int64_t i = 0; i < Image.Size(); ++i)
        ASSERT_EQ(Image.Pixels()[i], 0);

    struct TCase {
        TPixelFormat Format;
        TColor Color;
        std::vector<std::uint8_t> FirstPixel;
    } const Cases[] = {
        {pfBGRX32, 0xFFFFFF, {255, 255, 255, 255}},
        {pfBGRX32, MakeColor(255, 0, 0), {85, 85, 85, 85}},
        {pfBGR24, MakeColor(255, 0, 0), {0, 0, 255}},
        {pfBGR24, MakeColor(1, 2, 3), {3, 2, 1}},
        {pfIndexed8, MakeColor(0, 255, 0), {128}},
        {pfGray16, 0, {0, 0}},
    };
    for (const TCase& Case : Cases) {
        TLinearBitmap Canvas(5, 3, Case.Format);
        Canvas.FillBytes(1);
        Canvas.ClearColor(Case.Color);
        const std::size_t Bytes = Case.FirstPixel.size();
        for (std::int64_t Offset = 0; Offset < Canvas.Size(); Offset += static_cast<std::int64_t>(Bytes))
            ASSERT_EQ(std::memcmp(Canvas.Pixels() + Offset, Case.FirstPixel.data(), Bytes), 0) << Offset;
    }

    TLinearBitmap Indexed(2, 1, pfIndexed8);
    Indexed.SetPalette(GrayPalette());
    EXPECT_TRUE(Indexed.IsGrayscale());
    Indexed.SetPixel(0, 0, MakeColor(90, 90, 90));
    EXPECT_EQ(Indexed.Pixels()[0], 90) << "the entry of the red level first";
    Indexed.SetPixel(1, 0, MakeColor(90, 100, 92));
    EXPECT_EQ(Indexed.Pixels()[1], 94) << "nearest gray to (90, 100, 92)";
    Indexed.Palette()[0] = 1;
    EXPECT_FALSE(Indexed.IsGrayscale());

    TLinearBitmap Gray(1, 1, pfGray16);
    EXPECT_TRUE(Gray.IsGrayscale());
    EXPECT_EQ(ErrorOf([&] { Gray.SetPixel(0, 0, 0); }), "Unsupported pixel format");
    TLinearBitmap Colour = Gradient(2, 2);
    EXPECT_FALSE(Colour.IsGrayscale());
    Colour.ClearColor(MakeColor(7, 7, 7));
    EXPECT_TRUE(Colour.IsGrayscale());
    EXPECT_FALSE(TLinearBitmap(1, 1, pfBGRX32).IsGrayscale());
    EXPECT_FALSE(TLinearBitmap().IsGrayscale());
}

TEST(LinarBitmap, NearestPaletteEntryPrefersLowerIndexOnTies)
{
    TPaletteBytes Palette{};
    // Entries 4 and 9 are both at distance 1 from (10, 10, 10); entry 10 is not (10, 10, 10).
    Palette[3 * 4 + 2] = 11, Palette[3 * 4 + 1] = 10, Palette[3 * 4] = 10;
    Palette[3 * 9 + 2] = 9, Palette[3 * 9 + 1] = 10, Palette[3 * 9] = 10;
    for (int i = 0; i < 256; ++i)
        if (i != 4 && i != 9)
            Palette[3 * i + 2] = Palette[3 * i + 1] = Palette[3 * i] = 200;
    EXPECT_EQ(NearestPaletteIndex(Palette.data(), MakeColor(10, 10, 10)), 4);
    EXPECT_EQ(NearestPaletteIndex(Palette.data(), MakeColor(9, 10, 10)), 9);
    EXPECT_EQ(NearestPaletteIndex(Palette.data(), MakeColor(201, 200, 200)), 0);
}

TEST(LinarBitmap, ResizeCanvasAndPasteImage)
{
    TLinearBitmap Image = Gradient(20, 20);
    Image.ResizeCanvas(20, 20, -10, -10, MakeColor(1, 2, 3));
    EXPECT_EQ(ColorAt(Image, 0, 0), MakeColor(10, 10, 20));
    EXPECT_EQ(ColorAt(Image, 9, 9), MakeColor(19, 19, 38));
    EXPECT_EQ(ColorAt(Image, 10, 0), MakeColor(1, 2, 3));
    EXPECT_EQ(ColorAt(Image, 0, 19), MakeColor(1, 2, 3));

    TLinearBitmap Grown = Gradient(2, 2);
    Grown.ResizeCanvas(4, 3, 1, 1, 0);
    EXPECT_EQ(ColorAt(Grown, 0, 0), 0u);
    EXPECT_EQ(ColorAt(Grown, 2, 2), MakeColor(1, 1, 2));
    EXPECT_EQ(ColorAt(Grown, 3, 2), 0u);

    TLinearBitmap Empty;
    Empty.ResizeCanvas(3, 2, 0, 0, MakeColor(255, 255, 255));
    EXPECT_EQ(Empty.PixelFormat(), pfIndexed8);
    EXPECT_TRUE(Empty.IsGrayscale());
    EXPECT_EQ(Empty.Pixels()[5], 255);
    Empty.ResizeCanvas(0, 2, 0, 0, 0);
    EXPECT_FALSE(Empty.Present());

    // The viewer's crop: negative offsets with the largest size copy from (-X, -Y).
    TLinearBitmap Source = Gradient(10, 10);
    TLinearBitmap Crop(3, 2, pfBGR24);
    Crop.PasteImage(Source, -4, -5, INT_MAX, INT_MAX);
    EXPECT_EQ(ColorAt(Crop, 0, 0), MakeColor(4, 5, 9));
    EXPECT_EQ(ColorAt(Crop, 2, 1), MakeColor(6, 6, 12));
    TLinearBitmap Gray(3, 2, pfIndexed8);
    EXPECT_EQ(ErrorOf([&] { Gray.PasteImage(Source, 0, 0, 1, 1); }), "Unsupported pixel format");
}

TEST(LinarBitmap, RotationsAndFlips)
{
    const TLinearBitmap Original = Gradient(3, 2);
    TLinearBitmap Left;
    Left.Assign(Original);
    RotateLeft90(Left);
    ASSERT_EQ(Left.Width(), 2);
    ASSERT_EQ(Left.Height(), 3);
    // Counter-clockwise: old (x, y) lands on (y, Width - 1 - x).
    EXPECT_EQ(ColorAt(Left, 1, 0), ColorAt(Original, 2, 1));
    EXPECT_EQ(ColorAt(Left, 0, 2), ColorAt(Original, 0, 0));
    RotateRight90(Left);
    ASSERT_EQ(Left.Width(), 3);
    EXPECT_EQ(std::memcmp(Left.Pixels(), Original.Pixels(), static_cast<std::size_t>(Original.Size())), 0);

    TLinearBitmap Turned;
    Turned.Assign(Original);
    Rotate180(Turned);
    EXPECT_EQ(ColorAt(Turned, 0, 0), ColorAt(Original, 2, 1));
    EXPECT_EQ(ColorAt(Turned, 2, 0), ColorAt(Original, 0, 1));
    FlipVertical(Turned);
    MirrorHorizontal(Turned);
    EXPECT_EQ(std::memcmp(Turned.Pixels(), Original.Pixels(), static_cast<std::size_t>(Original.Size())), 0);

    TLinearBitmap Wide(2, 1, pfBGRX32);
    Wide.Pixels()[0] = 5;
    EXPECT_EQ(ErrorOf([&] { Rotate180(Wide); }), "Unsupported pixel format");
    EXPECT_EQ(ErrorOf([&] { RotateRight90(Wide); }), "Unsupported pixel format");
    EXPECT_EQ(Wide.Pixels()[0], 5);
    EXPECT_NO_THROW(FlipVertical(Wide));

    TLinearBitmap Empty;
    EXPECT_NO_THROW(FlipVertical(Empty));
    EXPECT_NO_THROW(Rotate180(Empty));
    EXPECT_EQ(ErrorOf([&] { RotateLeft90(Empty); }), "Unsupported pixel format");
}

TEST(LinarBitmap, GammaTablesHoldTheirDefiningValues)
{
    const auto Plain = GetGammaTables(1.0f);
    EXPECT_EQ(Plain->Lin[37], 37.0f);
    EXPECT_EQ(Plain->Back[128], 0) << "0.5 rounds to even";
    EXPECT_EQ(Plain->Back[384], 2) << "1.5 rounds to even";
    EXPECT_EQ(Plain->Back[65280], 255);

    const auto Tables = GetGammaTables(2.2f);
    EXPECT_EQ(Tables->Lin[0], 0.0f);
    EXPECT_EQ(Tables->Lin[255], 255.0f);
    EXPECT_FLOAT_EQ(Tables->Lin[128], static_cast<float>(255 * std::pow(128 / 255.0, 2.2f)));
    for (const int j : {1, 100, 32640, 65279})
        EXPECT_EQ(Tables->Back[j], std::lround(255 * std::pow(j / 65280.0, 1 / double(2.2f)))) << j;

    const auto Pairs = GetGammaPairTable(2.2f);
    EXPECT_EQ(Pairs->Pair[0 * 256 + 255], Pairs->Pair[255 * 256 + 0]);
    EXPECT_EQ(Pairs->Pair[0 * 256 + 255], 186) << "mean of black and white in linear light";
    EXPECT_EQ(Pairs->Pair[77 * 256 + 77], 77);
}

TEST(LinarBitmap, ConvertToGrayscale)
{
    // Gamma 1: round((2 red + 3 green + blue) / 6), ties to even.
    struct TCase {
        TColor Color;
        std::uint8_t Gray;
    } const Cases[] = {
        {MakeColor(0, 1, 0), 0},     // 0.5
        {MakeColor(0, 3, 0), 2},     // 1.5
        {MakeColor(0, 5, 0), 2},     // 2.5
        {MakeColor(255, 255, 255), 255},
        {MakeColor(10, 20, 31), 18},  // 111 / 6 = 18.5
    };
    TLinearBitmap Image(5, 1, pfBGRX32);
    for (int i = 0; i < 5; ++i)
        Image.SetPixel(i, 0, Cases[i].Color);
    ConvertToGrayscale(Image, 1.0f);
    ASSERT_EQ(Image.PixelFormat(), pfIndexed8);
    EXPECT_TRUE(Image.IsGrayscale());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Image.Pixels()[i], Cases[i].Gray) << i;

    // Gamma: Back[round(Lin[b] 29.312 + Lin[g] 150.1696 + Lin[r] 76.5184)].
    const auto Tables = GetGammaTables(2.2f);
    TLinearBitmap Colour(1, 1, pfBGR24);
    Colour.SetPixel(0, 0, MakeColor(200, 40, 90));
    TLinearBitmap Indexed(1, 1, pfIndexed8);
    Indexed.Pixels()[0] = 3;
    Indexed.Palette()[9] = 90, Indexed.Palette()[10] = 40, Indexed.Palette()[11] = 200;
    const long Index =
        std::lround(Tables->Lin[90] * 29.312 + Tables->Lin[40] * 150.1696 + Tables->Lin[200] * 76.5184);
    ConvertToGrayscale(Colour, 2.2f);
    ConvertToGrayscale(Indexed, 2.2f);
    EXPECT_EQ(Colour.Pixels()[0], Tables->Back[static_cast<std::size_t>(Index)]);
    EXPECT_EQ(Indexed.Pixels()[0], Colour.Pixels()[0]);

    TLinearBitmap Gray16(1, 1, pfGray16);
    EXPECT_EQ(ErrorOf([&] { ConvertToGrayscale(Gray16, 1); }), "Unsupported pixel format");
    TLinearBitmap Empty;
    EXPECT_EQ(ErrorOf([&] { ConvertToGrayscale(Empty, 1); }), "Unsupported pixel format");
}

TEST(LinarBitmap, ColorPlanesAndMatrices)
{
    const TColorMatrix Product = [] {
        TColorMatrix Result{};
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                for (int k = 0; k < 4; ++k)
                    Result[i][j] += InverseYCbCrMatrix()[i][k] * YCbCrMatrix()[k][j];
        return Result;
    }();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(Product[i][j], i == j ? 1 : 0, 1e-12);

    const TLinearBitmap Image = Gradient(40, 30);
    const TColorPlanes Rgb = SplitRGBPlanes(Image);
    EXPECT_EQ(Rgb[0].Pixels()[3], 3);  // red of (3, 0)
    EXPECT_EQ(Rgb[2].Pixels()[40 + 3], 4);  // blue of (3, 1)
    TLinearBitmap Merged;
    MergeRGBPlanes(Rgb[0], Rgb[1], Rgb[2], Merged);
    EXPECT_EQ(std::memcmp(Merged.Pixels(), Image.Pixels(), static_cast<std::size_t>(Image.Size())), 0);

    const TColorPlanes YCbCr = SplitColorPlanes(Image, YCbCrMatrix());
    // (255, 0, 0): Y = round(76.245) = 76, Cb = round(84.4375) = 84, Cr = 255 (clamped 255).
    TLinearBitmap Red(1, 1, pfBGR24);
    Red.SetPixel(0, 0, MakeColor(255, 0, 0));
    const TColorPlanes RedPlanes = SplitColorPlanes(Red, YCbCrMatrix());
    EXPECT_EQ(RedPlanes[0].Pixels()[0], 76);
    EXPECT_EQ(RedPlanes[1].Pixels()[0], 84);
    EXPECT_EQ(RedPlanes[2].Pixels()[0], 255);
    TLinearBitmap Back;
    MergeColorPlanes(YCbCr[0], YCbCr[1], YCbCr[2], Back, InverseYCbCrMatrix());
    for (std::int64_t i = 0; i < Image.Size(); ++i)
        ASSERT_LE(std::abs(Back.Pixels()[i] - Image.Pixels()[i]), 2) << i;

    TLinearBitmap Copy;
    ApplyColorMatrix(const_cast<TLinearBitmap&>(Image), YCbCrMatrix(), &Copy);
    EXPECT_EQ(std::memcmp(Copy.Pixels() + 2, YCbCr[0].Pixels(), 1), 0) << "Y lands on red";
    TLinearBitmap Gray(2, 2, pfIndexed8);
    EXPECT_EQ(ErrorOf([&] { ApplyColorMatrix(Gray, YCbCrMatrix()); }), "Unsupported pixel format");
    EXPECT_EQ(ErrorOf([&] { SplitRGBPlanes(Gray); }), "Unsupported pixel format");
}

TEST(LinarBitmap, ColorStatistics)
{
    struct TMixCase {
        TColor A, B;
        int K, N;
        TColor Expected;
    } const Mixes[] = {
        {MakeColor(255, 0, 10), MakeColor(0, 255, 20), 1, 2, MakeColor(128, 128, 15)},  // 127.5 -> 128
        {MakeColor(1, 3, 0), MakeColor(0, 0, 0), 1, 2, MakeColor(0, 2, 0)},              // 0.5, 1.5
        {MakeColor(90, 90, 90), MakeColor(30, 30, 30), 2, 3, MakeColor(70, 70, 70)},
    };
    for (const TMixCase& Mix : Mixes)
        EXPECT_EQ(ColorMix(Mix.A, Mix.B, Mix.K, Mix.N), Mix.Expected);
    EXPECT_EQ(ColorDistance(MakeColor(10, 20, 30), MakeColor(13, 18, 30)), 5);

    EXPECT_EQ(CountColors(Gradient(16, 16)), 256);
    TLinearBitmap Flat(4, 4, pfBGR24);
    Flat.ClearColor(MakeColor(1, 2, 3));
    EXPECT_EQ(CountColors(Flat), 1);
    EXPECT_EQ(TypicalColor(Flat), MakeColor(1, 2, 3));

    // Indices 3 and 7 are equally most frequent: the lower one's colour.
    TLinearBitmap Indexed(6, 1, pfIndexed8);
    const std::uint8_t Indexes[] = {7, 3, 7, 3, 1, 2};
    std::memcpy(Indexed.Pixels(), Indexes, 6);
    std::memset(Indexed.Palette(), 0, PaletteBytes);
    Indexed.Palette()[3 * 3 + 2] = 200;
    EXPECT_EQ(TypicalColor(Indexed), MakeColor(200, 0, 0));
    EXPECT_EQ(CountColors(Indexed), 4);

    TLinearBitmap Gray(4, 1, pfIndexed8);
    Gray.SetPalette(GrayPalette());
    const std::uint8_t Levels[] = {0, 1, 1, 0};  // mean 0.5 rounds to 0
    std::memcpy(Gray.Pixels(), Levels, 4);
    EXPECT_EQ(TypicalColor(Gray), 0u);
    Gray.Pixels()[0] = 4;  // mean 1.5 rounds to 2
    EXPECT_EQ(TypicalColor(Gray), MakeColor(2, 2, 2));
    EXPECT_EQ(ErrorOf([] { TypicalColor(TLinearBitmap(1, 1, pfGray16)); }), "Unsupported pixel format");
}

TEST(LinarBitmap, QImageExchange)
{
    struct TCase {
        TPixelFormat Format;
        QImage::Format Expected;
    } const Cases[] = {
        {pfIndexed8, QImage::Format_Indexed8},
        {pfGray16, QImage::Format_Grayscale16},
        {pfBGR24, QImage::Format_BGR888},
        {pfBGRX32, QImage::Format_RGB32},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Format);
        TLinearBitmap Image(5, 3, Case.Format);  // odd width: rows are not 4-byte aligned
        for (std::int64_t i = 0; i < Image.Size(); ++i)
            Image.Pixels()[i] = static_cast<std::uint8_t>(i * 7);
        if (Case.Format == pfIndexed8)
            Image.SetPalette(GrayPalette());
        const QImage Shared = Image.AsQImage();
        EXPECT_EQ(Shared.format(), Case.Expected);
        EXPECT_EQ(Shared.constBits(), Image.Pixels()) << "no copy";
        const QImage Copy = Image.ToQImage();
        EXPECT_NE(Copy.constBits(), Image.Pixels());
        EXPECT_EQ(Copy.pixel(4, 2), Shared.pixel(4, 2));

        TLinearBitmap Back;
        Back.Assign(Copy);
        EXPECT_EQ(Back.PixelFormat(), Case.Format);
        if (Case.Format != pfBGRX32) {
            EXPECT_EQ(std::memcmp(Back.Pixels(), Image.Pixels(), static_cast<std::size_t>(Image.Size())), 0);
        }
    }

    QImage Colour(3, 2, QImage::Format_RGB888);
    Colour.fill(QColor(10, 20, 30));
    TLinearBitmap FromRGB;
    FromRGB.Assign(Colour);
    EXPECT_EQ(FromRGB.PixelFormat(), pfBGR24);
    EXPECT_EQ(ColorAt(FromRGB, 2, 1), MakeColor(10, 20, 30));
    QImage Alpha(2, 2, QImage::Format_ARGB32_Premultiplied);
    Alpha.fill(QColor(0, 0, 255, 255));
    FromRGB.Assign(Alpha);
    EXPECT_EQ(FromRGB.PixelFormat(), pfBGRX32);
    EXPECT_EQ(FromRGB.Pixels()[0], 255);
    EXPECT_EQ(FromRGB.Pixels()[3], 255) << "alpha is kept";
    QImage Opaque(2, 2, QImage::Format_RGB32);
    Opaque.fill(QColor(1, 2, 3));
    FromRGB.Assign(Opaque);
    EXPECT_EQ(FromRGB.Pixels()[3], 0) << "no alpha: the fourth byte is 0";
    FromRGB.Assign(QImage());
    EXPECT_FALSE(FromRGB.Present());
    EXPECT_TRUE(TLinearBitmap().AsQImage().isNull());
}

TEST(LinarBitmap, StretchDrawAndClipboard)
{
    TLinearBitmap Image(2, 2, pfBGR24);
    Image.ClearColor(MakeColor(200, 10, 20));
    QImage Canvas(8, 8, QImage::Format_RGB32);
    Canvas.fill(Qt::black);
    {
        QPainter Painter(&Canvas);
        Image.StretchDraw(Painter, QRect(0, 0, 4, 4), false, false);
        TLinearBitmap().StretchDraw(Painter, QRect(0, 0, 8, 8), true, false);
        Image.StretchDraw(Painter, QRect(4, 4, 4, 4), true, true);
    }
    EXPECT_EQ(Canvas.pixel(3, 3), qRgb(200, 10, 20));
    EXPECT_EQ(Canvas.pixel(5, 5), qRgb(200, 10, 20));
    EXPECT_EQ(Canvas.pixel(6, 1), qRgb(0, 0, 0));
    EXPECT_FALSE(Image.Present()) << "released before drawing";

    QImage Picture(3, 1, QImage::Format_RGB32);
    Picture.fill(QColor(5, 6, 7));
    QGuiApplication::clipboard()->setImage(Picture);
    TLinearBitmap Pasted;
    if (QGuiApplication::clipboard()->image().isNull())
        GTEST_SKIP() << "this platform plug-in keeps no clipboard";
    ASSERT_TRUE(Pasted.PasteFromClipboard());
    EXPECT_EQ(Pasted.Width(), 3);
    EXPECT_EQ(Pasted.Pixels()[0], 7);
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(Pasted.PasteFromClipboard());
}

}  // namespace
}  // namespace tavrolin
