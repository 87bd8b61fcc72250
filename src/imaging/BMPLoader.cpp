#include "imaging/BMPLoader.h"

#include "imaging/LinarBitmap.h"
#include "imaging/LoaderUtils.h"
#include "imaging/PNGLoader.h"
#include "platform/TextTable.h"

#include <QImage>

#include <cstring>

namespace tavrolin {

namespace {

const char* const DataErrorSymbol = "SBitmapDataError";
const char* const FormatErrorSymbol = "SUnsupportedBitmap";

[[noreturn]] void Fail(const char* Symbol) { throw ELinearBitmap(ProgramMessage(Symbol)); }

enum : std::uint32_t { biRGB = 0, biRLE8 = 1, biRLE4 = 2, biBitFields = 3, biAlphaBitFields = 6 };

// One colour channel given by a bit mask: its shift and width, scaled to 8 bits.
struct TChannel {
    std::uint32_t Mask = 0;
    int Shift = 0;
    int Bits = 0;

    explicit TChannel(std::uint32_t Mask = 0) : Mask(Mask)
    {
        if (Mask == 0)
            return;
        while (!((Mask >> Shift) & 1))
            ++Shift;
        while (Bits + Shift < 32 && ((Mask >> (Shift + Bits)) & 1))
            ++Bits;
    }
    std::uint8_t Value(std::uint32_t Pixel) const
    {
        if (Bits == 0)
            return 0;
        const std::uint32_t V = (Pixel & Mask) >> Shift;
        if (Bits >= 8)
            return std::uint8_t(V >> (Bits - 8));
        // Repeats the bits below the top ones, so that the largest value becomes 255.
        std::uint32_t Wide = 0;
        int Filled = 0;
        while (Filled < 8) {
            Wide = (Wide << Bits) | V;
            Filled += Bits;
        }
        return std::uint8_t(Wide >> (Filled - 8));
    }
};

void DecodeRLE(TByteCursor& In, TLinearBitmap& Image, bool FourBit, bool TopDown)
{
    const int W = Image.Width(), H = Image.Height();
    std::memset(Image.Pixels(), 0, std::size_t(Image.Size()));
    int X = 0, Row = 0;
    auto Put = [&](std::uint8_t Index) {
        if (X < W && Row < H)
            Image.ScanLine(TopDown ? Row : H - 1 - Row)[X] = Index;
        ++X;
    };
    while (Row < H && In.Remaining() >= 2) {
        const std::uint8_t Count = In.U8(DataErrorSymbol);
        const std::uint8_t Value = In.U8(DataErrorSymbol);
        if (Count > 0) {
            for (int I = 0; I < Count; ++I)
                Put(FourBit ? std::uint8_t(I % 2 == 0 ? Value >> 4 : Value & 15) : Value);
            continue;
        }
        if (Value == 0) {
            X = 0;
            ++Row;
        } else if (Value == 1) {
            return;
        } else if (Value == 2) {
            X += In.U8(DataErrorSymbol);
            Row += In.U8(DataErrorSymbol);
        } else {
            const std::size_t Bytes = FourBit ? (Value + 1u) / 2 : Value;
            const std::uint8_t* P = In.Take(Bytes, DataErrorSymbol);
            for (int I = 0; I < Value; ++I)
                Put(FourBit ? std::uint8_t(I % 2 == 0 ? P[I / 2] >> 4 : P[I / 2] & 15) : P[I]);
            if (Bytes & 1)
                In.Take(1, DataErrorSymbol);
        }
    }
}

}  // namespace

void ReadBMP(const std::uint8_t* Data, std::size_t Size, TLinearBitmap& Image)
{
    TByteCursor In(Data, Size, Fail);
    const std::uint8_t* Magic = In.Take(2, "SUnsupportedFormat");
    In.Require(Magic[0] == 'B' && Magic[1] == 'M', "SUnsupportedFormat");
    In.Take(8, DataErrorSymbol);
    const std::uint32_t PixelOffset = In.Le32(DataErrorSymbol);
    const std::uint32_t HeaderSize = In.Le32(DataErrorSymbol);
    std::int64_t Width = 0, Height = 0;
    unsigned BitCount = 0;
    std::uint32_t Compression = biRGB, ColorsUsed = 0;
    std::uint32_t Masks[3] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu};
    int PaletteEntryBytes = 4;
    if (HeaderSize == 12) {
        Width = In.Le16(DataErrorSymbol);
        Height = std::int16_t(In.Le16(DataErrorSymbol));
        In.Le16(DataErrorSymbol);
        BitCount = In.Le16(DataErrorSymbol);
        PaletteEntryBytes = 3;
    } else {
        In.Require(HeaderSize == 40 || HeaderSize == 52 || HeaderSize == 56 || HeaderSize == 64 ||
                       HeaderSize == 108 || HeaderSize == 124,
                   FormatErrorSymbol);
        Width = std::int32_t(In.Le32(DataErrorSymbol));
        Height = std::int32_t(In.Le32(DataErrorSymbol));
        In.Le16(DataErrorSymbol);
        BitCount = In.Le16(DataErrorSymbol);
        Compression = In.Le32(DataErrorSymbol);
        In.Take(12, DataErrorSymbol);
        ColorsUsed = In.Le32(DataErrorSymbol);
        In.Take(4, DataErrorSymbol);
        // OS/2 2.x headers use compression 3 for Huffman 1D and 4 for RLE24.
        In.Require(HeaderSize != 64 || Compression <= biRLE4, FormatErrorSymbol);
        if (HeaderSize >= 52 || Compression == biBitFields || Compression == biAlphaBitFields) {
            for (std::uint32_t& Mask : Masks)
                Mask = In.Le32(DataErrorSymbol);
        }
        In.Seek(14 + HeaderSize, DataErrorSymbol);
    }
    const bool TopDown = Height < 0;
    Width = Width < 0 ? -Width : Width;
    Height = Height < 0 ? -Height : Height;
    In.Require(Width >= 1 && Height >= 1, DataErrorSymbol);
    const bool Paletted = BitCount == 1 || BitCount == 4 || BitCount == 8;
    In.Require(Paletted || BitCount == 16 || BitCount == 24 || BitCount == 32, FormatErrorSymbol);
    const bool Fields = Compression == biBitFields || Compression == biAlphaBitFields;
    In.Require(Compression == biRGB || (Compression == biRLE8 && BitCount == 8) ||
                   (Compression == biRLE4 && BitCount == 4) || (Fields && (BitCount == 16 || BitCount == 32)),
               FormatErrorSymbol);
    const std::int64_t Stride = ((Width * BitCount + 31) / 32) * 4;
    const bool RLE = Compression == biRLE8 || Compression == biRLE4;
    In.Require(Width <= MaxImageBytes / Height / (Paletted ? 1 : 3), "SOutOfMemory");
    In.Require(PixelOffset <= Size, DataErrorSymbol);
    // Uncompressed rows must all be in the file before any memory is taken for them; run
    // codes and skips stand for many pixels, but not for unlimited ones.
    In.Require(RLE || Stride * Height <= std::int64_t(Size - PixelOffset), DataErrorSymbol);
    In.Require(!RLE || Width * Height <= std::int64_t(Size) * 65536, DataErrorSymbol);

    TLinearBitmap Result(int(Width), int(Height), Paletted ? pfIndexed8 : pfBGR24);
    if (Paletted) {
        const std::uint32_t MaxEntries = 1u << BitCount;
        std::uint32_t Entries = ColorsUsed == 0 || ColorsUsed > MaxEntries ? MaxEntries : ColorsUsed;
        std::uint8_t* Palette = Result.Palette();
        std::memset(Palette, 0, PaletteBytes);
        const std::size_t TableStart = In.Position();
        // A palette cut short by the pixel data keeps the entries that are there.
        if (TableStart < PixelOffset)
            Entries = std::min<std::uint32_t>(Entries, std::uint32_t((PixelOffset - TableStart) / PaletteEntryBytes));
        for (std::uint32_t I = 0; I < Entries; ++I)
            std::memcpy(Palette + 3 * I, In.Take(std::size_t(PaletteEntryBytes), DataErrorSymbol), 3);
    }
    In.Seek(PixelOffset, DataErrorSymbol);
    if (RLE) {
        DecodeRLE(In, Result, Compression == biRLE4, TopDown);
        Image.TakeOver(Result);
        return;
    }
    const TChannel Red(Masks[0]), Green(Masks[1]), Blue(Masks[2]);
    const TChannel Red555(0x7C00), Green555(0x03E0), Blue555(0x001F);
    for (std::int64_t Y = 0; Y < Height; ++Y) {
        const std::uint8_t* Src = In.Take(std::size_t(Stride), DataErrorSymbol);
        std::uint8_t* Dest = Result.ScanLine(int(TopDown ? Y : Height - 1 - Y));
        switch (BitCount) {
        case 1:
        case 4:
            for (std::int64_t X = 0; X < Width; ++X) {
                const std::int64_t Bit = X * BitCount;
                Dest[X] = std::uint8_t((Src[Bit >> 3] >> (8 - BitCount - (Bit & 7))) & ((1 << BitCount) - 1));
            }
            break;
        case 8:
            std::memcpy(Dest, Src, std::size_t(Width));
            break;
        case 24:
            std::memcpy(Dest, Src, std::size_t(Width) * 3);
            break;
        case 16:
            for (std::int64_t X = 0; X < Width; ++X) {
                const std::uint32_t P = std::uint32_t(Src[2 * X] | (Src[2 * X + 1] << 8));
                const bool Own = Fields;
                Dest[3 * X] = Own ? Blue.Value(P) : Blue555.Value(P);
                Dest[3 * X + 1] = Own ? Green.Value(P) : Green555.Value(P);
                Dest[3 * X + 2] = Own ? Red.Value(P) : Red555.Value(P);
            }
            break;
        default:
            for (std::int64_t X = 0; X < Width; ++X) {
                const std::uint8_t* S = Src + 4 * X;
                if (!Fields) {
                    std::memcpy(Dest + 3 * X, S, 3);
                    continue;
                }
                const std::uint32_t P = std::uint32_t(S[0]) | std::uint32_t(S[1]) << 8 | std::uint32_t(S[2]) << 16 |
                                        std::uint32_t(S[3]) << 24;
                Dest[3 * X] = Blue.Value(P);
                Dest[3 * X + 1] = Green.Value(P);
                Dest[3 * X + 2] = Red.Value(P);
            }
            break;
        }
    }
    Image.TakeOver(Result);
}

std::vector<std::uint8_t> EncodeBMP(const TLinearBitmap& Image)
{
    const TPixelFormat Format = Image.PixelFormat();
    if (Format != pfIndexed8 && Format != pfBGR24 && Format != pfBGRX32 && Format != pfGray16)
        throw ELinearBitmap(ProgramMessage("SUnsupportedPixelFormat"));
    // 16-bit gray has no BMP form; it is written as 8-bit gray.
    const bool Indexed = Format == pfIndexed8 || Format == pfGray16;
    const int Bits = Indexed ? 8 : Format == pfBGR24 ? 24 : 32;
    const std::int64_t Stride = ((std::int64_t(Image.Width()) * Bits + 31) / 32) * 4;
    const std::uint32_t Offset = Indexed ? 1078 : 54;
    const std::int64_t Total = Stride * Image.Height() + Offset;
    if (Stride * Image.Height() > 0xFFFFFFFFll || Total > 0xFFFFFFFFll)
        throw ELinearBitmap(ProgramMessage("STooBigForBmp"));
    std::vector<std::uint8_t> Out;
    Out.reserve(std::size_t(Total));
    Out.push_back('B');
    Out.push_back('M');
    PutLe32(Out, std::uint32_t(Total));
    PutLe32(Out, 0);
    PutLe32(Out, Offset);
    PutLe32(Out, 40);
    PutLe32(Out, std::uint32_t(Image.Width()));
    PutLe32(Out, std::uint32_t(Image.Height()));
    PutLe16(Out, 1);
    PutLe16(Out, unsigned(Bits));
    PutLe32(Out, 0);
    PutLe32(Out, std::uint32_t(Stride * Image.Height()));
    PutLe32(Out, 3780);  // 96 dots per inch
    PutLe32(Out, 3780);
    PutLe32(Out, Indexed ? 256 : 0);
    PutLe32(Out, Indexed ? 256 : 0);
    if (Indexed) {
        const std::uint8_t* Palette = Format == pfIndexed8 ? Image.Palette() : GrayPalette().data();
        for (int I = 0; I < 256; ++I) {
            Out.insert(Out.end(), Palette + 3 * I, Palette + 3 * I + 3);
            Out.push_back(0);
        }
    }
    const std::size_t RowBytes = std::size_t(Image.Width()) * (Bits / 8);
    for (int Y = Image.Height() - 1; Y >= 0; --Y) {
        const std::uint8_t* Row = Image.ScanLine(Y);
        if (Format == pfGray16)
            for (int X = 0; X < Image.Width(); ++X)
                Out.push_back(Row[2 * X + 1]);
        else
            Out.insert(Out.end(), Row, Row + RowBytes);
        Out.insert(Out.end(), std::size_t(Stride) - RowBytes, 0);
    }
    return Out;
}

