// Camera raw previews: CR2/DNG through their TIFF directories and CR3 through its boxes,
// on files put together here around JPEG images made by Pillow.

#include "LoaderTestSupport.h"
#include "support/TempDir.h"

#include "imaging/CR2Loader.h"
#include "imaging/CR3Loader.h"
#include "imaging/JPEGLoader.h"
#include "imaging/LinarBitmap.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace tavrolin::test {
namespace {

std::vector<std::uint8_t> MakeJpegBytes(const TTempDir& Dir, int W, int H)
{
    const auto File = Dir / ("j" + std::to_string(W) + "x" + std::to_string(H) + ".jpg");
    RunPython("import sys\nfrom PIL import Image\nw, h = int(sys.argv[2]), int(sys.argv[3])\n"
              "Image.linear_gradient('L').resize((w, h)).convert('RGB').save(sys.argv[1])\n",
              {File.string(), std::to_string(W), std::to_string(H)});
    return ReadBytes(File);
}

void Le16(std::vector<std::uint8_t>& Out, unsigned V) { Out.insert(Out.end(), {std::uint8_t(V), std::uint8_t(V >> 8)}); }
void Le32(std::vector<std::uint8_t>& Out, std::uint32_t V)
{
    for (int I = 0; I < 4; ++I)
        Out.push_back(std::uint8_t(V >> (8 * I)));
}

struct TEntry {
    std::uint16_t Tag, Type;
    std::uint32_t Count, Value;
};

// A TIFF with one IFD per entry list, chained in order; Payload is placed at the end and
// "@" values (0xFFFFFFFF) in an entry become its offset. LoopBack makes the last IFD point
// at the first.
std::vector<std::uint8_t> MakeTiff(const std::vector<std::vector<TEntry>>& Directories,
                                   const std::vector<std::uint8_t>& Payload, bool LoopBack = false)
{
    std::vector<std::uint8_t> Out{'I', 'I', 42, 0};
    Le32(Out, 8);
    std::uint32_t At = 8;
    std::uint32_t PayloadAt = 8;
    for (const auto& D : Directories)
        PayloadAt += 2 + 12 * std::uint32_t(D.size()) + 4;
    for (std::size_t I = 0; I < Directories.size(); ++I) {
        const auto& D = Directories[I];
        Le16(Out, unsigned(D.size()));
        for (const TEntry& E : D) {
            Le16(Out, E.Tag);
            Le16(Out, E.Type);
            Le32(Out, E.Count);
            Le32(Out, E.Value == 0xFFFFFFFF ? PayloadAt : E.Value);
        }
        At += 2 + 12 * std::uint32_t(D.size()) + 4;
        Le32(Out, I + 1 < Directories.size() ? At : LoopBack ? 8 : 0);
    }
    Out.insert(Out.end(), Payload.begin(), Payload.end());
    return Out;
}

TEST(CameraRawLoader, CR2Previews)
{
    TTempDir Dir;
    const std::vector<std::uint8_t> Jpeg = MakeJpegBytes(Dir, 64, 40);
    const std::uint32_t Size = std::uint32_t(Jpeg.size());
    const std::vector<TEntry> JpegIfd = {{256, 3, 1, 64}, {257, 3, 1, 40}, {259, 3, 1, 6},
                                         {273, 4, 1, 0xFFFFFFFF}, {274, 3, 1, 6}, {279, 4, 1, Size}};
    const std::vector<TEntry> Uncompressed = {{256, 3, 1, 64}, {257, 3, 1, 40}, {259, 3, 1, 1},
                                              {273, 4, 1, 0xFFFFFFFF}, {279, 4, 1, Size}};
    const std::vector<TEntry> NoCompression = {{256, 3, 1, 64}, {257, 3, 1, 40}, {273, 4, 1, 0xFFFFFFFF}, {279, 4, 1, Size}};
    std::vector<std::uint8_t> BigEndian = MakeTiff({JpegIfd}, Jpeg);
    BigEndian[0] = BigEndian[1] = 'M';
    struct TCase {
        const char* Name;
        std::vector<std::uint8_t> File;
        int Width, Height;  // 0: fails
    };
    const TCase Cases[] = {
        {"preview in the first IFD, turned clockwise", MakeTiff({JpegIfd}, Jpeg), 40, 64},
        {"first IFD not JPEG, no TIFF plug-in", MakeTiff({Uncompressed, JpegIfd}, Jpeg), 40, 64},
        {"IFD without compression tag skipped", MakeTiff({NoCompression}, Jpeg), 0, 0},
        {"big-endian", BigEndian, 0, 0},
        {"chain that loops", MakeTiff({NoCompression, NoCompression}, Jpeg, true), 0, 0},
        {"header only", {'I', 'I', 42, 0, 8, 0, 0, 0}, 0, 0},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const auto File = Dir / "raw.cr2";
        WriteBytes(File, Case.File);
        TLinearBitmap Image;
        std::string Error;
        try {
            Image.LoadFromFile(File.string());
        } catch (const ELinearBitmap& E) {
            Error = E.Message();
        }
        if (Case.Width == 0) {
            EXPECT_EQ(Error, "Unsupported file format");
        } else {
            EXPECT_EQ(Error, "");
            EXPECT_EQ(Image.Width(), Case.Width);
            EXPECT_EQ(Image.Height(), Case.Height);
        }
    }
}

TEST(CameraRawLoader, RawDateTime)
{
    TTempDir Dir;
    const std::string Date = "2024:02:29 13:45:30";
    std::vector<std::uint8_t> Text(Date.begin(), Date.end());
    Text.push_back(0);
    const std::vector<TEntry> Dated = {{306, 2, std::uint32_t(Text.size()), 0xFFFFFFFF}};
    const std::vector<TEntry> Undated = {{256, 3, 1, 64}};
    std::vector<std::uint8_t> BadText(Text);
    BadText[4] = '-';
    WriteBytes(Dir / "dated.cr2", MakeTiff({Undated, Dated}, Text));
    WriteBytes(Dir / "undated.cr2", MakeTiff({Undated}, {}));
    WriteBytes(Dir / "bad.cr2", MakeTiff({Dated}, BadText));
    WriteBytes(Dir / "mm.cr2", {'M', 'M', 0, 42, 0, 0, 0, 8});
    // 2024-02-29 is day 45351 after 1899-12-30.
    EXPECT_DOUBLE_EQ(TCR2Loader::ReadRawDateTime((Dir / "dated.cr2").string()), 45351 + (13 * 3600 + 45 * 60 + 30) / 86400.0);
    EXPECT_EQ(TCR2Loader::ReadRawDateTime((Dir / "undated.cr2").string()), 0);
    EXPECT_THROW(TCR2Loader::ReadRawDateTime((Dir / "bad.cr2").string()), Exception);
    EXPECT_THROW(TCR2Loader::ReadRawDateTime((Dir / "mm.cr2").string()), ELinearBitmap);
}

// A box: size, four-letter type, 16 bytes, then the payload (so the JPEG starts 20 bytes
// after the type code).
void Box(std::vector<std::uint8_t>& Out, const char* Type, const std::vector<std::uint8_t>& Payload)
{
    const std::uint32_t Size = 4 + 4 + 16 + std::uint32_t(Payload.size());
    for (int I = 3; I >= 0; --I)
        Out.push_back(std::uint8_t(Size >> (8 * I)));
    Out.insert(Out.end(), Type, Type + 4);
    Out.insert(Out.end(), 16, 0);
    Out.insert(Out.end(), Payload.begin(), Payload.end());
}

struct TWanted {
    TWanted(int W, int H) { JPEGLoader().MaxDecodeWidth = W, JPEGLoader().MaxDecodeHeight = H; }
    ~TWanted() { JPEGLoader().MaxDecodeWidth = JPEGLoader().MaxDecodeHeight = INT_MAX; }
};

TEST(CameraRawLoader, CR3ChoosesTheSmallestImageThatCovers)
{
    TTempDir Dir;
    std::vector<std::uint8_t> File;
    Box(File, "ftyp", {'c', 'r', 'x', ' '});
    // CMT1 holds a TIFF header right after its type code.
    File.insert(File.end(), {0, 0, 0, 0, 'C', 'M', 'T', '1'});
    const std::vector<std::uint8_t> Tiff = MakeTiff({{{274, 3, 1, 1}}}, {});
    File.insert(File.end(), Tiff.begin(), Tiff.end());
    Box(File, "THMB", MakeJpegBytes(Dir, 160, 120));
    Box(File, "PRVW", MakeJpegBytes(Dir, 1620, 1080));
    File.insert(File.end(), 70000, 0);  // the full image lies in a later chunk
    File.insert(File.end(), {0, 0, 0, 0, 'm', 'd', 'a', 't', 1, 2, 3});
    const std::vector<std::uint8_t> Full = MakeJpegBytes(Dir, 2400, 1600);
    File.insert(File.end(), Full.begin(), Full.end());
    WriteBytes(Dir / "raw.cr3", File);

    const struct {
        int WantW, WantH, Width, Height;
    } Cases[] = {{1920, 1080, 2400, 1600}, {1200, 800, 1620, 1080}, {120, 120, 160, 120}, {INT_MAX, INT_MAX, 2400, 1600}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(std::to_string(Case.WantW) + "x" + std::to_string(Case.WantH));
        TWanted Wanted(Case.WantW, Case.WantH);
        TLinearBitmap Image;
        Image.LoadFromFile((Dir / "raw.cr3").string());
        EXPECT_EQ(Image.Width(), Case.Width);
        EXPECT_EQ(Image.Height(), Case.Height);
    }
    // Without an image the search ends at the end of the file.
    WriteBytes(Dir / "empty.cr3", std::vector<std::uint8_t>(100000, 'x'));
    TLinearBitmap Image;
    EXPECT_THROW(Image.LoadFromFile((Dir / "empty.cr3").string()), Exception);
}

TEST(CameraRawLoader, CR3FullOfFalseMarkersEndsSoon)
{
    // Every "mdat" is followed by the start of a JPEG stream that the decoder rejects at
    // once (a second start-of-image marker). Each try copies the rest of the file, so
    // without a bound the quarter million tries would copy hundreds of gigabytes.
    TTempDir Dir;
    std::vector<std::uint8_t> File;
    const std::uint8_t Marker[] = {'m', 'd', 'a', 't', 0xFF, 0xD8, 0xFF, 0xD8};
    while (File.size() < (2u << 20))
        File.insert(File.end(), std::begin(Marker), std::end(Marker));
    WriteBytes(Dir / "false.cr3", File);
    TLinearBitmap Image;
    try {
        Image.LoadFromFile((Dir / "false.cr3").string());
        ADD_FAILURE();
    } catch (const Exception& Error) {
        EXPECT_EQ(Error.Message(), "Error in bitmap data");
    }
    EXPECT_FALSE(Image.Present());
}

}  // namespace
}  // namespace tavrolin::test
