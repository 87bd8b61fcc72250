#include "imaging/LinarBitmap.h"

#include "imaging/ImageRounding.h"
#include "platform/HugePages.h"
#include "platform/TextTable.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <typeinfo>
#include <utility>
#include <vector>

namespace tavrolin {

namespace {

// 64-byte aligned blocks, so rows of a fresh image start on a cache line; large ones on
// huge pages.
constexpr std::align_val_t PixelAlignment{64};

std::uint8_t* AllocatePixels(std::int64_t Bytes)
{
    void* Block = ::operator new(static_cast<std::size_t>(Bytes), PixelAlignment, std::nothrow);
    if (!Block)
        throw ELinearBitmap(ProgramMessage("SOutOfMemory"));
    AdviseHugePages(Block, static_cast<std::size_t>(Bytes));
    return static_cast<std::uint8_t*>(Block);
}

void FreePixels(std::uint8_t* Block) noexcept
{
    if (Block)
        ::operator delete(Block, PixelAlignment);
}

[[noreturn]] void RaiseUnsupportedFormat()
{
    throw ELinearBitmap(ProgramMessage("SUnsupportedPixelFormat"));
}

std::uint8_t GrayLevelOf(TColor Color)
{
    return static_cast<std::uint8_t>((2 * RedOf(Color) + 3 * GreenOf(Color) + BlueOf(Color) + 3) / 6);
}

void CheckRotatable(const TLinearBitmap& Image)
{
    if (Image.PixelFormat() != pfIndexed8 && Image.PixelFormat() != pfBGR24)
        RaiseUnsupportedFormat();
}

// Builds a Height x Width copy in which old pixel (x, y) lands on Target(x, y), then
// hands it to Image. Walks tiles so both images are read and written near each other.
template <typename TTarget>
void RotateQuarter(TLinearBitmap& Image, TTarget Target)
{
    CheckRotatable(Image);
    const int Width = Image.Width();
    const int Height = Image.Height();
    const int PixelSize = Image.PixelSize();
    TLinearBitmap Rotated(Height, Width, Image.PixelFormat());
    if (Image.PixelFormat() == pfIndexed8)
        Rotated.SetPalette(Image.Palette());
    constexpr int Tile = 64;
    for (int TileY = 0; TileY < Height; TileY += Tile)
        for (int TileX = 0; TileX < Width; TileX += Tile)
            for (int y = TileY; y < std::min(Height, TileY + Tile); ++y) {
                const std::uint8_t* Source = Image.PixelAddress(TileX, y);
                for (int x = TileX; x < std::min(Width, TileX + Tile); ++x, Source += PixelSize) {
                    const auto [NewX, NewY] = Target(x, y, Width, Height);
                    std::memcpy(Rotated.PixelAddress(NewX, NewY), Source, static_cast<std::size_t>(PixelSize));
                }
            }
    Image.TakeOver(Rotated);
}

}  // namespace

const TPaletteBytes& GrayPalette()
{
    static const TPaletteBytes Palette = [] {
        TPaletteBytes Entries{};
        for (int i = 0; i < PaletteEntries; ++i)
            Entries[3 * i] = Entries[3 * i + 1] = Entries[3 * i + 2] = static_cast<std::uint8_t>(i);
        return Entries;
    }();
    return Palette;
}

int PixelSizeOf(TPixelFormat Format)
{
    switch (Format) {
    case pfIndexed8: return 1;
    case pfGray16: return 2;
    case pfBGR24: return 3;
    case pfBGRX32: return 4;
    default: return 0;
    }
}

TLinearBitmap::TLinearBitmap(int Width, int Height, TPixelFormat Format)
{
    New(Width, Height, Format);
}

TLinearBitmap::TLinearBitmap(TLinearBitmap&& Source) noexcept
{
    MoveFrom(Source);
}

TLinearBitmap& TLinearBitmap::operator=(TLinearBitmap&& Source) noexcept
{
    if (this != &Source) {
        ReleaseMemory();
        MoveFrom(Source);
    }
    return *this;
}

TLinearBitmap::~TLinearBitmap()
{
    ReleaseMemory();
}

void TLinearBitmap::ReleaseMemory() noexcept
{
    FreePixels(FPixels);
    delete[] FPalette;
    FPixels = nullptr;
    FPalette = nullptr;
    FWidth = FHeight = FBytesPerLine = FPixelSize = 0;
    FPixelFormat = pfNone;
}

void TLinearBitmap::MoveFrom(TLinearBitmap& Source) noexcept
{
    FWidth = std::exchange(Source.FWidth, 0);
    FHeight = std::exchange(Source.FHeight, 0);
    FPixelFormat = std::exchange(Source.FPixelFormat, pfNone);
    FBytesPerLine = std::exchange(Source.FBytesPerLine, 0);
    FPixelSize = std::exchange(Source.FPixelSize, 0);
    FPixels = std::exchange(Source.FPixels, nullptr);
    FPalette = std::exchange(Source.FPalette, nullptr);
}

void TLinearBitmap::New(int Width, int Height, TPixelFormat Format)
{
    const int NewPixelSize = PixelSizeOf(Format);
    if (NewPixelSize == 0)
        RaiseUnsupportedFormat();
    if (Width < 1 || Height < 1)
        throw ELinearBitmap(ProgramMessage("SInvalidBitmapSize"));
    const std::int64_t Bytes = std::int64_t(Width) * Height * NewPixelSize;
    if (Bytes > MaxBitmapBytes)
        throw ELinearBitmap(ProgramMessage("SOutOfMemory"));
    if (Present() && Width == FWidth && Height == FHeight && Format == FPixelFormat)
        return;

    FreePixels(FPixels);
    FPixels = nullptr;
    if (Format != pfIndexed8) {
        delete[] FPalette;
        FPalette = nullptr;
    }
    try {
        FPixels = AllocatePixels(Bytes + 1);
        if (Format == pfIndexed8 && !FPalette)
            FPalette = new std::uint8_t[PaletteBytes];
    } catch (...) {
        Dispose();
        throw;
    }
    FWidth = Width;
    FHeight = Height;
    FPixelFormat = Format;
    FPixelSize = NewPixelSize;
    FBytesPerLine = Width * NewPixelSize;
}

void TLinearBitmap::Dispose()
{
    ReleaseMemory();
}

void TLinearBitmap::TakeOver(TLinearBitmap& Source)
{
    if (&Source == this)
        return;
    if (typeid(Source) != typeid(TLinearBitmap)) {
        // A derived image may manage its memory differently: copy, then empty it.
        Assign(Source);
        Source.Dispose();
        return;
    }
    Dispose();
    MoveFrom(Source);
}

void TLinearBitmap::Assign(const TLinearBitmap& Source)
{
    if (&Source == this)
        return;
    if (!Source.Present()) {
        Dispose();
        return;
    }
    New(Source.FWidth, Source.FHeight, Source.FPixelFormat);
    std::memcpy(FPixels, Source.FPixels, static_cast<std::size_t>(Size()));
    if (FPixelFormat == pfIndexed8)
        std::memcpy(FPalette, Source.FPalette, PaletteBytes);
}

void TLinearBitmap::SetPalette(const TPaletteBytes& Entries)
{
    SetPalette(Entries.data());
}

void TLinearBitmap::SetPalette(const std::uint8_t* Entries)
{
    if (FPixelFormat != pfIndexed8)
        RaiseUnsupportedFormat();
    if (Entries != FPalette)
        std::memcpy(FPalette, Entries, PaletteBytes);
}

void TLinearBitmap::ConvertPixelFormat(TPixelFormat Target)
{
    if (!Present() || FPixelFormat == Target)
        return;
    if (Target != pfIndexed8 && Target != pfBGR24 && Target != pfBGRX32)
        RaiseUnsupportedFormat();
    const std::int64_t PixelCount = std::int64_t(FWidth) * FHeight;

    if (Target == pfBGR24) {
        TLinearBitmap Converted(FWidth, FHeight, pfBGR24);
        std::uint8_t* Out = Converted.Pixels();
        const std::uint8_t* In = FPixels;
        switch (FPixelFormat) {
        case pfIndexed8:
            for (std::int64_t i = 0; i < PixelCount; ++i, Out += 3)
                std::memcpy(Out, FPalette + 3 * In[i], 3);
            break;
        case pfGray16:
            for (std::int64_t i = 0; i < PixelCount; ++i, Out += 3)
                Out[0] = Out[1] = Out[2] = In[2 * i + 1];
            break;
        default:
            for (std::int64_t i = 0; i < PixelCount; ++i, Out += 3, In += 4)
                std::memcpy(Out, In, 3);
            break;
        }
        TakeOver(Converted);
        return;
    }

    if (Target == pfBGRX32) {
        ConvertPixelFormat(pfBGR24);
        TLinearBitmap Converted(FWidth, FHeight, pfBGRX32);
        std::uint8_t* Out = Converted.Pixels();
        const std::uint8_t* In = FPixels;
        for (std::int64_t i = 0; i < PixelCount; ++i, Out += 4, In += 3) {
            std::memcpy(Out, In, 3);
            Out[3] = 0;
        }
        TakeOver(Converted);
        return;
    }

    // pfIndexed8
    if (FPixelFormat == pfBGRX32)
        ConvertPixelFormat(pfBGR24);
    TLinearBitmap Converted(FWidth, FHeight, pfIndexed8);
    std::uint8_t* Out = Converted.Pixels();
    const std::uint8_t* In = FPixels;
    if (FPixelFormat == pfGray16) {
        for (std::int64_t i = 0; i < PixelCount; ++i)
            Out[i] = In[2 * i + 1];
        Converted.SetPalette(GrayPalette());
    } else {
        // 3 bits of red (7-5), 3 of green (4-2), 2 of blue (1-0).
        for (std::int64_t i = 0; i < PixelCount; ++i, In += 3)
            Out[i] = static_cast<std::uint8_t>((In[2] & 0xE0) | ((In[1] >> 5) << 2) | (In[0] >> 6));
        std::uint8_t* Palette = Converted.Palette();
        for (int i = 0; i < PaletteEntries; ++i) {
            Palette[3 * i + 2] = static_cast<std::uint8_t>(RoundDivide(((i >> 5) & 7) * 255, 7));
            Palette[3 * i + 1] = static_cast<std::uint8_t>(RoundDivide(((i >> 2) & 7) * 255, 7));
            Palette[3 * i] = static_cast<std::uint8_t>((i & 3) * 85);
        }
    }
    TakeOver(Converted);
}

void TLinearBitmap::FillBytes(std::uint8_t Value)
{
    if (Present())
        std::memset(FPixels, Value, static_cast<std::size_t>(Size()));
}

void TLinearBitmap::PasteImage(const TLinearBitmap& Source, int X, int Y, int Width, int Height)
{
    if (Source.FPixelFormat != FPixelFormat)
        RaiseUnsupportedFormat();
    if (!Present() || !Source.Present())
        return;
    // Source columns FirstX..EndX - 1 land on X + FirstX..; all in 64 bits since callers
    // pass INT_MAX sizes with negative offsets.
    const std::int64_t FirstX = std::max<std::int64_t>(0, -std::int64_t(X));
    const std::int64_t FirstY = std::max<std::int64_t>(0, -std::int64_t(Y));
    const std::int64_t EndX = std::min({std::int64_t(Width), std::int64_t(Source.FWidth), std::int64_t(FWidth) - X});
    const std::int64_t EndY =
        std::min({std::int64_t(Height), std::int64_t(Source.FHeight), std::int64_t(FHeight) - Y});
    if (EndX <= FirstX || EndY <= FirstY)
        return;
    const auto RowBytes = static_cast<std::size_t>((EndX - FirstX) * FPixelSize);
    for (std::int64_t Row = FirstY; Row < EndY; ++Row)
        std::memcpy(PixelAddress(static_cast<int>(X + FirstX), static_cast<int>(Y + Row)),
                    Source.PixelAddress(static_cast<int>(FirstX), static_cast<int>(Row)), RowBytes);
}

int NearestPaletteIndex(const std::uint8_t* Palette, TColor Color)
{
    const int Red = RedOf(Color), Green = GreenOf(Color), Blue = BlueOf(Color);
    const std::uint8_t* Entry = Palette + 3 * Red;
    if (Entry[2] == Red && Entry[1] == Green && Entry[0] == Blue)
        return Red;
    int Best = 0;
    int BestDistance = 1 << 30;
    for (int i = 0; i < PaletteEntries; ++i) {
        const int DeltaRed = Palette[3 * i + 2] - Red;
        const int DeltaGreen = Palette[3 * i + 1] - Green;
        const int DeltaBlue = Palette[3 * i] - Blue;
        const int Distance = DeltaRed * DeltaRed + DeltaGreen * DeltaGreen + DeltaBlue * DeltaBlue;
        if (Distance < BestDistance) {
            Best = i;
            BestDistance = Distance;
            if (Distance == 0)
                break;
        }
    }
    return Best;
}

void TLinearBitmap::SetPixel(int X, int Y, TColor Color)
{
    if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight)
        return;
    std::uint8_t* Pixel = PixelAddress(X, Y);
    switch (FPixelFormat) {
    case pfIndexed8: *Pixel = static_cast<std::uint8_t>(NearestPaletteIndex(FPalette, Color)); break;
    case pfBGR24:
    case pfBGRX32:
        Pixel[0] = BlueOf(Color);
        Pixel[1] = GreenOf(Color);
        Pixel[2] = RedOf(Color);
        break;
    default: throw Exception(ProgramMessage("SUnsupportedPixelFormat"));
    }
}

