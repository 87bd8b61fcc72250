// The JPEG loader: scaled decoding, gray files, saving with quality, damaged files.

#include "LoaderTestSupport.h"
#include "support/TempDir.h"

#include "imaging/JPEGCodec.h"
#include "imaging/JPEGLoader.h"
#include "imaging/LinarBitmap.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace tavrolin::test {
namespace {

// Puts the wanted size back however the test ends.
struct TWantedSize {
    TWantedSize(int W, int H)
    {
        JPEGLoader().MaxDecodeWidth = W;
        JPEGLoader().MaxDecodeHeight = H;
    }
    ~TWantedSize()
    {
        JPEGLoader().MaxDecodeWidth = INT_MAX;
        JPEGLoader().MaxDecodeHeight = INT_MAX;
    }
};

std::filesystem::path MakeJpeg(const TTempDir& Dir, const std::string& Name, int W, int H, const char* Mode)
{
    const auto File = Dir / Name;
    RunPython("import sys\nfrom PIL import Image\nw, h = int(sys.argv[2]), int(sys.argv[3])\n"
              "im = Image.linear_gradient('L').resize((w, h)).convert('RGB')\n"
              "r, g, b = im.split()\nim = Image.merge('RGB', (r, g.transpose(Image.FLIP_LEFT_RIGHT), b.rotate(90)))\n"
              "im.convert(sys.argv[4]).save(sys.argv[1], quality=90)\n",
              {File.string(), std::to_string(W), std::to_string(H), Mode});
    return File;
}

TEST(JPEGLoader, ScaledDecodeSizes)
{
    TTempDir Dir;
    const auto Big = MakeJpeg(Dir, "big.jpg", 4000, 3000, "RGB");
    const auto Odd = MakeJpeg(Dir, "odd.jpg", 333, 250, "RGB");
    struct TCase {
        const std::filesystem::path* File;
        int WantW, WantH, ExpectW, ExpectH;
    };
    const TCase Cases[] = {
        {&Big, INT_MAX, INT_MAX, 4000, 3000}, {&Big, 1000, 700, 1000, 750}, {&Big, 1999, 1500, 2000, 1500},
        {&Big, 100, 100, 500, 375},            {&Big, 4000, 1, 4000, 3000},   {&Big, 1, 1500, 2000, 1500},
        {&Odd, 10, 10, 42, 32},                {&Odd, 83, 62, 84, 63},        {&Odd, 84, 63, 167, 125},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(std::to_string(Case.WantW) + "x" + std::to_string(Case.WantH));
        TWantedSize Wanted(Case.WantW, Case.WantH);
        TLinearBitmap Image;
        Image.LoadFromFile(Case.File->string());
        EXPECT_EQ(Image.Width(), Case.ExpectW);
        EXPECT_EQ(Image.Height(), Case.ExpectH);
        EXPECT_EQ(Image.PixelFormat(), pfBGR24);
        EXPECT_EQ(JPEGLoader().FullWidth, Case.File == &Big ? 4000 : 333);
        EXPECT_EQ(JPEGLoader().FullHeight, Case.File == &Big ? 3000 : 250);
    }
}

TEST(JPEGLoader, PixelsMatchPillow)
{
    TTempDir Dir;
    for (const char* Mode : {"RGB", "L", "CMYK"}) {
        SCOPED_TRACE(Mode);
        const auto File = MakeJpeg(Dir, std::string("p-") + Mode + ".jpg", 64, 48, Mode);
        TLinearBitmap Image;
        Image.LoadFromFile(File.string());
        const bool Gray = std::string(Mode) == "L";
        EXPECT_EQ(Image.PixelFormat(), Gray ? pfIndexed8 : pfBGR24);
        if (Gray) {
            EXPECT_TRUE(Image.IsGrayscale());
        }
        const TRgba Expected = PillowPixels(File);
        const TRgba Actual = ToRgba(Image);
        ASSERT_EQ(Expected.Pixels.size(), Actual.Pixels.size());
        int Worst = 0;
        for (std::size_t I = 0; I < Expected.Pixels.size(); ++I)
            Worst = std::max(Worst, std::abs(int(Expected.Pixels[I]) - int(Actual.Pixels[I])));
        EXPECT_LE(Worst, std::string(Mode) == "CMYK" ? 2 : 0);
    }
}

TEST(JPEGLoader, SavingWithQuality)
{
    TTempDir Dir;
    TLinearBitmap Image(120, 80, pfBGR24);
    for (int Y = 0; Y < 80; ++Y)
        for (int X = 0; X < 120; ++X) {
            std::uint8_t* P = Image.PixelAddress(X, Y);
            P[0] = std::uint8_t(X * 2);
            P[1] = std::uint8_t(Y * 3);
            P[2] = std::uint8_t(128 + (X - Y) / 2);
        }
    std::uintmax_t Sizes[2] = {};
    const int Qualities[2] = {20, 95};
    for (int I = 0; I < 2; ++I) {
        JPEGLoader().SaveQuality = Qualities[I];
        const auto File = Dir / ("q" + std::to_string(Qualities[I]) + ".jpg");
        Image.SaveToFile(File.string());
        Sizes[I] = std::filesystem::file_size(File);
        TLinearBitmap Back;
        Back.LoadFromFile(File.string());
        const TRgba A = ToRgba(Image), B = ToRgba(Back);
        double Sum = 0;
        for (std::size_t K = 0; K < A.Pixels.size(); ++K)
            Sum += std::abs(int(A.Pixels[K]) - int(B.Pixels[K]));
        EXPECT_LT(Sum / double(A.Pixels.size()), Qualities[I] == 95 ? 2.0 : 6.0);
    }
    EXPECT_LT(Sizes[0], Sizes[1]);

    JPEGLoader().SaveQuality = 95;
    JPEGLoader().TargetFileSize = std::int64_t(Sizes[0]) + 200;
    Image.SaveToFile((Dir / "target.jpg").string());
    EXPECT_LE(std::filesystem::file_size(Dir / "target.jpg"), Sizes[0] + 200);
    JPEGLoader().TargetFileSize = 0;
    JPEGLoader().SaveQuality = 75;

    // A gray image is written as a one-component file and reads back gray.
    TLinearBitmap Gray = MakeTestImage(40, 30);
    ConvertToGrayscale(Gray, 1);
    Gray.SaveToFile((Dir / "gray.jpg").string());
    TLinearBitmap Back;
    Back.LoadFromFile((Dir / "gray.jpg").string());
    EXPECT_EQ(Back.PixelFormat(), pfIndexed8);
    EXPECT_TRUE(Back.IsGrayscale());
}

TEST(JPEGLoader, DamagedFiles)
{
    TTempDir Dir;
    const auto Good = MakeJpeg(Dir, "good.jpg", 256, 192, "RGB");
    const std::vector<std::uint8_t> Bytes = ReadBytes(Good);
    // The frame header claims 60000 x 60000 pixels.
    std::vector<std::uint8_t> Huge = Bytes;
    for (std::size_t I = 0; I + 8 < Huge.size(); ++I)
        if (Huge[I] == 0xFF && Huge[I + 1] == 0xC0) {
            Huge[I + 5] = Huge[I + 7] = 0xEA;
            Huge[I + 6] = Huge[I + 8] = 0x60;
            break;
        }
    const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> Cases = {
        {"empty", {}},
        {"huge size for a small file", Huge},
        {"not a JPEG", {'B', 'M', 0, 0, 0, 0}},
        {"header only", std::vector<std::uint8_t>(Bytes.begin(), Bytes.begin() + 20)},
    };
    for (const auto& [Name, Data] : Cases) {
        SCOPED_TRACE(Name);
        const auto File = Dir / (std::string(Name) + ".jpg");
        WriteBytes(File, Data);
        TLinearBitmap Image;
        EXPECT_THROW(Image.LoadFromFile(File.string()), Exception);
        EXPECT_FALSE(Image.Present());
    }
    // Data cut in the middle still shows what is there (the decoder pads the end).
    const auto Cut = Dir / "cut.jpg";
    WriteBytes(Cut, std::vector<std::uint8_t>(Bytes.begin(), Bytes.begin() + std::ptrdiff_t(Bytes.size() * 6 / 10)));
    TLinearBitmap Image;
    Image.LoadFromFile(Cut.string());
    EXPECT_EQ(Image.Width(), 256);
}

}  // namespace
}  // namespace tavrolin::test