TBMPLoader& BMPLoader()
{
    static TBMPLoader Loader;
    return Loader;
}

bool TBMPLoader::CanLoad(const std::string& Extension) { return Extension == "BMP"; }
bool TBMPLoader::CanSave(const std::string& Extension) { return Extension == "BMP"; }
std::string TBMPLoader::GetLoadFilter() { return "Windows bitmap (*.bmp)|*.bmp"; }

void TBMPLoader::LoadFromStream(TBaseStream& Stream, const std::string&, TLinearBitmap& Image)
{
    PNGLoader().ForgetImage(Image);
    const std::vector<std::uint8_t> Data = ReadAllBytes(Stream);
    try {
        ReadBMP(Data.data(), Data.size(), Image);
        return;
    } catch (const ELinearBitmap&) {
        // Qt's reader knows a few more variants; its failure reports the own reader's error.
        QImage Other;
        if (Data.size() > 0x7FFFFFFF || !Other.loadFromData(Data.data(), int(Data.size()), "BMP"))
            throw;
        const bool Indexed = Other.format() == QImage::Format_Indexed8 || Other.format() == QImage::Format_Mono ||
                             Other.format() == QImage::Format_MonoLSB;
        if (Indexed) {
            Other = Other.convertToFormat(QImage::Format_Indexed8);
            Image.New(Other.width(), Other.height(), pfIndexed8);
            std::memset(Image.Palette(), 0, PaletteBytes);
            const QList<QRgb> Table = Other.colorTable();
            for (int I = 0; I < Table.size() && I < 256; ++I) {
                Image.Palette()[3 * I] = std::uint8_t(qBlue(Table[I]));
                Image.Palette()[3 * I + 1] = std::uint8_t(qGreen(Table[I]));
                Image.Palette()[3 * I + 2] = std::uint8_t(qRed(Table[I]));
            }
            for (int Y = 0; Y < Other.height(); ++Y)
                std::memcpy(Image.ScanLine(Y), Other.constScanLine(Y), std::size_t(Other.width()));
            return;
        }
        Other = Other.convertToFormat(QImage::Format_RGB888);
        Image.New(Other.width(), Other.height(), pfBGR24);
        for (int Y = 0; Y < Other.height(); ++Y) {
            const uchar* Src = Other.constScanLine(Y);
            std::uint8_t* Dest = Image.ScanLine(Y);
            // Format_RGB888 holds red first in memory on every byte order.
            for (int X = 0; X < Other.width(); ++X) {
                Dest[3 * X] = Src[3 * X + 2];
                Dest[3 * X + 1] = Src[3 * X + 1];
                Dest[3 * X + 2] = Src[3 * X];
            }
        }
    }
}

void TBMPLoader::SaveToStream(TBaseStream& Stream, const std::string&, const TLinearBitmap& Image)
{
    WriteBytes(Stream, EncodeBMP(Image));
}

void TBMPLoader::LoadFromFile(const std::string& FileName, const std::string& Extension, TLinearBitmap& Image)
{
    LoadFileAsStream(FileName, Extension, Image);
}

void TBMPLoader::SaveToFile(const std::string& FileName, const std::string& Extension, const TLinearBitmap& Image)
{
    SaveFileAsStream(FileName, Extension, Image);
}

}  // namespace tavrolin