void TLinearBitmap::ClearColor(TColor Color)
{
    if (!Present())
        return;
    if (Color == 0) {
        FillBytes(0);
    } else if (FPixelFormat == pfBGR24) {
        const std::uint8_t Pattern[3] = {BlueOf(Color), GreenOf(Color), RedOf(Color)};
        // The first row by pixels, every further row as a copy of it.
        for (int x = 0; x < FWidth; ++x)
            std::memcpy(FPixels + 3 * x, Pattern, 3);
        for (int Row = 1; Row < FHeight; ++Row)
            std::memcpy(ScanLine(Row), FPixels, static_cast<std::size_t>(FBytesPerLine));
    } else {
        FillBytes(GrayLevelOf(Color));
    }
}

bool TLinearBitmap::IsGrayscale() const
{
    switch (FPixelFormat) {
    case pfIndexed8: return std::memcmp(FPalette, GrayPalette().data(), PaletteBytes) == 0;
    case pfGray16: return true;
    case pfBGR24: {
        const std::int64_t PixelCount = std::int64_t(FWidth) * FHeight;
        for (std::int64_t i = 0; i < PixelCount; ++i) {
            const std::uint8_t* Pixel = FPixels + 3 * i;
            if (Pixel[0] != Pixel[1] || Pixel[1] != Pixel[2])
                return false;
        }
        return true;
    }
    default: return false;
    }
}

