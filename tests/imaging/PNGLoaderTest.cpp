// The PNG and MNG reader and writer: conformance with libpng on a generated corpus, the
// reader's error cases on hand-built files, and round trips of the writer.

#include "LoaderTestSupport.h"
#include "support/TempDir.h"

#include "imaging/ImageLoaders.h"
#include "imaging/LinarBitmap.h"
#include "imaging/LoaderUtils.h"
#include "imaging/PNGLoader.h"
#include "streams/MemStream.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstring>

namespace tavrolin::test {
namespace {

// libpng as the reference: palette and low gray depths expanded, 16-bit samples cut to
// their high byte, gray turned into RGB; tRNS is left out unless the palette carries it.
struct TReference {
    TRgba Pixels;
    int ColorType = 0;
    int Warnings = 0;
};

void CountWarning(png_structp Png, png_const_charp)
{
    ++*static_cast<int*>(png_get_error_ptr(Png));
}

void RaiseError(png_structp Png, png_const_charp Message)
{
    std::fprintf(stderr, "libpng: %s\n", Message);
    png_longjmp(Png, 1);
}

bool LibpngDecode(const std::filesystem::path& File, TReference& Out)
{
    FILE* F = std::fopen(File.c_str(), "rb");
    if (!F)
        return false;
    png_structp Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &Out.Warnings, RaiseError, CountWarning);
    png_infop Info = png_create_info_struct(Png);
    std::vector<std::uint8_t> Data;
    std::vector<png_bytep> Rows;
    if (setjmp(png_jmpbuf(Png))) {
        png_destroy_read_struct(&Png, &Info, nullptr);
        std::fclose(F);
        return false;
    }
    png_init_io(Png, F);
    png_read_info(Png, Info);
    Out.ColorType = png_get_color_type(Png, Info);
    const int Depth = png_get_bit_depth(Png, Info);
    if (Out.ColorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(Png);
    if ((Out.ColorType & PNG_COLOR_MASK_COLOR) == 0 && Depth < 8)
        png_set_expand_gray_1_2_4_to_8(Png);
    png_set_strip_16(Png);
    if ((Out.ColorType & PNG_COLOR_MASK_COLOR) == 0)
        png_set_gray_to_rgb(Png);
    png_set_interlace_handling(Png);
    png_read_update_info(Png, Info);
    const int W = int(png_get_image_width(Png, Info)), H = int(png_get_image_height(Png, Info));
    const int Channels = png_get_channels(Png, Info);
    const std::size_t Stride = png_get_rowbytes(Png, Info);
    Data.resize(Stride * std::size_t(H));
    for (int Y = 0; Y < H; ++Y)
        Rows.push_back(Data.data() + Stride * std::size_t(Y));
    png_read_image(Png, Rows.data());
    png_read_end(Png, nullptr);
    png_destroy_read_struct(&Png, &Info, nullptr);
    std::fclose(F);
    Out.Pixels = {W, H, {}};
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X) {
            const std::uint8_t* P = Rows[std::size_t(Y)] + X * Channels;
            Out.Pixels.Pixels.insert(Out.Pixels.Pixels.end(), {P[0], P[1], P[2], Channels == 4 ? P[3] : std::uint8_t(255)});
        }
    return true;
}

void ReadFile(const std::filesystem::path& File, TLinearBitmap& Image, TPNGImageInfo& Info)
{
    TFileStream Stream(File.string(), faRead);
    TPNGLoader::ReadPNG(Stream, Image, Info, true);
}

TEST(PNGLoader, CorpusDecodesLikeLibpng)
{
    TTempDir Dir;
    std::string Output;
    ASSERT_EQ(RunProgram("/usr/bin/python3", {TestDataPath("imaging/make_png_corpus.py").string(), Dir.Path().string()},
                         &Output),
              0)
        << Output;
    int Checked = 0;
    for (const auto& Entry : std::filesystem::directory_iterator(Dir.Path())) {
        SCOPED_TRACE(Entry.path().filename().string());
        TReference Reference;
        ASSERT_TRUE(LibpngDecode(Entry.path(), Reference));
        TLinearBitmap Image;
        TPNGImageInfo Info;
        ReadFile(Entry.path(), Image, Info);
        const bool HasAlpha = (Reference.ColorType & PNG_COLOR_MASK_ALPHA) != 0;
        EXPECT_EQ(HasAlpha, Info.AlphaPlane != nullptr);
        EXPECT_EQ(CompareRgba(Reference.Pixels, ToRgba(Image, Info.AlphaPlane.get()), HasAlpha), "");
        ++Checked;
    }
    EXPECT_GT(Checked, 100);
}

// A PNG put together chunk by chunk, so that every field can be wrong on purpose.
struct TChunk {
    std::string Type;
    std::vector<std::uint8_t> Data;
};

std::vector<std::uint8_t> Be32Bytes(std::uint32_t V)
{
    return {std::uint8_t(V >> 24), std::uint8_t(V >> 16), std::uint8_t(V >> 8), std::uint8_t(V)};
}

std::vector<std::uint8_t> Header(std::uint32_t W, std::uint32_t H, int Depth, int ColorType, int Interlace = 0,
                                 int Filter = 0)
{
    std::vector<std::uint8_t> D = Be32Bytes(W);
    const auto HB = Be32Bytes(H);
    D.insert(D.end(), HB.begin(), HB.end());
    D.insert(D.end(), {std::uint8_t(Depth), std::uint8_t(ColorType), 0, std::uint8_t(Filter), std::uint8_t(Interlace)});
    return D;
}

std::vector<std::uint8_t> Zlib(const std::vector<std::uint8_t>& Raw)
{
    uLongf Size = compressBound(uLong(Raw.size()));
    std::vector<std::uint8_t> Out(Size);
    compress2(Out.data(), &Size, Raw.data(), uLong(Raw.size()), 9);
    Out.resize(Size);
    return Out;
}

std::vector<std::uint8_t> Assemble(const std::vector<TChunk>& Chunks, bool MNG = false)
{
    std::vector<std::uint8_t> Out = MNG ? std::vector<std::uint8_t>{138, 77, 78, 71, 13, 10, 26, 10}
                                        : std::vector<std::uint8_t>{137, 80, 78, 71, 13, 10, 26, 10};
    for (const TChunk& C : Chunks) {
        const auto L = Be32Bytes(std::uint32_t(C.Data.size()));
        Out.insert(Out.end(), L.begin(), L.end());
        Out.insert(Out.end(), C.Type.begin(), C.Type.end());
        Out.insert(Out.end(), C.Data.begin(), C.Data.end());
        uLong Crc = crc32(0, reinterpret_cast<const Bytef*>(C.Type.data()), 4);
        if (!C.Data.empty())
            Crc = crc32(Crc, C.Data.data(), uInt(C.Data.size()));
        const auto CB = Be32Bytes(std::uint32_t(Crc));
        Out.insert(Out.end(), CB.begin(), CB.end());
    }
    return Out;
}

// Splits compressed data into Parts IDAT chunks.
std::vector<TChunk> Idat(const std::vector<std::uint8_t>& Compressed, int Parts = 1)
{
    std::vector<TChunk> Chunks;
    const std::size_t Step = (Compressed.size() + std::size_t(Parts) - 1) / std::size_t(Parts);
    for (std::size_t At = 0; At < Compressed.size(); At += Step)
        Chunks.push_back({"IDAT", std::vector<std::uint8_t>(Compressed.begin() + std::ptrdiff_t(At),
                                                            Compressed.begin() + std::ptrdiff_t(std::min(At + Step, Compressed.size())))});
    return Chunks;
}

// 4 x 2 RGB, filter None rows.
std::vector<std::uint8_t> RgbRows()
{
    std::vector<std::uint8_t> Raw;
    for (int Y = 0; Y < 2; ++Y) {
        Raw.push_back(0);
        for (int X = 0; X < 4; ++X)
            Raw.insert(Raw.end(), {std::uint8_t(X * 60), std::uint8_t(Y * 100), std::uint8_t(X + Y)});
    }
    return Raw;
}

std::vector<TChunk> RgbFile(int Parts = 1)
{
    std::vector<TChunk> Chunks{{"IHDR", Header(4, 2, 8, 2)}};
    for (const TChunk& C : Idat(Zlib(RgbRows()), Parts))
        Chunks.push_back(C);
    Chunks.push_back({"IEND", {}});
    return Chunks;
}

std::string LoadError(const std::vector<std::uint8_t>& Bytes, TLinearBitmap* Result = nullptr,
                      TPNGImageInfo* ResultInfo = nullptr, bool Keep = true)
{
    TByteSpanStream Stream(Bytes.data(), Bytes.size());
    TLinearBitmap Image;
    TPNGImageInfo Info;
    try {
        TPNGLoader::ReadPNG(Stream, Image, Info, Keep);
    } catch (const Exception& Error) {
        return Error.Message();
    }
    if (Result)
        Result->TakeOver(Image);
    if (ResultInfo)
        *ResultInfo = std::move(Info);
    return "";
}

TEST(PNGLoader, ReaderCases)
{
    auto WithCorruptByte = [](std::vector<std::uint8_t> Bytes, std::size_t At) {
        Bytes[At] ^= 0x40;
        return Bytes;
    };
    const std::vector<std::uint8_t> Plain = Assemble(RgbFile());
    const std::vector<std::uint8_t> Split = Assemble(RgbFile(3));
    // Offsets: signature 8, IHDR chunk 25, then the first IDAT: length 4, type 4, data.
    const std::size_t FirstIdatData = 8 + 25 + 8;
    std::vector<TChunk> Unknown = RgbFile();
    Unknown.insert(Unknown.begin() + 1, TChunk{"ABCD", {1, 2, 3}});
    std::vector<TChunk> Private = RgbFile();
    Private.insert(Private.begin() + 1, TChunk{"prVt", {1, 2, 3}});
    std::vector<TChunk> BadAdler{{"IHDR", Header(4, 2, 8, 2)}};
    {
        std::vector<std::uint8_t> Z = Zlib(RgbRows());
        Z.back() ^= 1;
        BadAdler.push_back({"IDAT", Z});
        BadAdler.push_back({"IEND", {}});
    }
    std::vector<std::uint8_t> BadFilterRows = RgbRows();
    BadFilterRows[0] = 7;
    std::vector<std::uint8_t> BadZlib = Zlib(RgbRows());
    BadZlib[0] = 0x79;
    std::vector<std::uint8_t> Short = RgbRows();
    Short.resize(Short.size() - 3);
    // The rows in a stored block that is not the last, then a block of the reserved type.
    std::vector<std::uint8_t> BadTail = {0x78, 0x01, 0x00};
    {
        const std::vector<std::uint8_t> Rows = RgbRows();
        const unsigned N = unsigned(Rows.size());
        BadTail.insert(BadTail.end(), {std::uint8_t(N), std::uint8_t(N >> 8), std::uint8_t(~N), std::uint8_t(~N >> 8)});
        BadTail.insert(BadTail.end(), Rows.begin(), Rows.end());
        BadTail.insert(BadTail.end(), {0x07, 0, 0, 0, 0});
    }

    struct TCase {
        const char* Name;
        std::vector<std::uint8_t> File;
        std::string Error;
    };
    const std::vector<TCase> Cases = {
        {"plain", Plain, ""},
        {"split IDAT", Split, ""},
        {"private ancillary chunk", Assemble(Private), ""},
        {"MNG signature", Assemble(RgbFile(), true), ""},
        {"bad signature", WithCorruptByte(Plain, 1), "Invalid PNG header"},
        {"empty file", {}, "Invalid PNG header"},
        {"bad CRC in IHDR", WithCorruptByte(Plain, 8 + 8 + 2), "CRC error"},
        {"bad byte in first IDAT", WithCorruptByte(Split, FirstIdatData), "CRC error"},
        {"bad byte in last IDAT", WithCorruptByte(Split, Split.size() - 12 - 5), "CRC error"},
        {"unknown critical chunk", Assemble(Unknown), "Unsupported PNG data"},
        {"no IHDR at all", Assemble({{"IEND", {}}}), "Unsupported PNG data"},
        {"IHDR without data", Assemble({{"IHDR", Header(4, 2, 8, 2)}, {"IEND", {}}}), "Unsupported PNG data"},
        {"IDAT before IHDR", Assemble({{"IDAT", Zlib(RgbRows())}, {"IHDR", Header(4, 2, 8, 2)}}), "Invalid PNG data"},
        {"IHDR of 12 bytes", Assemble({{"IHDR", std::vector<std::uint8_t>(12, 1)}}), "Invalid PNG data"},
        {"RGB at depth 4", Assemble({{"IHDR", Header(4, 2, 4, 2)}}), "Invalid PNG data"},
        {"colour type 5", Assemble({{"IHDR", Header(4, 2, 8, 5)}}), "Invalid PNG data"},
        {"interlace method 2", Assemble({{"IHDR", Header(4, 2, 8, 2, 2)}}), "Invalid PNG data"},
        {"filter method 64 in PNG", Assemble({{"IHDR", Header(4, 2, 8, 2, 0, 64)}}), "Invalid PNG data"},
        {"width 0", Assemble({{"IHDR", Header(0, 2, 8, 2)}}), "Invalid PNG data"},
        {"huge size for a small file", Assemble({{"IHDR", Header(40000, 40000, 8, 0)}, {"IDAT", Zlib(RgbRows())}}),
         "Invalid PNG data"},
        {"too large for memory", Assemble({{"IHDR", Header(0x7FFFFFFF, 0x7FFFFFFF, 8, 6)}}), "Out of memory"},
        {"bad zlib header", Assemble({{"IHDR", Header(4, 2, 8, 2)}, {"IDAT", BadZlib}, {"IEND", {}}}),
         "Invalid PNG data"},
        {"unknown filter type", Assemble({{"IHDR", Header(4, 2, 8, 2)}, {"IDAT", Zlib(BadFilterRows)}, {"IEND", {}}}),
         "Invalid PNG data"},
        {"image data ends early", Assemble({{"IHDR", Header(4, 2, 8, 2)}, {"IDAT", Zlib(Short)}, {"IEND", {}}}),
         "Invalid PNG data"},
        {"bad Adler-32", Assemble(BadAdler), "Adler32 error"},
        {"damaged block after the rows", Assemble({{"IHDR", Header(4, 2, 8, 2)}, {"IDAT", BadTail}, {"IEND", {}}}),
         "Invalid PNG data"},
    };
    TLinearBitmap Reference;
    ASSERT_EQ(LoadError(Plain, &Reference), "");
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TLinearBitmap Image;
        EXPECT_EQ(LoadError(Case.File, &Image), Case.Error);
        if (Case.Error.empty()) {
            EXPECT_EQ(CompareRgba(ToRgba(Reference), ToRgba(Image), false), "");
        }
    }
}

