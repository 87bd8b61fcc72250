#include "imaging/GIFLoader.h"

#include "imaging/LoaderUtils.h"
#include "imaging/PNGLoader.h"
#include "platform/TextTable.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace tavrolin {

namespace {

const char* const DataErrorSymbol = "SBitmapDataError";

// One GIF code is at least 3 bits and stands for at most 4096 pixels, so a frame cannot
// have more pixels than this many per byte of file.
constexpr std::int64_t MaxPixelsPerFileByte = 11000;

struct TMemoryInput {
    const std::uint8_t* Data;
    std::size_t Size;
    std::size_t At;
};

int ReadMemory(GifFileType* File, GifByteType* Buffer, int Count)
{
    auto* In = static_cast<TMemoryInput*>(File->UserData);
    const std::size_t Got = std::min<std::size_t>(std::size_t(Count), In->Size - In->At);
    if (Got > 0)
        std::memcpy(Buffer, In->Data + In->At, Got);
    In->At += Got;
    return int(Got);
}

int WriteMemory(GifFileType* File, const GifByteType* Buffer, int Count)
{
    auto* Out = static_cast<std::vector<std::uint8_t>*>(File->UserData);
    Out->insert(Out->end(), Buffer, Buffer + Count);
    return Count;
}

struct TDecoderCloser {
    void operator()(GifFileType* File) const
    {
        int Error = 0;
        DGifCloseFile(File, &Error);
    }
};

[[noreturn]] void FailWith(int ErrorCode)
{
    const char* Text = GifErrorString(ErrorCode);
    throw ELinearBitmap(ProgramMessage(DataErrorSymbol) + (Text ? std::string(": ") + Text : std::string()));
}

void Require(bool Condition, const char* Message)
{
    if (!Condition)
        throw ELinearBitmap(Message);
}

}  // namespace

std::int64_t TGIFLoader::ReadGIF(const std::uint8_t* Data, std::size_t Size, TLinearBitmap& Image)
{
    TMemoryInput Input{Data, Size, 0};
    int Error = 0;
    std::unique_ptr<GifFileType, TDecoderCloser> File(DGifOpen(&Input, ReadMemory, &Error));
    if (!File)
        FailWith(Error);
    int Transparent = -1;
    for (;;) {
        GifRecordType Record;
        if (DGifGetRecordType(File.get(), &Record) == GIF_ERROR)
            FailWith(File->Error);
        if (Record == TERMINATE_RECORD_TYPE)
            throw ELinearBitmap(ProgramMessage(DataErrorSymbol));
        if (Record == EXTENSION_RECORD_TYPE) {
            int Code = 0;
            GifByteType* Block = nullptr;
            if (DGifGetExtension(File.get(), &Code, &Block) == GIF_ERROR)
                FailWith(File->Error);
            if (Code == GRAPHICS_EXT_FUNC_CODE && Block && Block[0] >= 4) {
                GraphicsControlBlock Control;
                if (DGifExtensionToGCB(Block[0], Block + 1, &Control) == GIF_OK)
                    Transparent = Control.TransparentColor;
            }
            while (Block) {
                if (DGifGetExtensionNext(File.get(), &Block) == GIF_ERROR)
                    FailWith(File->Error);
            }
            continue;
        }
        if (Record != IMAGE_DESC_RECORD_TYPE)
            continue;
        if (DGifGetImageDesc(File.get()) == GIF_ERROR)
            FailWith(File->Error);
        const GifImageDesc& Desc = File->Image;
        const ColorMapObject* Map = Desc.ColorMap ? Desc.ColorMap : File->SColorMap;
        const int W = Desc.Width, H = Desc.Height;
        Require(W >= 1 && H >= 1, DataErrorSymbol);
        Require(std::int64_t(W) * H <= std::int64_t(Size) * MaxPixelsPerFileByte, DataErrorSymbol);
        // The frame is placed on the logical screen when it fits there.
        const bool OnScreen = Desc.Left >= 0 && Desc.Top >= 0 && Desc.Left + W <= File->SWidth &&
                              Desc.Top + H <= File->SHeight &&
                              std::int64_t(File->SWidth) * File->SHeight <= std::int64_t(Size) * MaxPixelsPerFileByte;
        const int ScreenW = OnScreen ? File->SWidth : W, ScreenH = OnScreen ? File->SHeight : H;
        const int Left = OnScreen ? Desc.Left : 0, Top = OnScreen ? Desc.Top : 0;
        TLinearBitmap Result(ScreenW, ScreenH, pfIndexed8);
        std::uint8_t* Palette = Result.Palette();
        std::memset(Palette, 0, PaletteBytes);
        if (Map)
            for (int I = 0; I < Map->ColorCount && I < 256; ++I) {
                Palette[3 * I] = Map->Colors[I].Blue;
                Palette[3 * I + 1] = Map->Colors[I].Green;
                Palette[3 * I + 2] = Map->Colors[I].Red;
            }
        Result.FillBytes(std::uint8_t(Transparent >= 0 ? Transparent : File->SBackGroundColor));
        std::vector<GifPixelType> Line(static_cast<std::size_t>(W));
        auto ReadRow = [&](int Y) {
            if (DGifGetLine(File.get(), Line.data(), W) == GIF_ERROR)
                FailWith(File->Error);
            std::memcpy(Result.PixelAddress(Left, Top + Y), Line.data(), std::size_t(W));
        };
        if (Desc.Interlace) {
            static const int Start[4] = {0, 4, 2, 1}, Step[4] = {8, 8, 4, 2};
            for (int Pass = 0; Pass < 4; ++Pass)
                for (int Y = Start[Pass]; Y < H; Y += Step[Pass])
                    ReadRow(Y);
        } else {
            for (int Y = 0; Y < H; ++Y)
                ReadRow(Y);
        }
        Image.TakeOver(Result);
        if (Transparent < 0 || Transparent > 255)
            return -1;
        const std::uint8_t* T = Image.Palette() + 3 * Transparent;
        return std::int64_t(MakeColor(T[2], T[1], T[0]));
    }
}

