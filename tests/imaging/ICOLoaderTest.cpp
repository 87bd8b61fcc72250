// Icons and cursors: files from Pillow and ImageMagick, both display modes, the writer.

#include "LoaderTestSupport.h"
#include "support/TempDir.h"

#include "imaging/ICOLoader.h"
#include "imaging/LinarBitmap.h"

#include <gtest/gtest.h>

namespace tavrolin::test {
namespace {

// Keeps the loader's settings as the test found them.
struct TIconSettings {
    TIconSettings(TIconDisplayMode Mode, TColor Background)
    {
        ICOLoader().DisplayMode = Mode;
        ICOLoader().BackgroundColor = Background;
    }
    ~TIconSettings()
    {
        ICOLoader().DisplayMode = idFirstIcon;
        ICOLoader().BackgroundColor = 0xFF00FF;
    }
};

void MakeIcon(const std::filesystem::path& File, const std::string& Sizes, const std::string& Format)
{
    RunPython("import sys\nfrom PIL import Image\nim = Image.new('RGBA', (256, 256))\n"
              "im.putdata([(x, y, (x + y) % 256, 0 if (x // 4 + y // 4) % 5 == 0 else 255) for y in range(256) for x in range(256)])\n"
              "sizes = [tuple(int(v) for v in s.split('x')) for s in sys.argv[2].split(',')]\n"
              "im.save(sys.argv[1], sizes=sizes, bitmap_format=sys.argv[3])\n",
              {File.string(), Sizes, Format});
}

TEST(ICOLoader, ReadsPillowAndImageMagickIcons)
{
    TTempDir Dir;
    struct TCase {
        const char* Name;
        const char* Sizes;
        const char* Format;  // Pillow's bitmap format, or "magick"
        int Width, Height;   // of the first icon
    };
    const TCase Cases[] = {
        {"png 32", "32x32", "png", 32, 32},      {"bmp 32", "32x32", "bmp", 32, 32},
        {"png 256", "256x256", "png", 256, 256}, {"bmp 256", "256x256", "bmp", 256, 256},
        {"magick 48", "48x48", "magick", 48, 48},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const auto File = Dir / "in.ico";
        if (std::string(Case.Format) == "magick") {
            const auto Png = Dir / "in.png";
            MakeIcon(Dir / "source.ico", "256x256", "png");
            RunPython("import sys\nfrom PIL import Image\nImage.open(sys.argv[1]).resize((48, 48)).save(sys.argv[2])\n",
                      {(Dir / "source.ico").string(), Png.string()});
            ASSERT_EQ(RunProgram("/usr/bin/convert", {Png.string(), File.string()}), 0);
        } else {
            MakeIcon(File, Case.Sizes, Case.Format);
        }
        const TColor Background = MakeColor(10, 20, 30);
        TIconSettings Settings(idFirstIcon, Background);
        TLinearBitmap Image;
        Image.LoadFromFile(File.string());
        ASSERT_EQ(Image.Width(), Case.Width);
        ASSERT_EQ(Image.Height(), Case.Height);
        // What Pillow decodes, drawn onto the background colour.
        TRgba Expected = PillowPixels(File);
        for (std::size_t I = 0; I < Expected.Pixels.size(); I += 4) {
            const unsigned A = Expected.Pixels[I + 3];
            const std::uint8_t Back[3] = {RedOf(Background), GreenOf(Background), BlueOf(Background)};
            for (int C = 0; C < 3; ++C)
                Expected.Pixels[I + C] = A == 0 ? Back[C] : std::uint8_t((Back[C] * (255 - A) + A * Expected.Pixels[I + C]) / 255);
        }
        EXPECT_EQ(CompareRgba(Expected, ToRgba(Image), false), "");
    }
}

TEST(ICOLoader, StackedIcons)
{
    TTempDir Dir;
    const auto File = Dir / "two.ico";
    MakeIcon(File, "16x16,32x32", "bmp");
    TIconSettings Settings(idStacked, MakeColor(255, 255, 255));
    TLinearBitmap Image;
    Image.LoadFromFile(File.string());
    EXPECT_EQ(Image.PixelFormat(), pfBGR24);
    EXPECT_EQ(Image.Width(), 32);
    EXPECT_EQ(Image.Height(), 52);
    // The gap between the icons and the space right of the small one are background.
    EXPECT_EQ(ToRgba(Image).Pixels[(17 * 32 + 20) * 4], 255);
}

TEST(ICOLoader, WriterAndCursors)
{
    TTempDir Dir;
    const TColor Background = MakeColor(255, 0, 255);
    TIconSettings Settings(idFirstIcon, Background);
    struct TCase {
        const char* Name;
        TLinearBitmap Image;
        int Bits;
    };
    std::vector<TCase> Cases;
    Cases.push_back({"24-bit", MakeTestImage(20, 10), 24});
    Cases.push_back({"8-bit", MakeTestImage(20, 10, pfIndexed8), 8});
    Cases.push_back({"256 wide", MakeTestImage(256, 256), 24});
    for (TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // Some pixels take the background colour and come back as background.
        if (Case.Image.PixelFormat() == pfBGR24) {
            std::uint8_t* P = Case.Image.Pixels();
            P[0] = BlueOf(Background), P[1] = GreenOf(Background), P[2] = RedOf(Background);
        }
        const auto File = Dir / "out.ico";
        Case.Image.SaveToFile(File.string());
        const std::vector<std::uint8_t> Bytes = ReadBytes(File);
        EXPECT_EQ(Bytes[6 + 6] | Bytes[6 + 7] << 8, Case.Bits);
        TLinearBitmap Back;
        Back.LoadFromFile(File.string());
        EXPECT_EQ(CompareRgba(ToRgba(Case.Image), ToRgba(Back), false), "");
    }
    ICOLoader().HotSpotX = 3;
    ICOLoader().HotSpotY = 7;
    MakeTestImage(16, 16).SaveToFile((Dir / "arrow.cur").string());
    ICOLoader().HotSpotX = ICOLoader().HotSpotY = 0;
    TLinearBitmap Cursor;
    Cursor.LoadFromFile((Dir / "arrow.cur").string());
    EXPECT_EQ(ICOLoader().HotSpotX, 3);
    EXPECT_EQ(ICOLoader().HotSpotY, 7);

    TLinearBitmap Large = MakeTestImage(300, 200);
    try {
        Large.SaveToFile((Dir / "large.ico").string());
        ADD_FAILURE();
    } catch (const ELinearBitmap& Error) {
        EXPECT_EQ(Error.Message(), "Image is too large for icon");
    }
    EXPECT_FALSE(std::filesystem::exists(Dir / "large.ico"));
}

TEST(ICOLoader, DamagedFiles)
{
    const std::vector<std::uint8_t> Good = ICOLoader().EncodeIcon(MakeTestImage(8, 8), false);
    auto Patched = [&Good](std::size_t At, std::uint8_t Value) {
        std::vector<std::uint8_t> Bytes = Good;
        Bytes[At] = Value;
        return Bytes;
    };
    const std::pair<const char*, std::pair<std::vector<std::uint8_t>, std::string>> Cases[] = {
        {"no entries", {Patched(4, 0), "No icons in file"}},
        {"entry past the end", {Patched(6 + 15, 0x7F), "Error in bitmap data"}},
        {"size does not match the entry", {Patched(6, 9), "No icons in file"}},
        {"16 bits per pixel", {Patched(22 + 14, 16), "Unsupported pixel format (16)"}},
        {"cut in the pixels", {std::vector<std::uint8_t>(Good.begin(), Good.begin() + 80), "Error in bitmap data"}},
        {"empty", {{}, "Error in bitmap data"}},
    };
    for (const auto& [Name, Case] : Cases) {
        SCOPED_TRACE(Name);
        std::string Error;
        try {
            TICOLoader::ReadIconList(Case.first.data(), Case.first.size());
        } catch (const ELinearBitmap& E) {
            Error = E.Message();
        }
        EXPECT_EQ(Error, Case.second);
    }
}

TEST(ICOLoader, EntriesSharingOneImageAreBounded)
{
    // Every directory entry points at the same 256 x 256 image: a file of about 300 KB
    // that would stand for more than a gigabyte of icons if all were taken.
    const std::vector<std::uint8_t> One = ICOLoader().EncodeIcon(MakeTestImage(256, 256), false);
    const unsigned Count = 4000;
    std::vector<std::uint8_t> Bytes = {0, 0, 1, 0, std::uint8_t(Count), std::uint8_t(Count >> 8)};
    const std::uint32_t Offset = 6 + 16 * Count;
    for (unsigned I = 0; I < Count; ++I) {
        Bytes.insert(Bytes.end(), One.begin() + 6, One.begin() + 18);
        for (int K = 0; K < 4; ++K)
            Bytes.push_back(std::uint8_t(Offset >> (8 * K)));
    }
    Bytes.insert(Bytes.end(), One.begin() + 22, One.end());
    const TIconList List = TICOLoader::ReadIconList(Bytes.data(), Bytes.size());
    EXPECT_FALSE(List.Images.empty());
    EXPECT_LT(List.Images.size(), Count);
    EXPECT_LE(List.Images.size() * 256 * 256, 64u * 1024 * 1024);
}

TEST(ICOLoader, EntriesSharingOnePNGAreReadBoundedTimes)
{
    // One 1 x 1 PNG carrying a megabyte of private chunk, and 4000 entries pointing at it:
    // reading it for every entry would parse 4 GB.
    TTempDir Dir;
    const auto Png = Dir / "padded.png";
    RunPython("import sys, zlib, struct\n"
              "def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d))\n"
              "data = b'\\x89PNG\\r\\n\\x1a\\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 1, 1, 8, 2, 0, 0, 0))\n"
              "data += chunk(b'prVt', bytes(1 << 20)) + chunk(b'IDAT', zlib.compress(b'\\0\\1\\2\\3')) + chunk(b'IEND', b'')\n"
              "open(sys.argv[1], 'wb').write(data)\n",
              {Png.string()});
    const std::vector<std::uint8_t> Data = ReadBytes(Png);
    const unsigned Count = 4000;
    std::vector<std::uint8_t> Bytes = {0, 0, 1, 0, std::uint8_t(Count), std::uint8_t(Count >> 8)};
    const std::uint32_t Offset = 6 + 16 * Count;
    for (unsigned I = 0; I < Count; ++I) {
        Bytes.insert(Bytes.end(), {1, 1, 0, 0, 1, 0, 32, 0});
        for (std::uint32_t Value : {std::uint32_t(Data.size()), Offset})
            for (int K = 0; K < 4; ++K)
                Bytes.push_back(std::uint8_t(Value >> (8 * K)));
    }
    Bytes.insert(Bytes.end(), Data.begin(), Data.end());
    const TIconList List = TICOLoader::ReadIconList(Bytes.data(), Bytes.size());
    ASSERT_FALSE(List.Images.empty());
    EXPECT_EQ(List.Images[0].Width, 1);
    EXPECT_LE(List.Images.size(), 8u);
}

TEST(ICOLoader, HugePNGEntryIsRefused)
{
    // A few kilobytes of PNG for 67 million pixels, which the icon form would keep in
    // six times the memory of the image.
    TTempDir Dir;
    const auto Png = Dir / "huge.png";
    RunPython("import sys\nfrom PIL import Image\nImage.new('1', (8193, 8193)).save(sys.argv[1])\n", {Png.string()});
    const std::vector<std::uint8_t> Data = ReadBytes(Png);
    std::vector<std::uint8_t> Bytes = {0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 32, 0};
    for (std::uint32_t Value : {std::uint32_t(Data.size()), 22u})
        for (int K = 0; K < 4; ++K)
            Bytes.push_back(std::uint8_t(Value >> (8 * K)));
    Bytes.insert(Bytes.end(), Data.begin(), Data.end());
    std::string Error;
    try {
        TICOLoader::ReadIconList(Bytes.data(), Bytes.size());
    } catch (const ELinearBitmap& E) {
        Error = E.Message();
    }
    EXPECT_EQ(Error, "Error in bitmap data");
}

}  // namespace
}  // namespace tavrolin::test