TEST(PNGLoader, SampleMappingAndTransparency)
{
    // 1-bit gray: palette 0 and 255, values 0 and 1.
    TLinearBitmap Gray1;
    ASSERT_EQ(LoadError(Assemble({{"IHDR", Header(3, 1, 1, 0)}, {"IDAT", Zlib({0, 0b10100000})}, {"IEND", {}}}),
                        &Gray1),
              "");
    EXPECT_EQ(Gray1.PixelFormat(), pfIndexed8);
    EXPECT_EQ(std::vector<int>({Gray1.Pixels()[0], Gray1.Pixels()[1], Gray1.Pixels()[2]}), std::vector<int>({1, 0, 1}));
    EXPECT_EQ(Gray1.Palette()[3], 255);
    EXPECT_EQ(Gray1.Palette()[0], 0);

    // 16-bit gray keeps all 16 bits, low byte first.
    TLinearBitmap Gray16;
    ASSERT_EQ(LoadError(Assemble({{"IHDR", Header(1, 1, 16, 0)}, {"IDAT", Zlib({0, 0x12, 0x34})}, {"IEND", {}}}),
                        &Gray16),
              "");
    EXPECT_EQ(Gray16.PixelFormat(), pfGray16);
    EXPECT_EQ(Gray16.Pixels()[0], 0x34);
    EXPECT_EQ(Gray16.Pixels()[1], 0x12);

    // 16-bit RGB keeps the high bytes.
    TLinearBitmap Rgb16;
    ASSERT_EQ(LoadError(Assemble({{"IHDR", Header(1, 1, 16, 2)}, {"IDAT", Zlib({0, 1, 2, 3, 4, 5, 6})}, {"IEND", {}}}),
                        &Rgb16),
              "");
    EXPECT_EQ(std::vector<int>({Rgb16.Pixels()[0], Rgb16.Pixels()[1], Rgb16.Pixels()[2]}), std::vector<int>({5, 3, 1}));

    // A palette with tRNS 255, 255, 0: transparent index 2 with and without alpha kept.
    const std::vector<TChunk> Palette = {{"IHDR", Header(1, 1, 8, 3)},
                                         {"PLTE", {1, 2, 3, 4, 5, 6, 7, 8, 9}},
                                         {"tRNS", {255, 255, 0}},
                                         {"gAMA", Be32Bytes(45455)},
                                         {"IDAT", Zlib({0, 2})},
                                         {"IEND", {}}};
    for (bool Keep : {false, true}) {
        TLinearBitmap Image;
        TPNGImageInfo Info;
        ASSERT_EQ(LoadError(Assemble(Palette), &Image, &Info, Keep), "");
        EXPECT_EQ(Info.TransparentValue, 2);
        EXPECT_EQ(Info.PaletteAlpha.has_value(), Keep);
        EXPECT_DOUBLE_EQ(Info.Gamma, 0.45455);
        EXPECT_EQ(Image.Palette()[6], 9);  // entry 2 stored blue first
        EXPECT_EQ(Info.BitsPerPixel, 8);
    }

    // A gray image keeps its gray palette; a PLTE chunk is only a suggestion for it.
    for (bool Keep : {false, true}) {
        TLinearBitmap Image;
        TPNGImageInfo Info;
        ASSERT_EQ(LoadError(Assemble({{"IHDR", Header(2, 1, 8, 0)}, {"PLTE", {9, 8, 7}}, {"IDAT", Zlib({0, 5, 6})},
                                      {"IEND", {}}}),
                            &Image, &Info, Keep),
                  "");
        EXPECT_TRUE(Image.IsGrayscale());
        ASSERT_EQ(Info.SuggestedPalette.has_value(), Keep);
        if (Keep) {
            EXPECT_EQ((*Info.SuggestedPalette)[0], 7);
        }
    }

    // RGBA: alpha plane only when alpha is kept.
    const std::vector<TChunk> Rgba = {{"IHDR", Header(1, 1, 8, 6)}, {"IDAT", Zlib({0, 10, 20, 30, 40})}, {"IEND", {}}};
    for (bool Keep : {false, true}) {
        TPNGImageInfo Info;
        TLinearBitmap Image;
        ASSERT_EQ(LoadError(Assemble(Rgba), &Image, &Info, Keep), "");
        ASSERT_EQ(Info.AlphaPlane != nullptr, Keep);
        if (Keep) {
            EXPECT_EQ(Info.AlphaPlane->Pixels()[0], 40);
        }
    }
}

