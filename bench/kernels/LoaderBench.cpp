// The PNG and JPEG loaders side by side with libpng and libjpeg-turbo, on the files of
// the folder named by TAVROLIN_LOADER_CORPUS (photo.png, screen.png, photo.jpg; made by
// bench/bench-loaders.sh). All work happens in memory. Counters: "bytes" is the
// encoded size.
#include "imaging/JPEGLoader.h"
#include "imaging/LinarBitmap.h"
#include "imaging/LoaderUtils.h"
#include "imaging/PNGLoader.h"
#include "streams/MemStream.h"

#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <png.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace tavrolin;

std::vector<std::uint8_t> ReadCorpusFile(const std::string& Name)
{
    const char* Folder = std::getenv("TAVROLIN_LOADER_CORPUS");
    std::ifstream In(std::string(Folder ? Folder : ".") + "/" + Name, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

struct TMemoryReader {
    const std::uint8_t* Data;
    std::size_t Size, At;
};

void ReadFromMemory(png_structp Png, png_bytep Out, png_size_t Count)
{
    auto* R = static_cast<TMemoryReader*>(png_get_io_ptr(Png));
    if (R->Size - R->At < Count)
        png_error(Png, "short");
    std::memcpy(Out, R->Data + R->At, Count);
    R->At += Count;
}

void WriteToVector(png_structp Png, png_bytep Data, png_size_t Count)
{
    auto* Out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(Png));
    Out->insert(Out->end(), Data, Data + Count);
}

void FlushNothing(png_structp) {}

// libpng with the transforms our reader also does: 16 to 8 bits, palette kept.
void LibpngDecode(const std::vector<std::uint8_t>& File, std::vector<std::uint8_t>& Pixels)
{
    png_structp Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop Info = png_create_info_struct(Png);
    TMemoryReader Reader{File.data(), File.size(), 0};
    png_set_read_fn(Png, &Reader, ReadFromMemory);
    png_read_info(Png, Info);
    png_set_strip_16(Png);
    png_set_bgr(Png);
    const int Passes = png_set_interlace_handling(Png);
    png_read_update_info(Png, Info);
    const std::size_t Stride = png_get_rowbytes(Png, Info);
    const std::uint32_t Height = png_get_image_height(Png, Info);
    Pixels.resize(Stride * Height);
    for (int Pass = 0; Pass < Passes; ++Pass)
        for (std::uint32_t Y = 0; Y < Height; ++Y)
            png_read_row(Png, Pixels.data() + Stride * Y, nullptr);
    png_read_end(Png, nullptr);
    png_destroy_read_struct(&Png, &Info, nullptr);
}

void LibpngEncode(const TLinearBitmap& Image, int Level, std::vector<std::uint8_t>& Out)
{
    png_structp Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop Info = png_create_info_struct(Png);
    png_set_write_fn(Png, &Out, WriteToVector, FlushNothing);
    png_set_compression_level(Png, Level);
    png_set_IHDR(Png, Info, png_uint_32(Image.Width()), png_uint_32(Image.Height()), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(Png, Info);
    png_set_bgr(Png);
    for (int Y = 0; Y < Image.Height(); ++Y)
        png_write_row(Png, const_cast<png_bytep>(Image.ScanLine(Y)));
    png_write_end(Png, nullptr);
    png_destroy_write_struct(&Png, &Info);
}

void LibjpegDecode(const std::vector<std::uint8_t>& File, int Denominator, std::vector<std::uint8_t>& Pixels)
{
    jpeg_decompress_struct Info;
    jpeg_error_mgr Errors;
    Info.err = jpeg_std_error(&Errors);
    jpeg_create_decompress(&Info);
    jpeg_mem_src(&Info, File.data(), static_cast<unsigned long>(File.size()));
    jpeg_read_header(&Info, TRUE);
    Info.scale_num = 1;
    Info.scale_denom = unsigned(Denominator);
    Info.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&Info);
    const std::size_t Stride = std::size_t(Info.output_width) * 3;
    Pixels.resize(Stride * Info.output_height);
    while (Info.output_scanline < Info.output_height) {
        JSAMPROW Row = Pixels.data() + Stride * Info.output_scanline;
        jpeg_read_scanlines(&Info, &Row, 1);
    }
    jpeg_finish_decompress(&Info);
    jpeg_destroy_decompress(&Info);
}

void PngDecode(benchmark::State& State, const std::string& Name, bool Ours)
{
    const std::vector<std::uint8_t> File = ReadCorpusFile(Name);
    for (auto _ : State) {
        if (Ours) {
            TByteSpanStream Stream(File.data(), File.size());
            TLinearBitmap Image;
            TPNGImageInfo Info;
            TPNGLoader::ReadPNG(Stream, Image, Info, true);
            benchmark::DoNotOptimize(Image.Pixels());
        } else {
            // A new block each time, as the image of our loader is.
            std::vector<std::uint8_t> Pixels;
            LibpngDecode(File, Pixels);
            benchmark::DoNotOptimize(Pixels.data());
        }
    }
    State.counters["bytes"] = double(File.size());
}

void PngEncode(benchmark::State& State, const std::string& Name, bool Ours)
{
    const std::vector<std::uint8_t> File = ReadCorpusFile(Name);
    TByteSpanStream Stream(File.data(), File.size());
    TLinearBitmap Image;
    TPNGImageInfo Info;
    TPNGLoader::ReadPNG(Stream, Image, Info, false);
    Info.Clear();
    std::size_t Bytes = 0;
    for (auto _ : State) {
        if (Ours) {
            TMemStream Out;
            TPNGLoader::WritePNG(Out, Image, Info, false);
            Bytes = std::size_t(Out.Size());
        } else {
            std::vector<std::uint8_t> Out;
            LibpngEncode(Image, 6, Out);
            Bytes = Out.size();
        }
    }
    State.counters["bytes"] = double(Bytes);
}

void JpegDecode(benchmark::State& State, int Denominator, bool Ours)
{
    const std::vector<std::uint8_t> File = ReadCorpusFile("photo.jpg");
    TJPEGLoader& Loader = JPEGLoader();
    for (auto _ : State) {
        if (Ours) {
            // The wanted size that makes the loader pick the same scale.
            Loader.MaxDecodeWidth = Denominator == 1 ? INT_MAX : 1;
            Loader.MaxDecodeHeight = Denominator == 1 ? INT_MAX : 1;
            TByteSpanStream Stream(File.data(), File.size());
            TLinearBitmap Image;
            Loader.LoadFromStream(Stream, "JPG", Image);
            benchmark::DoNotOptimize(Image.Pixels());
        } else {
            std::vector<std::uint8_t> Pixels;
            LibjpegDecode(File, Denominator, Pixels);
            benchmark::DoNotOptimize(Pixels.data());
        }
    }
    Loader.MaxDecodeWidth = Loader.MaxDecodeHeight = INT_MAX;
    State.counters["bytes"] = double(File.size());
}

const bool Registered = [] {
    if (!std::getenv("TAVROLIN_LOADER_CORPUS"))
        return false;
    for (const char* Name : {"photo.png", "screen.png"}) {
        const std::string Tag = std::string(Name).substr(0, std::string(Name).find('.'));
        benchmark::RegisterBenchmark(("Loader/PngDecode/" + Tag + "/ours").c_str(), PngDecode, Name, true)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Loader/PngDecode/" + Tag + "/libpng").c_str(), PngDecode, Name, false)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Loader/PngEncode/" + Tag + "/ours").c_str(), PngEncode, Name, true)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Loader/PngEncode/" + Tag + "/libpng6").c_str(), PngEncode, Name, false)
            ->Unit(benchmark::kMillisecond);
    }
    for (int Denominator : {1, 8}) {
        const std::string Scale = "1_" + std::to_string(Denominator);
        benchmark::RegisterBenchmark(("Loader/JpegDecode/" + Scale + "/ours").c_str(), JpegDecode, Denominator, true)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Loader/JpegDecode/" + Scale + "/libjpeg").c_str(), JpegDecode, Denominator,
                                     false)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace
