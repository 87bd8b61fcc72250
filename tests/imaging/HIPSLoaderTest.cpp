// The HIPS reader on hand-made headers of each pixel format.

#include "LoaderTestSupport.h"

#include "imaging/HIPSLoader.h"
#include "imaging/LinarBitmap.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>

namespace tavrolin::test {
namespace {

std::vector<std::uint8_t> Bytes(const std::string& Text) { return {Text.begin(), Text.end()}; }

void AppendFloat(std::vector<std::uint8_t>& Out, float Value, bool BigEndian)
{
    std::uint32_t Bits = std::bit_cast<std::uint32_t>(Value);
    for (int I = 0; I < 4; ++I)
        Out.push_back(std::uint8_t(BigEndian ? Bits >> (24 - 8 * I) : Bits >> (8 * I)));
}

// A HIPS-2 header for a 2 x 1 image.
std::vector<std::uint8_t> Header(const std::string& Format, int Planes)
{
    return Bytes("HIPS\nname\nseq\n1\ndate\n1\n2\n1\n2\n0\n0\n" + Format + "\n" + std::to_string(Planes) +
                 "\n4\nHIST5\nhello1\nparam one\n.\n");
}

TEST(HIPSLoader, PixelFormats)
{
    std::vector<std::uint8_t> Byte = Header("0", 1);
    Byte.insert(Byte.end(), {10, 200});
    std::vector<std::uint8_t> Rgb = Header("35", 1);
    Rgb.insert(Rgb.end(), {1, 2, 3, 4, 5, 6});
    std::vector<std::uint8_t> Floats = Header("37", 1);
    for (float V : {1.4f, 2.6f, 300.f, -5.f, 7.5f, 8.5f})
        AppendFloat(Floats, V, false);
    std::vector<std::uint8_t> GrayFloat = Header("3", 1);
    for (float V : {12.f, 99.6f})
        AppendFloat(GrayFloat, V, true);
    std::vector<std::uint8_t> Planar = Header("3", 2);
    for (float V : {1.f, 2.f, 3.f, 4.f})
        AppendFloat(Planar, V, false);
    std::vector<std::uint8_t> Old = Bytes("HIPS\nname\nseq\n1\ndate\n1\n2\n8\nx\nx\nx\nx\n");
    Old.insert(Old.end(), {7, 9});

    struct TCase {
        const char* Name;
        std::vector<std::uint8_t> File;
        TPixelFormat Format;
        std::vector<int> Pixels;  // the pixel bytes
    };
    const TCase Cases[] = {
        {"8-bit", Byte, pfIndexed8, {10, 200}},
        {"old 8-bit header", Old, pfIndexed8, {7, 9}},
        {"RGB bytes", Rgb, pfBGR24, {3, 2, 1, 6, 5, 4}},
        {"RGB floats in file order", Floats, pfBGR24, {1, 3, 255, 0, 8, 8}},
        {"gray floats big-endian", GrayFloat, pfIndexed8, {12, 100}},
        {"two float planes", Planar, pfBGR24, {0, 3, 1, 0, 4, 2}},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TLinearBitmap Image;
        ReadHIPS(Case.File.data(), Case.File.size(), Image);
        ASSERT_EQ(Image.PixelFormat(), Case.Format);
        EXPECT_EQ(Image.Width(), 2);
        EXPECT_EQ(Image.Height(), 1);
        std::vector<int> Actual(Image.Pixels(), Image.Pixels() + Image.Size());
        EXPECT_EQ(Actual, Case.Pixels);
    }
}

TEST(HIPSLoader, DamagedFiles)
{
    std::vector<std::uint8_t> Short = Header("35", 1);
    Short.insert(Short.end(), {1, 2, 3});
    const std::pair<const char*, std::pair<std::vector<std::uint8_t>, std::string>> Cases[] = {
        {"empty", {{}, "Error in bitmap data"}},
        {"unknown pixel format", {Header("36", 1), "Unsupported bitmap format"}},
        {"old header not 8 bits", {Bytes("HIPS\nn\ns\n1\nd\n1\n2\n16\n"), "Unsupported bitmap format"}},
        {"data too short", {Short, "Error in bitmap data"}},
        {"no frame count", {Bytes(std::string(300, '\n')), "Error in bitmap data"}},
        {"huge size", {Bytes("HIPS\nn\ns\n1\nd\n100000\n100000\n100000\n100000\n0\n0\n0\n1\n0\n0\n0\n.\n"),
                       "Out of memory"}},
    };
    for (const auto& [Name, Case] : Cases) {
        SCOPED_TRACE(Name);
        TLinearBitmap Image;
        std::string Error;
        try {
            ReadHIPS(Case.first.data(), Case.first.size(), Image);
        } catch (const ELinearBitmap& E) {
            Error = E.Message();
        }
        EXPECT_EQ(Error, Case.second);
    }
}

}  // namespace
}  // namespace tavrolin::test