// Reads what the writer made back through libpng and counts its warnings.
void ExpectLibpngClean(const std::filesystem::path& File)
{
    TReference Reference;
    ASSERT_TRUE(LibpngDecode(File, Reference));
    EXPECT_EQ(Reference.Warnings, 0);
    std::string Output;
    EXPECT_EQ(RunProgram("/usr/bin/pngcheck", {File.string()}, &Output), 0) << Output;
}

TEST(PNGLoader, WriterRoundTrips)
{
    TTempDir Dir;
    struct TCase {
        const char* Name;
        TPixelFormat Format;
        bool Alpha;
        std::uint8_t LowDepth;  // BitsPerPixel kept from a read, 0 for none
        const char* Extension;
    };
    const TCase Cases[] = {
        {"rgb", pfBGR24, false, 0, "PNG"},      {"rgba", pfBGR24, true, 0, "PNG"},
        {"palette", pfIndexed8, false, 0, "PNG"}, {"gray", pfIndexed8, false, 0, "PNG"},
        {"gray alpha", pfIndexed8, true, 0, "PNG"}, {"gray16", pfGray16, false, 0, "PNG"},
        {"palette at 4 bits", pfIndexed8, false, 4, "PNG"}, {"rgb mng", pfBGR24, false, 0, "MNG"},
        {"rgba mng", pfBGR24, true, 0, "MNG"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TLinearBitmap Image = MakeTestImage(33, 17);
        if (Case.Format == pfIndexed8 && std::string(Case.Name).find("gray") != std::string::npos) {
            ConvertToGrayscale(Image, 1);
        } else if (Case.Format == pfIndexed8) {
            Image.ConvertPixelFormat(pfIndexed8);
            if (Case.LowDepth)
                for (int I = 0; I < Image.Width() * Image.Height(); ++I)
                    Image.Pixels()[I] &= 15;
        } else if (Case.Format == pfGray16) {
            TLinearBitmap Wide(33, 17, pfGray16);
            for (int I = 0; I < 33 * 17; ++I) {
                Wide.Pixels()[2 * I] = std::uint8_t(I * 7);
                Wide.Pixels()[2 * I + 1] = std::uint8_t(I);
            }
            Image.TakeOver(Wide);
        }
        TPNGImageInfo Info;
        Info.BitsPerPixel = Case.LowDepth;
        if (Case.Alpha) {
            Info.AlphaPlane = std::make_unique<TLinearBitmap>(MakeTestImage(33, 17, pfIndexed8));
            Info.AlphaPlane->SetPalette(GrayPalette());
        }
        const std::filesystem::path File = Dir / (std::string("out-") + Case.Name + "." + Case.Extension);
        {
            TFileStream Out(File.string(), faRead | faWrite | faCreate);
            TPNGLoader::WritePNG(Out, Image, Info, std::string(Case.Extension) == "MNG");
        }
        if (std::string(Case.Extension) == "PNG")
            ExpectLibpngClean(File);
        TLinearBitmap Back;
        TPNGImageInfo BackInfo;
        ReadFile(File, Back, BackInfo);
        EXPECT_EQ(Back.PixelFormat(), Image.PixelFormat());
        if (Image.PixelFormat() == pfGray16) {
            EXPECT_EQ(std::memcmp(Back.Pixels(), Image.Pixels(), std::size_t(Image.Size())), 0);
        }
        EXPECT_EQ(CompareRgba(ToRgba(Image, Info.AlphaPlane.get()), ToRgba(Back, BackInfo.AlphaPlane.get()), Case.Alpha),
                  "");
        if (Case.LowDepth) {
            EXPECT_EQ(BackInfo.BitsPerPixel, Case.LowDepth);
        }
    }
}

TEST(PNGLoader, WriterRejects)
{
    TMemStream Out;
    TLinearBitmap Wide(4, 4, pfBGRX32);
    TPNGImageInfo None;
    try {
        TPNGLoader::WritePNG(Out, Wide, None, false);
        ADD_FAILURE();
    } catch (const ELinearBitmap& Error) {
        EXPECT_EQ(Error.Message(), "Unsupported pixel format");
    }
    TLinearBitmap Image = MakeTestImage(4, 6);
    TPNGImageInfo Info;
    Info.AlphaPlane = std::make_unique<TLinearBitmap>(6, 4, pfIndexed8);
    try {
        TPNGLoader::WritePNG(Out, Image, Info, false);
        ADD_FAILURE();
    } catch (const ELinearBitmap& Error) {
        EXPECT_EQ(Error.Message(), "Invalid alpha channel format or dimensions");
    }
}

// The registry path: what a read found is applied only to the image it was read into,
// and follows that image through a rotation.
TEST(PNGLoader, KeptInfoStaysWithItsImage)
{
    TTempDir Dir;
    TPNGLoader& Loader = PNGLoader();
    const bool WasKeeping = Loader.KeepTransparency;
    Loader.KeepTransparency = true;
    const std::filesystem::path Source = Dir / "rgba.png";
    {
        TLinearBitmap Image = MakeTestImage(5, 3);
        TPNGImageInfo Info;
        Info.AlphaPlane = std::make_unique<TLinearBitmap>(MakeTestImage(5, 3, pfIndexed8));
        Info.AlphaPlane->SetPalette(GrayPalette());
        TFileStream Out(Source.string(), faRead | faWrite | faCreate);
        TPNGLoader::WritePNG(Out, Image, Info, false);
    }
    TLinearBitmap Picture;
    Picture.LoadFromFile(Source.string());
    ASSERT_NE(Loader.AlphaPlane(), nullptr);
    const TRgba Before = ToRgba(Picture, Loader.AlphaPlane());

    // Another image saved now gets no alpha.
    TLinearBitmap Other = MakeTestImage(5, 3);
    Other.SaveToFile((Dir / "other.png").string());
    // The picture rotated together with its alpha keeps its transparency.
    RotateRight90(Picture);
    Loader.TransformKeptAlpha(Picture, [](TLinearBitmap& Alpha) { RotateRight90(Alpha); });
    Picture.SaveToFile((Dir / "rotated.png").string());

    TLinearBitmap Back;
    Back.LoadFromFile((Dir / "other.png").string());
    EXPECT_EQ(Loader.AlphaPlane(), nullptr);
    Back.LoadFromFile((Dir / "rotated.png").string());
    ASSERT_NE(Loader.AlphaPlane(), nullptr);
    RotateLeft90(Back);
    TLinearBitmap Alpha;
    Alpha.Assign(*Loader.AlphaPlane());
    RotateLeft90(Alpha);
    EXPECT_EQ(CompareRgba(Before, ToRgba(Back, &Alpha), true), "");
    Loader.KeepTransparency = WasKeeping;
}

TEST(PNGLoader, MaskAndBlend)
{
    TLinearBitmap Image(2, 1, pfBGR24);
    const std::uint8_t Pixels[6] = {1, 2, 3, 9, 9, 9};
    std::memcpy(Image.Pixels(), Pixels, 6);
    const TLinearBitmap Mask = TPNGLoader::MaskFromTransparentValue(Image, std::int32_t(MakeColor(3, 2, 1)));
    EXPECT_EQ(Mask.Pixels()[0], 0);
    EXPECT_EQ(Mask.Pixels()[1], 255);
    TLinearBitmap Alpha(2, 1, pfIndexed8);
    Alpha.Pixels()[0] = 0;
    Alpha.Pixels()[1] = 128;
    TPNGLoader::BlendOntoColor(Image, Alpha, MakeColor(255, 255, 255));
    EXPECT_EQ(Image.Pixels()[0], 255);
    EXPECT_EQ(Image.Pixels()[3], (255 * 127 + 128 * 9) / 255);
    TLinearBitmap Gray(1, 1, pfGray16);
    EXPECT_THROW(TPNGLoader::MaskFromTransparentValue(Gray, 0), ELinearBitmap);
}

}  // namespace
}  // namespace tavrolin::test