void TLinearBitmap::ResizeCanvas(int NewWidth, int NewHeight, int X, int Y, TColor FillColor)
{
    if (NewWidth <= 0 || NewHeight <= 0) {
        Dispose();
        return;
    }
    if (!Present()) {
        New(NewWidth, NewHeight, pfIndexed8);
        SetPalette(GrayPalette());
        ClearColor(FillColor);
        return;
    }
    if (NewWidth == FWidth && NewHeight == FHeight && X == 0 && Y == 0)
        return;
    TLinearBitmap Canvas(NewWidth, NewHeight, FPixelFormat);
    if (FPixelFormat == pfIndexed8)
        Canvas.SetPalette(FPalette);
    Canvas.ClearColor(FillColor);
    Canvas.PasteImage(*this, X, Y, FWidth, FHeight);
    TakeOver(Canvas);
}

void FlipVertical(TLinearBitmap& Image)
{
    if (!Image.Present())
        return;
    std::vector<std::uint8_t> Row(static_cast<std::size_t>(Image.BytesPerLine()));
    for (int Top = 0, Bottom = Image.Height() - 1; Top < Bottom; ++Top, --Bottom) {
        std::memcpy(Row.data(), Image.ScanLine(Top), Row.size());
        std::memcpy(Image.ScanLine(Top), Image.ScanLine(Bottom), Row.size());
        std::memcpy(Image.ScanLine(Bottom), Row.data(), Row.size());
    }
}

