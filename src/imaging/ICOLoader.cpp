#include "imaging/ICOLoader.h"

#include "imaging/LoaderUtils.h"
#include "imaging/PNGLoader.h"
#include "platform/TextTable.h"

#include <algorithm>
#include <cstring>

namespace tavrolin {

namespace {

const char* const DataErrorSymbol = "SBitmapDataError";

[[noreturn]] void Fail(const char* Symbol) { throw ELinearBitmap(ProgramMessage(Symbol)); }

constexpr std::uint8_t PNGSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
// Pixels the images of one file may hold together. Directory entries can all point at the
// same image data, so a small file could otherwise stand for gigabytes of icons; real
// files hold a few dozen images of at most 256 x 256.
constexpr std::int64_t MaxIconListPixels = 64ll * 1024 * 1024;

TIconImage IconFromPNG(const std::uint8_t* Data, std::size_t Size)
{
    TByteSpanStream Stream(Data, Size);
    TLinearBitmap Image;
    TPNGImageInfo Info;
    TPNGLoader::ReadPNG(Stream, Image, Info, true);
    // The icon form takes six bytes per pixel more than the PNG image.
    if (std::int64_t(Image.Width()) * Image.Height() > MaxIconListPixels)
        Fail(DataErrorSymbol);
    TIconImage Icon;
    Icon.Width = Image.Width();
    Icon.Height = Image.Height();
    const std::size_t Count = std::size_t(Icon.Width) * std::size_t(Icon.Height);
    std::vector<std::uint8_t> Alpha(Count, 255);
    if (Info.AlphaPlane)
        std::memcpy(Alpha.data(), Info.AlphaPlane->Pixels(), Count);
    else if (Info.PaletteAlpha && Image.PixelFormat() == pfIndexed8)
        for (std::size_t I = 0; I < Count; ++I)
            Alpha[I] = (*Info.PaletteAlpha)[Image.Pixels()[I]];
    const bool HasAlpha = std::any_of(Alpha.begin(), Alpha.end(), [](std::uint8_t A) { return A != 255; });
    Image.ConvertPixelFormat(pfBGR24);
    Icon.BitCount = HasAlpha ? 32 : 24;
    Icon.Pixels.resize(Count * 4);
    Icon.Transparent.resize(Count);
    for (std::size_t I = 0; I < Count; ++I) {
        std::memcpy(&Icon.Pixels[4 * I], Image.Pixels() + 3 * I, 3);
        Icon.Pixels[4 * I + 3] = Alpha[I];
        Icon.Transparent[I] = Alpha[I] == 0;
    }
    return Icon;
}

// A bitmap image: the information header, the palette, the colour rows bottom-up and the
// AND mask rows, each row padded to 4 bytes. Returns false for an image whose size does
// not match its directory entry.
bool IconFromBitmap(TByteCursor& In, int EntryWidth, int EntryHeight, TIconImage& Icon)
{
    const std::size_t HeaderStart = In.Position();
    const std::uint32_t HeaderSize = In.Le32(DataErrorSymbol);
    const std::int32_t Width = std::int32_t(In.Le32(DataErrorSymbol));
    const std::int32_t Height = std::int32_t(In.Le32(DataErrorSymbol));
    In.Le16(DataErrorSymbol);
    const unsigned Bits = In.Le16(DataErrorSymbol);
    In.Take(16, DataErrorSymbol);
    const std::uint32_t ColorsUsed = In.Le32(DataErrorSymbol);
    In.Require(HeaderSize >= 40 && HeaderSize <= 1024, DataErrorSymbol);
    if (Width != EntryWidth || Height / 2 != EntryHeight)
        return false;
    if (Bits != 1 && Bits != 4 && Bits != 8 && Bits != 24 && Bits != 32)
        throw ELinearBitmap(ProgramMessage("SUnsupportedPixelBits", {std::to_string(Bits)}));
    In.Seek(HeaderStart + HeaderSize, DataErrorSymbol);
    const int W = Width, H = EntryHeight;
    Icon.Width = W;
    Icon.Height = H;
    Icon.BitCount = int(Bits);
    if (Bits <= 8) {
        const std::uint32_t Max = 1u << Bits;
        const std::uint32_t Entries = ColorsUsed == 0 || ColorsUsed > Max ? Max : ColorsUsed;
        Icon.Palette.assign(768, 0);
        for (std::uint32_t I = 0; I < Entries; ++I)
            std::memcpy(&Icon.Palette[3 * I], In.Take(4, DataErrorSymbol), 3);
    }
    const std::size_t Stride = ((std::size_t(W) * Bits + 31) / 32) * 4;
    const std::size_t MaskStride = ((std::size_t(W) + 31) / 32) * 4;
    const std::size_t Count = std::size_t(W) * std::size_t(H);
    Icon.Pixels.assign(Count * (Bits <= 8 ? 1 : 4), 0);
    Icon.Transparent.assign(Count, 0);
    for (int Y = H - 1; Y >= 0; --Y) {
        const std::uint8_t* Row = In.Take(Stride, DataErrorSymbol);
        std::uint8_t* Dest = &Icon.Pixels[std::size_t(Y) * W * (Bits <= 8 ? 1 : 4)];
        for (int X = 0; X < W; ++X) {
            switch (Bits) {
            case 1:
            case 4: {
                const std::size_t Bit = std::size_t(X) * Bits;
                Dest[X] = std::uint8_t((Row[Bit >> 3] >> (8 - Bits - (Bit & 7))) & ((1u << Bits) - 1));
                break;
            }
            case 8: Dest[X] = Row[X]; break;
            case 24:
                std::memcpy(Dest + 4 * X, Row + 3 * X, 3);
                Dest[4 * X + 3] = 255;
                break;
            default: std::memcpy(Dest + 4 * X, Row + 4 * X, 4); break;
            }
        }
    }
    // Some 32-bit icons leave the mask out; their alpha is all there is.
    if (In.Remaining() >= MaskStride * std::size_t(H)) {
        for (int Y = H - 1; Y >= 0; --Y) {
            const std::uint8_t* Row = In.Take(MaskStride, DataErrorSymbol);
            for (int X = 0; X < W; ++X)
                Icon.Transparent[std::size_t(Y) * W + X] = (Row[X >> 3] >> (7 - (X & 7))) & 1;
        }
    } else {
        In.Require(Bits == 32, DataErrorSymbol);
    }
    return true;
}

// The colour of icon pixel I as blue, green, red, alpha.
void IconPixel(const TIconImage& Icon, std::size_t I, std::uint8_t* Out)
{
    if (Icon.BitCount <= 8) {
        std::memcpy(Out, &Icon.Palette[3 * std::size_t(Icon.Pixels[I])], 3);
        Out[3] = 255;
    } else {
        std::memcpy(Out, &Icon.Pixels[4 * I], 4);
        if (Icon.BitCount == 24)
            Out[3] = 255;
    }
}

void DrawIcon(const TIconImage& Icon, TLinearBitmap& Target, int Top)
{
    for (int Y = 0; Y < Icon.Height; ++Y) {
        std::uint8_t* Row = Target.ScanLine(Top + Y);
        for (int X = 0; X < Icon.Width; ++X) {
            const std::size_t I = std::size_t(Y) * Icon.Width + X;
            if (Icon.Transparent[I])
                continue;
            std::uint8_t P[4];
            IconPixel(Icon, I, P);
            std::uint8_t* D = Row + 3 * X;
            const unsigned A = Icon.BitCount == 32 ? P[3] : 255;
            for (int C = 0; C < 3; ++C)
                D[C] = A == 255 ? P[C] : std::uint8_t((D[C] * (255 - A) + A * P[C]) / 255);
        }
    }
}

}  // namespace

TIconList TICOLoader::ReadIconList(const std::uint8_t* Data, std::size_t Size)
{
    TIconList List;
    TByteCursor In(Data, Size, Fail);
    In.Le16(DataErrorSymbol);
    List.Type = In.Le16(DataErrorSymbol);
    const unsigned Count = In.Le16(DataErrorSymbol);
    std::string FirstError;
    std::int64_t TotalPixels = 0;
    std::uint64_t PNGBytes = 0;
    for (unsigned I = 0; I < Count; ++I) {
        try {
            In.Seek(6 + 16 * std::size_t(I), DataErrorSymbol);
            const std::uint8_t* Entry = In.Take(16, DataErrorSymbol);
            // A width or height byte of 0 stands for 256 pixels.
            const int Width = Entry[0] == 0 ? 256 : Entry[0];
            const int Height = Entry[1] == 0 ? 256 : Entry[1];
            const std::uint32_t Length = std::uint32_t(Entry[8] | Entry[9] << 8 | Entry[10] << 16) |
                                         std::uint32_t(Entry[11]) << 24;
            const std::uint32_t Offset = std::uint32_t(Entry[12] | Entry[13] << 8 | Entry[14] << 16) |
                                         std::uint32_t(Entry[15]) << 24;
            In.Require(Offset < Size, DataErrorSymbol);
            const std::size_t Available = std::min<std::size_t>(Length == 0 ? Size : Length, Size - Offset);
            TIconImage Icon;
            if (Available >= 8 && std::memcmp(Data + Offset, PNGSignature, 8) == 0) {
                // Entries sharing one large PNG would each read all of it again.
                PNGBytes += Available;
                if (!List.Images.empty() && PNGBytes > 4 * std::uint64_t(Size))
                    break;
                Icon = IconFromPNG(Data + Offset, Available);
            } else {
                TByteCursor Image(Data + Offset, Size - Offset, Fail);
                if (!IconFromBitmap(Image, Width, Height, Icon))
                    continue;
            }
            TotalPixels += std::int64_t(Icon.Width) * Icon.Height;
            if (!List.Images.empty() && TotalPixels > MaxIconListPixels)
                break;
            Icon.HotSpotX = std::uint16_t(Entry[4] | Entry[5] << 8);
            Icon.HotSpotY = std::uint16_t(Entry[6] | Entry[7] << 8);
            List.Images.push_back(std::move(Icon));
        } catch (const Exception& Error) {
            // A damaged entry ends the list; it only matters when nothing was read.
            FirstError = Error.Message();
            break;
        }
    }
    if (List.Images.empty()) {
        if (!FirstError.empty())
            throw ELinearBitmap(FirstError);
        throw ELinearBitmap(ProgramMessage("SNoIcons"));
    }
    return List;
}

TICOLoader& ICOLoader()
{
    static TICOLoader Loader;
    return Loader;
}

bool TICOLoader::CanLoad(const std::string& Extension) { return Extension == "ICO" || Extension == "CUR"; }
bool TICOLoader::CanSave(const std::string& Extension) { return CanLoad(Extension); }
std::string TICOLoader::GetLoadFilter() { return "Windows icon (*.ico)|*.ico|Windows cursor (*.cur)|*.cur"; }

void TICOLoader::LoadFromStream(TBaseStream& Stream, const std::string&, TLinearBitmap& Image)
{
    PNGLoader().ForgetImage(Image);
    const std::vector<std::uint8_t> Data = ReadAllBytes(Stream);
    const TIconList List = ReadIconList(Data.data(), Data.size());
    const std::uint8_t Back[3] = {BlueOf(BackgroundColor), GreenOf(BackgroundColor), RedOf(BackgroundColor)};
    TLinearBitmap Result;
    if (DisplayMode == idStacked) {
        int Width = 0, Height = 0;
        for (const TIconImage& Icon : List.Images) {
            Width = std::max(Width, Icon.Width);
            Height += Icon.Height;
        }
        Height += 4 * int(List.Images.size() - 1);
        Result.New(Width, Height, pfBGR24);
        Result.ClearColor(BackgroundColor);
        int Top = 0;
        for (const TIconImage& Icon : List.Images) {
            DrawIcon(Icon, Result, Top);
            Top += Icon.Height + 4;
        }
        Image.TakeOver(Result);
        return;
    }
    const TIconImage& Icon = List.Images.front();
    if (List.Type == 2) {
        HotSpotX = Icon.HotSpotX;
        HotSpotY = Icon.HotSpotY;
    }
    const std::size_t Count = std::size_t(Icon.Width) * Icon.Height;
    if (Icon.BitCount <= 8) {
        // Transparent pixels take the palette entry of the background colour; without one,
        // a palette of fewer than 256 colours gives its last entry to the background.
        int BackgroundIndex = -1;
        const int Entries = 1 << Icon.BitCount;
        for (int I = 0; I < Entries && BackgroundIndex < 0; ++I)
            if (std::memcmp(&Icon.Palette[3 * std::size_t(I)], Back, 3) == 0)
                BackgroundIndex = I;
        if (BackgroundIndex < 0 && Entries < 256)
            BackgroundIndex = 255;
        if (BackgroundIndex >= 0) {
            Result.New(Icon.Width, Icon.Height, pfIndexed8);
            Result.SetPalette(Icon.Palette.data());
            std::memcpy(Result.Palette() + 3 * BackgroundIndex, Back, 3);
            for (std::size_t I = 0; I < Count; ++I)
                Result.Pixels()[I] = Icon.Transparent[I] ? std::uint8_t(BackgroundIndex) : Icon.Pixels[I];
            Image.TakeOver(Result);
            return;
        }
    }
    Result.New(Icon.Width, Icon.Height, pfBGR24);
    Result.ClearColor(BackgroundColor);
    DrawIcon(Icon, Result, 0);
    Image.TakeOver(Result);
}

std::vector<std::uint8_t> TICOLoader::EncodeIcon(const TLinearBitmap& Source, bool Cursor) const
{
    if (!Source.Present())
        throw ELinearBitmap(ProgramMessage("SInvalidBitmapSize"));
    // Entries of up to 256 pixels; a size byte of 0 stands for 256.
    if (Source.Width() > 256 || Source.Height() > 256)
        throw ELinearBitmap(ProgramMessage("STooLargeForIcon"));
    TLinearBitmap Copy;
    const TLinearBitmap* Image = &Source;
    if (Source.PixelFormat() == pfGray16 || Source.PixelFormat() == pfBGRX32) {
        Copy.Assign(Source);
        Copy.ConvertPixelFormat(Source.PixelFormat() == pfGray16 ? pfIndexed8 : pfBGR24);
        Image = &Copy;
    }
    const int W = Image->Width(), H = Image->Height();
    const std::uint8_t Back[3] = {BlueOf(BackgroundColor), GreenOf(BackgroundColor), RedOf(BackgroundColor)};
    const bool Indexed = Image->PixelFormat() == pfIndexed8;
    auto IsBackground = [&](const std::uint8_t* Colour) { return std::memcmp(Colour, Back, 3) == 0; };
    int Bits = 24;
    if (Indexed) {
        int Highest = 1;
        for (int I = 255; I > 1; --I)
            if (!IsBackground(Image->Palette() + 3 * I)) {
                Highest = I;
                break;
            }
        Bits = Highest > 15 ? 8 : 4;
    }
    const int Entries = Bits == 8 ? 256 : Bits == 4 ? 16 : 0;
    const std::size_t Stride = ((std::size_t(W) * Bits + 31) / 32) * 4;
    const std::size_t MaskStride = ((std::size_t(W) + 31) / 32) * 4;
    const std::size_t ImageBytes = 40 + std::size_t(Entries) * 4 + (Stride + MaskStride) * std::size_t(H);

    std::vector<std::uint8_t> Out;
    PutLe16(Out, 0);
    PutLe16(Out, Cursor ? 2 : 1);
    PutLe16(Out, 1);
    Out.push_back(std::uint8_t(W == 256 ? 0 : W));
    Out.push_back(std::uint8_t(H == 256 ? 0 : H));
    Out.push_back(std::uint8_t(Entries == 256 ? 0 : Entries));
    Out.push_back(0);
    PutLe16(Out, Cursor ? HotSpotX : 1);
    PutLe16(Out, Cursor ? HotSpotY : unsigned(Bits));
    PutLe32(Out, std::uint32_t(ImageBytes));
    PutLe32(Out, 22);
    PutLe32(Out, 40);
    PutLe32(Out, std::uint32_t(W));
    PutLe32(Out, std::uint32_t(H * 2));
    PutLe16(Out, 1);
    PutLe16(Out, unsigned(Bits));
    PutLe32(Out, 0);
    PutLe32(Out, std::uint32_t((Stride + MaskStride) * std::size_t(H)));
    PutLe32(Out, 0);
    PutLe32(Out, 0);
    PutLe32(Out, std::uint32_t(Entries));
    PutLe32(Out, 0);
    for (int I = 0; I < Entries; ++I) {
        const std::uint8_t* C = Image->Palette() + 3 * I;
        for (int K = 0; K < 3; ++K)
            Out.push_back(IsBackground(C) ? 0 : C[K]);
        Out.push_back(0);
    }
    std::vector<std::uint8_t> Mask(MaskStride * std::size_t(H), 0);
    for (int Y = H - 1; Y >= 0; --Y) {
        const std::uint8_t* Row = Image->ScanLine(Y);
        std::vector<std::uint8_t> Line(Stride, 0);
        std::uint8_t* MaskRow = &Mask[std::size_t(H - 1 - Y) * MaskStride];
        for (int X = 0; X < W; ++X) {
            const std::uint8_t* Colour = Indexed ? Image->Palette() + 3 * Row[X] : Row + 3 * X;
            const bool Transparent = IsBackground(Colour);
            if (Transparent)
                MaskRow[X >> 3] |= std::uint8_t(0x80 >> (X & 7));
            if (Bits == 24) {
                if (!Transparent)
                    std::memcpy(&Line[3 * std::size_t(X)], Colour, 3);
            } else if (Bits == 8) {
                Line[std::size_t(X)] = Transparent ? 0 : Row[X];
            } else {
                const std::uint8_t Index = Transparent ? 0 : std::uint8_t(Row[X] & 15);
                Line[std::size_t(X) / 2] |= std::uint8_t(X % 2 == 0 ? Index << 4 : Index);
            }
        }
        Out.insert(Out.end(), Line.begin(), Line.end());
    }
    Out.insert(Out.end(), Mask.begin(), Mask.end());
    return Out;
}

void TICOLoader::SaveToStream(TBaseStream& Stream, const std::string& Extension, const TLinearBitmap& Image)
{
    WriteBytes(Stream, EncodeIcon(Image, Extension != "ICO"));
}

void TICOLoader::LoadFromFile(const std::string& FileName, const std::string& Extension, TLinearBitmap& Image)
{
    LoadFileAsStream(FileName, Extension, Image);
}

void TICOLoader::SaveToFile(const std::string& FileName, const std::string& Extension, const TLinearBitmap& Image)
{
    SaveFileAsStream(FileName, Extension, Image);
}

}  // namespace tavrolin
