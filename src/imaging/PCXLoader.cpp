#include "imaging/PCXLoader.h"

#include "imaging/LinarBitmap.h"
#include "imaging/LoaderUtils.h"
#include "imaging/PNGLoader.h"
#include "platform/TextTable.h"

#include <cstring>

namespace tavrolin {

namespace {

const char* const DataErrorSymbol = "SBitmapDataError";
const char* const FormatErrorSymbol = "SUnsupportedFormat";

[[noreturn]] void Fail(const char* Symbol) { throw ELinearBitmap(ProgramMessage(Symbol)); }

// Runs of at most 63 bytes; a single byte below 192 stands for itself.
void EncodeRun(const std::uint8_t* Bytes, std::size_t Count, std::size_t Step, std::vector<std::uint8_t>& Out)
{
    std::size_t I = 0;
    while (I < Count) {
        const std::uint8_t Value = Bytes[I * Step];
        std::size_t Run = 1;
        while (I + Run < Count && Run < 63 && Bytes[(I + Run) * Step] == Value)
            ++Run;
        if (Run == 1 && Value < 192) {
            Out.push_back(Value);
        } else {
            Out.push_back(std::uint8_t(0xC0 + Run));
            Out.push_back(Value);
        }
        I += Run;
    }
}

}  // namespace

void ReadPCX(const std::uint8_t* Data, std::size_t Size, TLinearBitmap& Image)
{
    TByteCursor In(Data, Size, Fail);
    const std::uint8_t* H = In.Take(128, FormatErrorSymbol);
    const int Planes = H[65];
    In.Require(H[0] == 10 && H[1] == 5 && H[2] == 1 && H[3] == 8 && (Planes == 1 || Planes == 3), FormatErrorSymbol);
    auto Word = [H](int At) { return int(H[At] | (H[At + 1] << 8)); };
    const int XMin = Word(4), YMin = Word(6), XMax = Word(8), YMax = Word(10);
    const int BytesPerLine = Word(66);
    In.Require(XMax >= XMin && YMax >= YMin && BytesPerLine >= 1, DataErrorSymbol);
    const int Width = XMax - XMin + 1, Height = YMax - YMin + 1;
    In.Require(Width <= BytesPerLine, DataErrorSymbol);
    In.Require(std::int64_t(BytesPerLine) * Height * Planes <= MaxImageBytes, "SOutOfMemory");
    // Every run code gives at least one byte, and the data must cover the whole image.
    const std::size_t Total = std::size_t(BytesPerLine) * std::size_t(Height) * std::size_t(Planes);
    In.Require(Total / 63 <= In.Remaining(), DataErrorSymbol);

    std::vector<std::uint8_t> Plain(Total);
    std::size_t Done = 0;
    while (Done < Total) {
        std::uint8_t Byte = In.U8(DataErrorSymbol);
        std::size_t Count = 1;
        if (Byte >= 192) {
            Count = Byte & 63;
            if (Count == 0)
                Count = 1;
            Byte = In.U8(DataErrorSymbol);
        }
        In.Require(Count <= Total - Done, DataErrorSymbol);
        std::memset(Plain.data() + Done, Byte, Count);
        Done += Count;
    }

    TLinearBitmap Result(Width, Height, Planes == 1 ? pfIndexed8 : pfBGR24);
    for (int Y = 0; Y < Height; ++Y) {
        const std::uint8_t* Row = Plain.data() + std::size_t(Y) * BytesPerLine * Planes;
        std::uint8_t* Dest = Result.ScanLine(Y);
        if (Planes == 1) {
            std::memcpy(Dest, Row, std::size_t(Width));
            continue;
        }
        for (int X = 0; X < Width; ++X) {
            Dest[3 * X] = Row[2 * BytesPerLine + X];
            Dest[3 * X + 1] = Row[BytesPerLine + X];
            Dest[3 * X + 2] = Row[X];
        }
    }
    if (Planes == 1) {
        Result.SetPalette(GrayPalette());
        // The palette follows the data behind the marker byte 12.
        while (In.Remaining() > 768) {
            if (In.U8(DataErrorSymbol) != 12)
                continue;
            const std::uint8_t* P = In.Take(768, DataErrorSymbol);
            std::uint8_t* Palette = Result.Palette();
            for (int I = 0; I < 256; ++I) {
                Palette[3 * I] = P[3 * I + 2];
                Palette[3 * I + 1] = P[3 * I + 1];
                Palette[3 * I + 2] = P[3 * I];
            }
            break;
        }
    }
    Image.TakeOver(Result);
}

std::vector<std::uint8_t> EncodePCX(const TLinearBitmap& Image)
{
    if (Image.Width() > 32767 || Image.Height() > 32767 || !Image.Present())
        throw ELinearBitmap(ProgramMessage("SInvalidBitmapSize"));
    TLinearBitmap Copy;
    const TLinearBitmap* Source = &Image;
    if (Image.PixelFormat() == pfGray16 || Image.PixelFormat() == pfBGRX32) {
        Copy.Assign(Image);
        Copy.ConvertPixelFormat(Image.PixelFormat() == pfGray16 ? pfIndexed8 : pfBGR24);
        Source = &Copy;
    }
    const bool Indexed = Source->PixelFormat() == pfIndexed8;
    const int W = Source->Width(), H = Source->Height();
    std::vector<std::uint8_t> Out(128, 0);
    Out[0] = 10;
    Out[1] = 5;
    Out[2] = 1;
    Out[3] = 8;
    auto Word = [&Out](int At, int Value) {
        Out[std::size_t(At)] = std::uint8_t(Value);
        Out[std::size_t(At) + 1] = std::uint8_t(Value >> 8);
    };
    Word(8, W - 1);
    Word(10, H - 1);
    Word(12, 96);
    Word(14, 96);
    Out[65] = Indexed ? 1 : 3;
    Word(66, W);
    for (int Y = 0; Y < H; ++Y) {
        const std::uint8_t* Row = Source->ScanLine(Y);
        if (Indexed) {
            EncodeRun(Row, std::size_t(W), 1, Out);
        } else {
            for (int Channel = 2; Channel >= 0; --Channel)
                EncodeRun(Row + Channel, std::size_t(W), 3, Out);
        }
    }
    if (Indexed) {
        Out.push_back(12);
        const std::uint8_t* Palette = Source->Palette();
        for (int I = 0; I < 256; ++I) {
            Out.push_back(Palette[3 * I + 2]);
            Out.push_back(Palette[3 * I + 1]);
            Out.push_back(Palette[3 * I]);
        }
    }
    return Out;
}

TPCXLoader& PCXLoader()
{
    static TPCXLoader Loader;
    return Loader;
}

bool TPCXLoader::CanLoad(const std::string& Extension) { return Extension == "PCX"; }
bool TPCXLoader::CanSave(const std::string& Extension) { return Extension == "PCX"; }
std::string TPCXLoader::GetLoadFilter() { return "Zsoft Paintbrush (*.pcx)|*.pcx"; }

void TPCXLoader::LoadFromStream(TBaseStream& Stream, const std::string&, TLinearBitmap& Image)
{
    PNGLoader().ForgetImage(Image);
    const std::vector<std::uint8_t> Data = ReadAllBytes(Stream);
    ReadPCX(Data.data(), Data.size(), Image);
}

void TPCXLoader::SaveToStream(TBaseStream& Stream, const std::string&, const TLinearBitmap& Image)
{
    WriteBytes(Stream, EncodePCX(Image));
}

void TPCXLoader::LoadFromFile(const std::string& FileName, const std::string& Extension, TLinearBitmap& Image)
{
    LoadFileAsStream(FileName, Extension, Image);
}

void TPCXLoader::SaveToFile(const std::string& FileName, const std::string& Extension, const TLinearBitmap& Image)
{
    SaveFileAsStream(FileName, Extension, Image);
}

}  // namespace tavrolin
