// The BMP reader against Pillow on files that Pillow and ImageMagick wrote, damaged
// files, and round trips of the writer.

#include "LoaderTestSupport.h"
#include "support/TempDir.h"

#include "imaging/BMPLoader.h"
#include "imaging/LinarBitmap.h"

#include <gtest/gtest.h>

#include <cstring>

namespace tavrolin::test {
namespace {

void MakeSource(const std::filesystem::path& File)
{
    RunPython("import sys, random\nfrom PIL import Image\nrng = random.Random(5)\n"
              "im = Image.new('RGB', (37, 21))\n"
              "im.putdata([((x * 7) % 256, (y * 11) % 256, rng.randrange(256)) for y in range(21) for x in range(37)])\n"
              "im.save(sys.argv[1])\n",
              {File.string()});
}

TEST(BMPLoader, ReadsLikePillow)
{
    TTempDir Dir;
    const auto Source = Dir / "source.png";
    MakeSource(Source);
    struct TCase {
        const char* Name;
        std::vector<std::string> Convert;  // ImageMagick arguments, empty for Pillow
        const char* PillowMode;
        TPixelFormat Format;
    };
    const TCase Cases[] = {
        {"pil-1bit", {}, "1", pfIndexed8},
        {"pil-8bit", {}, "P", pfIndexed8},
        {"pil-gray", {}, "L", pfIndexed8},
        {"pil-24bit", {}, "RGB", pfBGR24},
        {"pil-32bit", {}, "RGBA", pfBGR24},
        {"im-4bit", {"-colors", "12", "-type", "Palette", "BMP3:"}, "", pfIndexed8},
        {"im-rle8", {"-colors", "200", "-type", "Palette", "-compress", "RLE", "BMP3:"}, "", pfIndexed8},
        {"im-565", {"-define", "bmp:subtype=RGB565", "BMP:"}, "", pfBGR24},
        {"im-v5-24bit", {"-type", "TrueColor", "BMP:"}, "", pfBGR24},
        {"im-os2", {"-type", "TrueColor", "BMP2:"}, "", pfBGR24},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const auto File = Dir / (std::string(Case.Name) + ".bmp");
        if (Case.Convert.empty()) {
            RunPython("import sys\nfrom PIL import Image\nIm = Image.open(sys.argv[1])\n"
                      "(Im.quantize(150) if sys.argv[3] == 'P' else Im.convert(sys.argv[3])).save(sys.argv[2])\n",
                      {Source.string(), File.string(), Case.PillowMode});
        } else {
            std::vector<std::string> Args{Source.string()};
            Args.insert(Args.end(), Case.Convert.begin(), Case.Convert.end() - 1);
            Args.push_back(Case.Convert.back() + File.string());
            ASSERT_EQ(RunProgram("/usr/bin/convert", Args), 0);
        }
        const std::vector<std::uint8_t> Bytes = ReadBytes(File);
        TLinearBitmap Image;
        ReadBMP(Bytes.data(), Bytes.size(), Image);
        EXPECT_EQ(Image.PixelFormat(), Case.Format);
        // ImageMagick's files are compared through its own decoding; 5- and 6-bit
        // channels may round either way.
        std::filesystem::path Reference = File;
        if (!Case.Convert.empty()) {
            Reference = Dir / (std::string(Case.Name) + "-reference.png");
            ASSERT_EQ(RunProgram("/usr/bin/convert", {File.string(), Reference.string()}), 0);
        }
        EXPECT_EQ(CompareRgba(PillowPixels(Reference), ToRgba(Image), false, Case.Format == pfBGR24 ? 1 : 0), "");
    }
}

TEST(BMPLoader, TopDownAndDamagedFiles)
{
    TLinearBitmap Source = MakeTestImage(5, 4);
    const std::vector<std::uint8_t> Good = EncodeBMP(Source);
    // Top-down: rows in file order with a negative height.
    std::vector<std::uint8_t> TopDown = Good;
    const std::size_t Stride = 16;
    for (int Y = 0; Y < 4; ++Y)
        std::copy_n(Good.begin() + 54 + std::ptrdiff_t(Stride * std::size_t(3 - Y)), Stride,
                    TopDown.begin() + 54 + std::ptrdiff_t(Stride * std::size_t(Y)));
    const std::int32_t Negative = -4;
    std::memcpy(&TopDown[22], &Negative, 4);
    auto Patched = [&Good](std::size_t At, std::uint8_t Value) {
        std::vector<std::uint8_t> Bytes = Good;
        Bytes[At] = Value;
        return Bytes;
    };
    struct TCase {
        const char* Name;
        std::vector<std::uint8_t> Bytes;
        std::string Error;
    };
    const TCase Cases[] = {
        {"top-down", TopDown, ""},
        {"not BM", Patched(0, 'X'), "Unsupported file format"},
        {"truncated rows", std::vector<std::uint8_t>(Good.begin(), Good.end() - 20), "Error in bitmap data"},
        {"truncated header", std::vector<std::uint8_t>(Good.begin(), Good.begin() + 30), "Error in bitmap data"},
        {"width 0", Patched(18, 0), "Error in bitmap data"},
        {"header size 41", Patched(14, 41), "Unsupported bitmap format"},
        {"12 bits per pixel", Patched(28, 12), "Unsupported bitmap format"},
        {"pixel offset past the end", Patched(12, 0xFF), "Error in bitmap data"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TLinearBitmap Image;
        std::string Error;
        try {
            ReadBMP(Case.Bytes.data(), Case.Bytes.size(), Image);
        } catch (const ELinearBitmap& E) {
            Error = E.Message();
        }
        EXPECT_EQ(Error, Case.Error);
        if (Case.Error.empty()) {
            EXPECT_EQ(CompareRgba(ToRgba(Source), ToRgba(Image), false), "");
        }
    }
}

TEST(BMPLoader, WriterRoundTrips)
{
    TTempDir Dir;
    for (TPixelFormat Format : {pfIndexed8, pfBGR24, pfBGRX32, pfGray16}) {
        SCOPED_TRACE(int(Format));
        TLinearBitmap Image = MakeTestImage(13, 7, Format == pfGray16 ? pfBGR24 : Format);
        if (Format == pfGray16) {
            TLinearBitmap Gray(13, 7, pfGray16);
            for (int I = 0; I < 13 * 7; ++I) {
                Gray.Pixels()[2 * I] = 0;
                Gray.Pixels()[2 * I + 1] = std::uint8_t(I * 2);
            }
            Image.TakeOver(Gray);
        }
        const auto File = Dir / "out.bmp";
        Image.SaveToFile(File.string());
        const std::vector<std::uint8_t> Bytes = ReadBytes(File);
        EXPECT_EQ(Bytes[10] | Bytes[11] << 8, Format == pfIndexed8 || Format == pfGray16 ? 1078 : 54);
        TLinearBitmap Back;
        Back.LoadFromFile(File.string());
        EXPECT_EQ(CompareRgba(ToRgba(Image), ToRgba(Back), false), "");
        EXPECT_EQ(CompareRgba(PillowPixels(File), ToRgba(Back), false), "");
    }
}

}  // namespace
}  // namespace tavrolin::test