void MirrorHorizontal(TLinearBitmap& Image)
{
    if (!Image.Present())
        return;
    CheckRotatable(Image);
    const int PixelSize = Image.PixelSize();
    for (int y = 0; y < Image.Height(); ++y) {
        std::uint8_t* Left = Image.ScanLine(y);
        std::uint8_t* Right = Left + std::int64_t(Image.Width() - 1) * PixelSize;
        for (; Left < Right; Left += PixelSize, Right -= PixelSize)
            std::swap_ranges(Left, Left + PixelSize, Right);
    }
}

void Rotate180(TLinearBitmap& Image)
{
    if (!Image.Present())
        return;
    CheckRotatable(Image);
    FlipVertical(Image);
    MirrorHorizontal(Image);
}

void RotateLeft90(TLinearBitmap& Image)
{
    RotateQuarter(Image, [](int x, int y, int Width, int) { return std::pair{y, Width - 1 - x}; });
}

void RotateRight90(TLinearBitmap& Image)
{
    RotateQuarter(Image, [](int x, int y, int, int Height) { return std::pair{Height - 1 - y, x}; });
}

TColor ColorMix(TColor ColorA, TColor ColorB, int K, int N)
{
    if (N == 0)
        return ColorA;
    // Integer quotients in double are correctly rounded, so a true tie stays exactly .5.
    const auto Mix = [K, N](int A, int B) {
        const std::int64_t Numerator = std::int64_t(K) * A + std::int64_t(N - K) * B;
        return ClampToByte(RoundToInt(static_cast<double>(Numerator) / N));
    };
    return MakeColor(Mix(RedOf(ColorA), RedOf(ColorB)), Mix(GreenOf(ColorA), GreenOf(ColorB)),
                     Mix(BlueOf(ColorA), BlueOf(ColorB)));
}

