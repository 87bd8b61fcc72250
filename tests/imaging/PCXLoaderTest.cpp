// The PCX reader against Pillow, its error cases, and writer round trips.

#include "LoaderTestSupport.h"
#include "support/TempDir.h"

#include "imaging/LinarBitmap.h"
#include "imaging/PCXLoader.h"

#include <gtest/gtest.h>

namespace tavrolin::test {
namespace {

std::string ReadError(const std::vector<std::uint8_t>& Bytes, TLinearBitmap& Image)
{
    try {
        ReadPCX(Bytes.data(), Bytes.size(), Image);
    } catch (const ELinearBitmap& Error) {
        return Error.Message();
    }
    return "";
}

TEST(PCXLoader, ReadsPillowFiles)
{
    TTempDir Dir;
    // Odd widths make Pillow write an even bytes-per-line value with one extra column.
    for (const char* Mode : {"P", "RGB", "L"}) {
        for (int Width : {37, 64, 101}) {
            SCOPED_TRACE(std::string(Mode) + " " + std::to_string(Width));
            const auto File = Dir / "in.pcx";
            RunPython("import sys, random\nfrom PIL import Image\nw = int(sys.argv[2])\nrng = random.Random(w)\n"
                      "im = Image.new('RGB', (w, 9))\n"
                      "im.putdata([(rng.randrange(256), (x * 9) % 256, y * 20) for y in range(9) for x in range(w)])\n"
                      "im = im.quantize(100) if sys.argv[3] == 'P' else im.convert(sys.argv[3])\nim.save(sys.argv[1])\n",
                      {File.string(), std::to_string(Width), Mode});
            const std::vector<std::uint8_t> Bytes = ReadBytes(File);
            TLinearBitmap Image;
            ASSERT_EQ(ReadError(Bytes, Image), "");
            EXPECT_EQ(Image.PixelFormat(), std::string(Mode) == "RGB" ? pfBGR24 : pfIndexed8);
            EXPECT_EQ(CompareRgba(PillowPixels(File), ToRgba(Image), false), "");
        }
    }
}

TEST(PCXLoader, DamagedFiles)
{
    const std::vector<std::uint8_t> Good = EncodePCX(MakeTestImage(6, 4, pfIndexed8));
    auto Patched = [&Good](std::size_t At, std::uint8_t Value) {
        std::vector<std::uint8_t> Bytes = Good;
        Bytes[At] = Value;
        return Bytes;
    };
    const std::pair<const char*, std::pair<std::vector<std::uint8_t>, std::string>> Cases[] = {
        {"good", {Good, ""}},
        {"manufacturer", {Patched(0, 11), "Unsupported file format"}},
        {"version 3", {Patched(1, 3), "Unsupported file format"}},
        {"4 bits", {Patched(3, 4), "Unsupported file format"}},
        {"2 planes", {Patched(65, 2), "Unsupported file format"}},
        {"short header", {std::vector<std::uint8_t>(Good.begin(), Good.begin() + 100), "Unsupported file format"}},
        {"data ends early", {std::vector<std::uint8_t>(Good.begin(), Good.begin() + 131), "Error in bitmap data"}},
        {"width past bytes per line", {Patched(66, 3), "Error in bitmap data"}},
        {"run past the image", {Patched(128, 0xFF), "Error in bitmap data"}},
    };
    for (const auto& [Name, Case] : Cases) {
        SCOPED_TRACE(Name);
        TLinearBitmap Image;
        EXPECT_EQ(ReadError(Case.first, Image), Case.second);
    }
}

TEST(PCXLoader, WriterRoundTrips)
{
    TTempDir Dir;
    for (TPixelFormat Format : {pfIndexed8, pfBGR24, pfBGRX32}) {
        SCOPED_TRACE(int(Format));
        const TLinearBitmap Image = MakeTestImage(31, 9, Format);
        const auto File = Dir / "out.pcx";
        Image.SaveToFile(File.string());
        TLinearBitmap Back;
        Back.LoadFromFile(File.string());
        EXPECT_EQ(CompareRgba(ToRgba(Image), ToRgba(Back), false), "");
        EXPECT_EQ(CompareRgba(PillowPixels(File), ToRgba(Back), false), "");
    }
    TLinearBitmap Wide(32768, 1, pfIndexed8);
    EXPECT_THROW(EncodePCX(Wide), ELinearBitmap);
}

}  // namespace
}  // namespace tavrolin::test
