// GIF through giflib: Pillow's and ImageMagick's files, transparency, the writer with its
// colour reduction.

#include "LoaderTestSupport.h"
#include "support/TempDir.h"

#include "imaging/GIFLoader.h"
#include "imaging/LinarBitmap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace tavrolin::test {
namespace {

TEST(GIFLoader, ReadsLikePillow)
{
    TTempDir Dir;
    const auto Plain = Dir / "plain.gif";
    const auto Interlaced = Dir / "interlaced.gif";
    const auto Transparent = Dir / "transparent.gif";
    RunPython("import sys\nfrom PIL import Image\nim = Image.new('RGB', (41, 27))\n"
              "im.putdata([((x * 6) % 256, (y * 9) % 256, (x * y) % 256) for y in range(27) for x in range(41)])\n"
              "p = im.quantize(64)\np.save(sys.argv[1], interlace=False)\np.save(sys.argv[2], interlace=True)\n"
              "p.save(sys.argv[3], transparency=5)\n",
              {Plain.string(), Interlaced.string(), Transparent.string()});
    const auto Animated = Dir / "animated.gif";
    ASSERT_EQ(RunProgram("/usr/bin/convert", {"-size", "20x10", "xc:red", "-size", "20x10", "xc:blue", "-page", "+0+0",
                                              Animated.string()}),
              0);
    for (const auto& File : {Plain, Interlaced, Transparent, Animated}) {
        SCOPED_TRACE(File.filename().string());
        TLinearBitmap Image;
        Image.LoadFromFile(File.string());
        EXPECT_EQ(Image.PixelFormat(), pfIndexed8);
        EXPECT_EQ(CompareRgba(PillowPixels(File), ToRgba(Image), false), "");
        if (File == Transparent) {
            const std::uint8_t* Entry = Image.Palette() + 3 * 5;
            EXPECT_EQ(GIFLoader().TransparentColor, std::int64_t(MakeColor(Entry[2], Entry[1], Entry[0])));
        } else {
            EXPECT_EQ(GIFLoader().TransparentColor, -1);
        }
    }
}

TEST(GIFLoader, WriterRoundTrips)
{
    TTempDir Dir;
    // At most 256 colours are kept exactly; more are reduced with dithering.
    TLinearBitmap Few(30, 20, pfBGR24);
    for (int I = 0; I < 600; ++I) {
        std::uint8_t* P = Few.Pixels() + 3 * I;
        P[0] = std::uint8_t((I % 10) * 20), P[1] = std::uint8_t((I / 60) * 25), P[2] = 7;
    }
    const TLinearBitmap Many = MakeTestImage(64, 48);
    TLinearBitmap TwoColours(9, 9, pfIndexed8);
    std::memset(TwoColours.Palette(), 0, PaletteBytes);
    TwoColours.Palette()[3] = 200;
    for (int I = 0; I < 81; ++I)
        TwoColours.Pixels()[I] = std::uint8_t(I % 2);
    struct TCase {
        const char* Name;
        const TLinearBitmap* Image;
        double MaxMeanError;
        int Bits;
    };
    const TCase Cases[] = {
        {"few colours", &Few, 0, 8},
        {"many colours", &Many, 24, 8},
        {"two palette entries", &TwoColours, 0, 1},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const auto File = Dir / "out.gif";
        Case.Image->SaveToFile(File.string());
        const std::vector<std::uint8_t> Bytes = ReadBytes(File);
        EXPECT_EQ((Bytes[10] & 7) + 1, Case.Bits);
        TLinearBitmap Back;
        Back.LoadFromFile(File.string());
        const TRgba A = ToRgba(*Case.Image), B = ToRgba(Back);
        ASSERT_EQ(A.Pixels.size(), B.Pixels.size());
        double Sum = 0;
        for (std::size_t I = 0; I < A.Pixels.size(); ++I)
            Sum += std::abs(int(A.Pixels[I]) - int(B.Pixels[I]));
        EXPECT_LE(Sum / double(A.Pixels.size()), Case.MaxMeanError);
        EXPECT_EQ(CompareRgba(PillowPixels(File), B, false), "");
    }
}

TEST(GIFLoader, DamagedFiles)
{
    const std::vector<std::uint8_t> Good = TGIFLoader::EncodeGIF(MakeTestImage(16, 16, pfIndexed8));
    const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> Cases = {
        {"empty", {}},
        {"not a GIF", {'G', 'I', 'X', '8', '9', 'a', 0, 0}},
        {"cut in the data", std::vector<std::uint8_t>(Good.begin(), Good.begin() + std::ptrdiff_t(Good.size() / 2))},
        {"screen only", std::vector<std::uint8_t>(Good.begin(), Good.begin() + 13)},
    };
    for (const auto& [Name, Bytes] : Cases) {
        SCOPED_TRACE(Name);
        TLinearBitmap Image;
        EXPECT_THROW(TGIFLoader::ReadGIF(Bytes.data(), Bytes.size(), Image), ELinearBitmap);
    }
}

}  // namespace
}  // namespace tavrolin::test