int ColorDistance(TColor ColorA, TColor ColorB)
{
    return std::abs(RedOf(ColorA) - RedOf(ColorB)) + std::abs(GreenOf(ColorA) - GreenOf(ColorB)) +
           std::abs(BlueOf(ColorA) - BlueOf(ColorB));
}

int CountColors(const TLinearBitmap& Image)
{
    if (!Image.Present())
        return 0;
    const std::uint8_t* Pixels = Image.Pixels();
    if (Image.PixelFormat() == pfBGR24) {
        std::vector<std::uint64_t> Seen(std::size_t(1) << 18);  // 2^24 bits
        int Count = 0;
        const std::int64_t PixelCount = std::int64_t(Image.Width()) * Image.Height();
        for (std::int64_t i = 0; i < PixelCount; ++i) {
            const std::uint8_t* Pixel = Pixels + 3 * i;
            const std::uint32_t Key = Pixel[0] | (Pixel[1] << 8) | (Pixel[2] << 16);
            std::uint64_t& Word = Seen[Key >> 6];
            const std::uint64_t Bit = std::uint64_t(1) << (Key & 63);
            if (!(Word & Bit)) {
                Word |= Bit;
                ++Count;
            }
        }
        return Count;
    }
    bool Seen[256] = {};
    int Count = 0;
    for (std::int64_t i = 0; i < Image.Size(); ++i)
        if (!Seen[Pixels[i]]) {
            Seen[Pixels[i]] = true;
            ++Count;
        }
    return Count;
}

TColor TypicalColor(const TLinearBitmap& Image)
{
    const std::int64_t PixelCount = std::int64_t(Image.Width()) * Image.Height();
    const std::uint8_t* Pixels = Image.Pixels();
    if (Image.PixelFormat() == pfIndexed8) {
        std::int64_t Counts[256] = {};
        for (std::int64_t i = 0; i < PixelCount; ++i)
            ++Counts[Pixels[i]];
        if (Image.IsGrayscale()) {
            std::int64_t Sum = 0;
            for (int Level = 0; Level < 256; ++Level)
                Sum += Counts[Level] * Level;
            const auto Mean = static_cast<std::uint8_t>(RoundDivide(Sum, PixelCount));
            return MakeColor(Mean, Mean, Mean);
        }
        const int Most = static_cast<int>(std::max_element(Counts, Counts + 256) - Counts);
        const std::uint8_t* Entry = Image.Palette() + 3 * Most;
        return MakeColor(Entry[2], Entry[1], Entry[0]);
    }
    if (Image.PixelFormat() != pfBGR24)
        RaiseUnsupportedFormat();
    std::int64_t Sums[3] = {};
    for (std::int64_t i = 0; i < PixelCount; ++i)
        for (int Channel = 0; Channel < 3; ++Channel)
            Sums[Channel] += Pixels[3 * i + Channel];
    return MakeColor(static_cast<std::uint8_t>(RoundDivide(Sums[2], PixelCount)),
                     static_cast<std::uint8_t>(RoundDivide(Sums[1], PixelCount)),
                     static_cast<std::uint8_t>(RoundDivide(Sums[0], PixelCount)));
}

}  // namespace tavrolin
