#include "imaging/JPEGCodec.h"

#include "platform/TextTable.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

#include <jpeglib.h>

namespace tavrolin {

namespace {

// libjpeg's error_exit must not return; it jumps back to the call that armed JumpBuffer,
// which then destroys the library object and raises.
struct TErrorManager {
    jpeg_error_mgr Public;
    std::jmp_buf JumpBuffer;
    char Message[JMSG_LENGTH_MAX];
};

void ErrorExit(j_common_ptr Info)
{
    auto* Manager = reinterpret_cast<TErrorManager*>(Info->err);
    (*Info->err->format_message)(Info, Manager->Message);
    std::longjmp(Manager->JumpBuffer, 1);
}

// Warnings (damaged but decodable data) are not shown; the library goes on.
void OutputMessage(j_common_ptr) {}

void InstallErrorManager(TErrorManager& Manager, j_common_ptr Info)
{
    Info->err = jpeg_std_error(&Manager.Public);
    Manager.Public.error_exit = ErrorExit;
    Manager.Public.output_message = OutputMessage;
    Manager.Message[0] = 0;
}

// Working memory the library may take for one image (whole-image coefficient buffers of
// progressive files); above it the library reports an error instead of allocating.
constexpr long MaxLibraryMemory = 1024L * 1024 * 1024;
constexpr std::int64_t MaxImageBytes = 2147483646;
// No JPEG stream holds more pixels per byte than this (one 8 x 8 block takes at least a bit
// or two per component); far above what real files reach.
constexpr std::int64_t MaxPixelsPerFileByte = 4096;

struct TVectorDestination {
    jpeg_destination_mgr Public;
    std::vector<std::uint8_t>* Out;
    std::size_t Start;
};

void InitDestination(j_compress_ptr Info)
{
    auto* D = reinterpret_cast<TVectorDestination*>(Info->dest);
    D->Out->resize(D->Start + 65536);
    D->Public.next_output_byte = D->Out->data() + D->Start;
    D->Public.free_in_buffer = 65536;
}

boolean EmptyOutputBuffer(j_compress_ptr Info)
{
    auto* D = reinterpret_cast<TVectorDestination*>(Info->dest);
    const std::size_t Used = D->Out->size();
    D->Out->resize(Used * 2);
    D->Public.next_output_byte = D->Out->data() + Used;
    D->Public.free_in_buffer = D->Out->size() - Used;
    return TRUE;
}

void TermDestination(j_compress_ptr Info)
{
    auto* D = reinterpret_cast<TVectorDestination*>(Info->dest);
    D->Out->resize(D->Out->size() - D->Public.free_in_buffer);
}

// Adobe writes CMYK inverted; plain CMYK files are rare enough that this is the one kept.
void CMYKRowToBGR(const std::uint8_t* CMYK, std::uint8_t* BGR, int Width, bool Inverted)
{
    for (int X = 0; X < Width; ++X) {
        int C = CMYK[4 * X], M = CMYK[4 * X + 1], Y = CMYK[4 * X + 2], K = CMYK[4 * X + 3];
        if (!Inverted) {
            C = 255 - C;
            M = 255 - M;
            Y = 255 - Y;
            K = 255 - K;
        }
        BGR[3 * X] = static_cast<std::uint8_t>((Y * K + 127) / 255);
        BGR[3 * X + 1] = static_cast<std::uint8_t>((M * K + 127) / 255);
        BGR[3 * X + 2] = static_cast<std::uint8_t>((C * K + 127) / 255);
    }
}

int ScaledSize(int Full, int Denominator) { return (Full + Denominator - 1) / Denominator; }

}  // namespace

int ChooseJPEGScale(int FullWidth, int FullHeight, int MaxWidth, int MaxHeight)
{
    int Denominator = 1;
    while (Denominator < 8 && ScaledSize(FullWidth, Denominator) / 2 >= MaxWidth &&
           ScaledSize(FullHeight, Denominator) / 2 >= MaxHeight)
        Denominator *= 2;
    return Denominator;
}

void DecodeJPEG(const std::uint8_t* Data, std::size_t Size, int MaxWidth, int MaxHeight,
                const TJPEGAllocate& Allocate, TJPEGHeader& Full)
{
    jpeg_decompress_struct Info;
    TErrorManager Errors;
    InstallErrorManager(Errors, reinterpret_cast<j_common_ptr>(&Info));
    // Everything that must survive a longjmp is set up before setjmp and not changed after.
    std::vector<std::uint8_t> CMYKRow;
    if (setjmp(Errors.JumpBuffer)) {
        jpeg_destroy_decompress(&Info);
        throw EInvalidJPEG(Errors.Message);
    }
    jpeg_create_decompress(&Info);
    Info.mem->max_memory_to_use = MaxLibraryMemory;
    jpeg_mem_src(&Info, Data, static_cast<unsigned long>(Size));
    jpeg_read_header(&Info, TRUE);
    Full = {int(Info.image_width), int(Info.image_height), Info.num_components};

    // Even damaged data that the library pads out must have some bytes behind its size.
    if (std::int64_t(Full.Width) * Full.Height > std::int64_t(Size) * MaxPixelsPerFileByte) {
        jpeg_destroy_decompress(&Info);
        throw EInvalidJPEG(ProgramMessage("SBitmapDataError"));
    }
    const int Denominator = ChooseJPEGScale(Full.Width, Full.Height, MaxWidth, MaxHeight);
    Info.scale_num = 1;
    Info.scale_denom = unsigned(Denominator);
    Info.dct_method = Denominator == 8 ? JDCT_IFAST : JDCT_ISLOW;
    const bool Gray = Info.jpeg_color_space == JCS_GRAYSCALE;
    const bool CMYK = Info.jpeg_color_space == JCS_CMYK || Info.jpeg_color_space == JCS_YCCK;
    Info.out_color_space = Gray ? JCS_GRAYSCALE : CMYK ? JCS_CMYK : JCS_EXT_BGR;
    jpeg_calc_output_dimensions(&Info);
    const int Width = int(Info.output_width), Height = int(Info.output_height);
    const int PixelBytes = Gray ? 1 : 3;
    if (Width < 1 || Height < 1 || std::int64_t(Width) * Height * PixelBytes > MaxImageBytes) {
        jpeg_destroy_decompress(&Info);
        throw EInvalidJPEG(ProgramMessage(Width < 1 || Height < 1 ? "SBitmapDataError" : "SOutOfMemory"));
    }
    // Allocate may raise; no library state is live across it that a throw would leak
    // beyond the object destroyed here.
    std::uint8_t* Pixels = nullptr;
    try {
        Pixels = Allocate(Width, Height, Gray);
    } catch (...) {
        jpeg_destroy_decompress(&Info);
        throw;
    }
    if (CMYK)
        CMYKRow.resize(std::size_t(Width) * 4);
    const bool Inverted = Info.saw_Adobe_marker;
    jpeg_start_decompress(&Info);
    const std::size_t Stride = std::size_t(Width) * PixelBytes;
    while (Info.output_scanline < Info.output_height) {
        std::uint8_t* Row = Pixels + Stride * Info.output_scanline;
        if (CMYK) {
            JSAMPROW Rows[1] = {CMYKRow.data()};
            jpeg_read_scanlines(&Info, Rows, 1);
            CMYKRowToBGR(CMYKRow.data(), Row, Width, Inverted);
        } else {
            JSAMPROW Rows[1] = {Row};
            jpeg_read_scanlines(&Info, Rows, 1);
        }
    }
    jpeg_finish_decompress(&Info);
    jpeg_destroy_decompress(&Info);
}

void EncodeJPEG(const std::uint8_t* Pixels, int Width, int Height, bool Gray, int Quality,
                std::vector<std::uint8_t>& Out)
{
    jpeg_compress_struct Info;
    TErrorManager Errors;
    InstallErrorManager(Errors, reinterpret_cast<j_common_ptr>(&Info));
    TVectorDestination Destination{};
    Destination.Out = &Out;
    Destination.Start = Out.size();
    if (setjmp(Errors.JumpBuffer)) {
        jpeg_destroy_compress(&Info);
        Out.resize(Destination.Start);
        throw Exception(ProgramMessage("SJpegWriteError", {Errors.Message}));
    }
    jpeg_create_compress(&Info);
    Destination.Public.init_destination = InitDestination;
    Destination.Public.empty_output_buffer = EmptyOutputBuffer;
    Destination.Public.term_destination = TermDestination;
    Info.dest = &Destination.Public;
    Info.image_width = JDIMENSION(Width);
    Info.image_height = JDIMENSION(Height);
    Info.input_components = Gray ? 1 : 3;
    Info.in_color_space = Gray ? JCS_GRAYSCALE : JCS_EXT_BGR;
    jpeg_set_defaults(&Info);
    jpeg_set_quality(&Info, Quality < 1 ? 1 : Quality > 100 ? 100 : Quality, TRUE);
    jpeg_start_compress(&Info, TRUE);
    const std::size_t Stride = std::size_t(Width) * (Gray ? 1 : 3);
    while (Info.next_scanline < Info.image_height) {
        JSAMPROW Rows[1] = {const_cast<std::uint8_t*>(Pixels + Stride * Info.next_scanline)};
        jpeg_write_scanlines(&Info, Rows, 1);
    }
    jpeg_finish_compress(&Info);
    jpeg_destroy_compress(&Info);
}

}  // namespace tavrolin