std::vector<std::uint8_t> TGIFLoader::EncodeGIF(const TLinearBitmap& Source)
{
    if (!Source.Present())
        throw ELinearBitmap(ProgramMessage("SInvalidBitmapSize"));
    if (Source.Width() > 65535 || Source.Height() > 65535)
        throw ELinearBitmap(ProgramMessage("SInvalidBitmapSize"));
    TLinearBitmap Indexed;
    if (Source.PixelFormat() == pfIndexed8) {
        Indexed.Assign(Source);
    } else if (Source.PixelFormat() == pfGray16) {
        Indexed.Assign(Source);
        Indexed.ConvertPixelFormat(pfIndexed8);
    } else {
        TLinearBitmap Colour;
        Colour.Assign(Source);
        Colour.ConvertPixelFormat(pfBGR24);
        ReduceColors(Colour, Indexed);
    }
    // 1 + the last entry after entry 0 that is not black decides 1, 4 or 8 bits.
    int Used = 2;
    for (int I = 255; I >= 1; --I) {
        const std::uint8_t* C = Indexed.Palette() + 3 * I;
        if (C[0] | C[1] | C[2]) {
            Used = I + 1;
            break;
        }
    }
    const int Bits = Used <= 2 ? 1 : Used <= 16 ? 4 : 8;
    const int Colours = 1 << Bits;
    // Pixels past the written palette have a black entry; they take the darkest one in range.
    int Darkest = 0;
    for (int I = 1; I < Colours; ++I) {
        const std::uint8_t* C = Indexed.Palette() + 3 * I;
        const std::uint8_t* D = Indexed.Palette() + 3 * Darkest;
        if (C[0] * C[0] + C[1] * C[1] + C[2] * C[2] < D[0] * D[0] + D[1] * D[1] + D[2] * D[2])
            Darkest = I;
    }
    std::uint8_t Remap[256];
    for (int I = 0; I < 256; ++I)
        Remap[I] = std::uint8_t(I < Colours ? I : Darkest);

    std::vector<std::uint8_t> Out;
    int Error = 0;
    GifFileType* File = EGifOpen(&Out, WriteMemory, &Error);
    if (!File)
        FailWith(Error);
    ColorMapObject* Map = GifMakeMapObject(Colours, nullptr);
    bool Ok = Map != nullptr;
    if (Ok)
        for (int I = 0; I < Colours; ++I) {
            const std::uint8_t* C = Indexed.Palette() + 3 * I;
            Map->Colors[I] = GifColorType{C[2], C[1], C[0]};
        }
    const int W = Indexed.Width(), H = Indexed.Height();
    Ok = Ok && EGifPutScreenDesc(File, W, H, Bits, 0, Map) == GIF_OK;
    Ok = Ok && EGifPutImageDesc(File, 0, 0, W, H, false, nullptr) == GIF_OK;
    std::vector<GifPixelType> Line(static_cast<std::size_t>(W));
    for (int Y = 0; Ok && Y < H; ++Y) {
        const std::uint8_t* Row = Indexed.ScanLine(Y);
        for (int X = 0; X < W; ++X)
            Line[std::size_t(X)] = Remap[Row[X]];
        Ok = EGifPutLine(File, Line.data(), W) == GIF_OK;
    }
    const int WriteError = Ok ? 0 : File->Error;
    GifFreeMapObject(Map);
    if (EGifCloseFile(File, &Error) == GIF_ERROR && Ok)
        FailWith(Error);
    if (!Ok)
        throw ELinearBitmap(ProgramMessage("SGifWriteError", {GifErrorString(WriteError) ? GifErrorString(WriteError) : ""}));
    return Out;
}

TGIFLoader& GIFLoader()
{
    static TGIFLoader Loader;
    return Loader;
}

bool TGIFLoader::CanLoad(const std::string& Extension) { return Extension == "GIF"; }
bool TGIFLoader::CanSave(const std::string& Extension) { return Extension == "GIF"; }
std::string TGIFLoader::GetLoadFilter() { return "Graphics Interchange Format (*.gif)|*.gif"; }

void TGIFLoader::LoadFromStream(TBaseStream& Stream, const std::string&, TLinearBitmap& Image)
{
    PNGLoader().ForgetImage(Image);
    TransparentColor = -1;
    const std::vector<std::uint8_t> Data = ReadAllBytes(Stream);
    TransparentColor = ReadGIF(Data.data(), Data.size(), Image);
}

void TGIFLoader::SaveToStream(TBaseStream& Stream, const std::string&, const TLinearBitmap& Image)
{
    WriteBytes(Stream, EncodeGIF(Image));
}

void TGIFLoader::LoadFromFile(const std::string& FileName, const std::string& Extension, TLinearBitmap& Image)
{
    LoadFileAsStream(FileName, Extension, Image);
}

void TGIFLoader::SaveToFile(const std::string& FileName, const std::string& Extension, const TLinearBitmap& Image)
{
    SaveFileAsStream(FileName, Extension, Image);
}

}  // namespace tavrolin
