// Metafiles: our writer's files read back, hand-made WMF and EMF records played, damage.

#include "LoaderTestSupport.h"
#include "support/TempDir.h"

#include "imaging/LoaderUtils.h"
#include "imaging/MetafilePlayer.h"
#include "imaging/WMFLoader.h"

#include <gtest/gtest.h>

namespace tavrolin::test {
namespace {

void W16(std::vector<std::uint8_t>& Out, std::initializer_list<int> Words)
{
    for (int W : Words)
        PutLe16(Out, unsigned(W) & 0xFFFF);
}

// A WMF record: size in words, function, parameters.
void Record(std::vector<std::uint8_t>& Out, int Function, std::initializer_list<int> Params)
{
    PutLe32(Out, std::uint32_t(3 + Params.size()));
    W16(Out, {Function});
    W16(Out, Params);
}

std::vector<std::uint8_t> HandMadeWMF()
{
    std::vector<std::uint8_t> Out;
    const int Placeable[10] = {0xCDD7, 0x9AC6, 0, 0, 0, 100, 50, 96, 0, 0};
    int Checksum = 0;
    for (int W : Placeable) {
        W16(Out, {W});
        Checksum ^= W;
    }
    W16(Out, {Checksum, 1, 9, 0x300, 0, 0, 2, 0, 0, 0});
    Record(Out, 0x020B, {0, 0});
    Record(Out, 0x020C, {50, 100});
    Record(Out, 0x02FC, {0, 0x00FF, 0x0000, 0});  // solid red brush
    Record(Out, 0x012D, {0});
    Record(Out, 0x02FA, {5, 0, 0, 0, 0});  // null pen
    Record(Out, 0x012D, {1});
    Record(Out, 0x041B, {40, 50, 10, 10});  // rectangle left 10, top 10, right 50, bottom 40
    Record(Out, 0x02FC, {0, 0xFF00, 0x0000, 0});  // solid green brush
    Record(Out, 0x012D, {2});
    Record(Out, 0x0324, {3, 60, 10, 90, 10, 90, 40});  // triangle
    Record(Out, 0, {});
    return Out;
}

std::vector<std::uint8_t> HandMadeEMF()
{
    std::vector<std::uint8_t> Out;
    auto R32 = [&Out](std::initializer_list<std::uint32_t> Values) {
        for (std::uint32_t V : Values)
            PutLe32(Out, V);
    };
    R32({1, 88, 0, 0, 99, 49, 0, 0, 2646, 1323, 0x464D4520, 0x10000, 0, 6});
    W16(Out, {3, 0});
    R32({0, 0, 0, 100, 50, 26, 13});
    R32({39, 24, 1, 0, 0x00FF0000, 0});  // blue brush into handle 1
    R32({37, 12, 1});
    R32({37, 12, 0x80000008});  // stock null pen
    R32({42, 24, 0, 0, 100, 50});  // ellipse over the whole picture
    R32({14, 20, 0, 16, 20});
    return Out;
}

TEST(WMFLoader, PlaysRecords)
{
    TWMFLoader Loader;
    Loader.BackgroundColor = MakeColor(255, 255, 255);
    struct TProbe {
        int X, Y;
        std::uint32_t Rgb;
    };
    const struct {
        const char* Name;
        std::vector<std::uint8_t> File;
        int Width, Height;
        std::vector<TProbe> Probes;
    } Cases[] = {
        {"wmf", HandMadeWMF(), 100, 50, {{20, 20, 0xFF0000}, {5, 5, 0xFFFFFF}, {85, 15, 0x00FF00}, {65, 35, 0xFFFFFF}}},
        {"emf", HandMadeEMF(), 100, 50, {{50, 25, 0x0000FF}, {1, 1, 0xFFFFFF}}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TLinearBitmap Image;
        Loader.ReadMetafile(Case.File.data(), Case.File.size(), Image);
        ASSERT_EQ(Image.Width(), Case.Width);
        ASSERT_EQ(Image.Height(), Case.Height);
        EXPECT_EQ(Image.PixelFormat(), pfIndexed8);  // few colours
        const TRgba Pixels = ToRgba(Image);
        for (const TProbe& P : Case.Probes) {
            const std::uint8_t* Q = &Pixels.Pixels[std::size_t(P.Y * Case.Width + P.X) * 4];
            EXPECT_EQ(std::uint32_t(Q[0] << 16 | Q[1] << 8 | Q[2]), P.Rgb) << P.X << "," << P.Y;
        }
    }
}

TEST(WMFLoader, DrawsText)
{
    std::vector<std::uint8_t> File;
    const int Placeable[10] = {0xCDD7, 0x9AC6, 0, 0, 0, 80, 30, 96, 0, 0};
    int Checksum = 0;
    for (int W : Placeable) {
        W16(File, {W});
        Checksum ^= W;
    }
    W16(File, {Checksum, 1, 9, 0x300, 0, 0, 1, 0, 0, 0});
    Record(File, 0x02FB, {-16, 0, 0, 0, 700, 0, 0, 0, 'S' | 'a' << 8, 'n' | 's' << 8, 0, 0});
    Record(File, 0x012D, {0});
    Record(File, 0x0102, {1});  // transparent text background
    Record(File, 0x0521, {4, 'T' | 'e' << 8, 'x' | 't' << 8, 5, 5});
    Record(File, 0, {});
    TWMFLoader Loader;
    TLinearBitmap Image;
    Loader.ReadMetafile(File.data(), File.size(), Image);
    const TRgba Pixels = ToRgba(Image);
    int Dark = 0;
    for (std::size_t I = 0; I < Pixels.Pixels.size(); I += 4)
        Dark += Pixels.Pixels[I] < 128;
    EXPECT_GT(Dark, 20);
}

TEST(WMFLoader, WriterRoundTrips)
{
    TTempDir Dir;
    for (const char* Extension : {"emf", "wmf"}) {
        for (TPixelFormat Format : {pfBGR24, pfIndexed8}) {
            SCOPED_TRACE(std::string(Extension) + " " + std::to_string(int(Format)));
            const TLinearBitmap Image = MakeTestImage(37, 19, Format);
            const auto File = Dir / (std::string("out.") + Extension);
            Image.SaveToFile(File.string());
            TLinearBitmap Back;
            Back.LoadFromFile(File.string());
            EXPECT_EQ(CompareRgba(ToRgba(Image), ToRgba(Back), false), "");
        }
    }
}

TEST(WMFLoader, DamagedFiles)
{
    const std::vector<std::uint8_t> Wmf = HandMadeWMF();
    std::vector<std::uint8_t> Oversized = HandMadeEMF();
    Oversized[88 + 4] = 0xF0;  // the first record claims more than the file holds
    const std::pair<const char*, std::vector<std::uint8_t>> Cases[] = {
        {"empty", {}},
        {"cut in a record", std::vector<std::uint8_t>(Wmf.begin(), Wmf.begin() + 67)},
        {"record larger than the file", Oversized},
        {"no size at all", std::vector<std::uint8_t>(Wmf.begin() + 22, Wmf.begin() + 40)},
    };
    TWMFLoader Loader;
    for (const auto& [Name, Bytes] : Cases) {
        SCOPED_TRACE(Name);
        TLinearBitmap Image;
        try {
            Loader.ReadMetafile(Bytes.data(), Bytes.size(), Image);
            ADD_FAILURE();
        } catch (const ELinearBitmap& Error) {
            EXPECT_EQ(Error.Message(), "Invalid metafile");
        }
    }
}

}  // namespace
}  // namespace tavrolin::test
