// The PNG loader's registry side, its kept state and the writer. The reader is in
// PNGReader.cpp.

#include "imaging/PNGLoader.h"
#include "imaging/PNGRows.h"

#include "imaging/LoaderUtils.h"
#include "platform/TextTable.h"
#include "streams/Adler32.h"
#include "streams/BufStream.h"
#include "streams/CRC32Stream.h"
#include "streams/Deflate.h"

#include <cmath>
#include <cstring>

namespace tavrolin {

void TPNGImageInfo::Clear()
{
    AlphaPlane.reset();
    TransparentValue = -1;
    PaletteAlpha.reset();
    SuggestedPalette.reset();
    Gamma = 0;
    BitsPerPixel = 0;
}

TPNGLoader& PNGLoader()
{
    static TPNGLoader Loader;
    return Loader;
}

bool TPNGLoader::CanLoad(const std::string& Extension) { return Extension == "PNG" || Extension == "MNG"; }
bool TPNGLoader::CanSave(const std::string& Extension) { return CanLoad(Extension); }

std::string TPNGLoader::GetLoadFilter()
{
    return "Portable Network Graphics (*.png)|*.png|Multiple-image Network Graphics (*.mng)|*.mng";
}

void TPNGLoader::LoadFromStream(TBaseStream& Stream, const std::string&, TLinearBitmap& Image)
{
    InfoOwner = nullptr;
    ReadPNG(Stream, Image, Info, KeepTransparency);
    InfoOwner = &Image;
}

void TPNGLoader::SaveToStream(TBaseStream& Stream, const std::string& Extension, const TLinearBitmap& Image)
{
    static const TPNGImageInfo None;
    WritePNG(Stream, Image, InfoOwner == &Image ? Info : None, Extension == "MNG");
}

void TPNGLoader::LoadFromFile(const std::string& FileName, const std::string& Extension, TLinearBitmap& Image)
{
    LoadFileAsStream(FileName, Extension, Image);
}

void TPNGLoader::SaveToFile(const std::string& FileName, const std::string& Extension, const TLinearBitmap& Image)
{
    SaveFileAsStream(FileName, Extension, Image);
}

void TPNGLoader::TransformKeptAlpha(const TLinearBitmap& Image, const std::function<void(TLinearBitmap&)>& Transform)
{
    if (InfoOwner == &Image && Info.AlphaPlane)
        Transform(*Info.AlphaPlane);
}

void TPNGLoader::ForgetImage(const TLinearBitmap& Image)
{
    if (InfoOwner == &Image) {
        Info.Clear();
        InfoOwner = nullptr;
    }
}

TLinearBitmap TPNGLoader::MaskFromTransparentValue(const TLinearBitmap& Image, std::int32_t Value)
{
    if (Image.PixelFormat() != pfIndexed8 && Image.PixelFormat() != pfBGR24)
        throw ELinearBitmap(ProgramMessage("SUnsupportedPixelFormat"));
    TLinearBitmap Mask(Image.Width(), Image.Height(), pfIndexed8);
    Mask.SetPalette(GrayPalette());
    const std::int64_t Count = std::int64_t(Image.Width()) * Image.Height();
    const std::uint8_t* P = Image.Pixels();
    std::uint8_t* M = Mask.Pixels();
    if (Image.PixelFormat() == pfIndexed8) {
        for (std::int64_t I = 0; I < Count; ++I)
            M[I] = P[I] == Value ? 0 : 255;
    } else {
        const TColor C = TColor(Value);
        for (std::int64_t I = 0; I < Count; ++I, P += 3)
            M[I] = P[0] == BlueOf(C) && P[1] == GreenOf(C) && P[2] == RedOf(C) ? 0 : 255;
    }
    return Mask;
}

void TPNGLoader::AlphaFromPaletteAlpha(const TLinearBitmap& Image)
{
    if (Image.PixelFormat() != pfIndexed8)
        throw ELinearBitmap(ProgramMessage("SUnsupportedPixelFormat"));
    auto Plane = std::make_unique<TLinearBitmap>(Image.Width(), Image.Height(), pfIndexed8);
    Plane->SetPalette(GrayPalette());
    const std::int64_t Count = std::int64_t(Image.Width()) * Image.Height();
    for (std::int64_t I = 0; I < Count; ++I)
        Plane->Pixels()[I] = Info.PaletteAlpha ? (*Info.PaletteAlpha)[Image.Pixels()[I]] : 255;
    Info.AlphaPlane = std::move(Plane);
}

void TPNGLoader::AlphaFromColor(const TLinearBitmap& Image, TColor Color)
{
    if (Image.PixelFormat() != pfBGR24)
        throw ELinearBitmap(ProgramMessage("SUnsupportedPixelFormat"));
    Info.AlphaPlane = std::make_unique<TLinearBitmap>(MaskFromTransparentValue(Image, std::int32_t(Color)));
}

void TPNGLoader::BlendOntoColor(TLinearBitmap& Image, const TLinearBitmap& Alpha, TColor Background)
{
    Image.ConvertPixelFormat(pfBGR24);
    const std::int64_t Count = std::min<std::int64_t>(std::int64_t(Image.Width()) * Image.Height(),
                                                      std::int64_t(Alpha.Width()) * Alpha.Height());
    const std::uint8_t Back[3] = {BlueOf(Background), GreenOf(Background), RedOf(Background)};
    std::uint8_t* P = Image.Pixels();
    const std::uint8_t* A = Alpha.Pixels();
    for (std::int64_t I = 0; I < Count; ++I, P += 3) {
        const unsigned Weight = A[I];
        if (Weight == 255)
            continue;
        for (int C = 0; C < 3; ++C)
            P[C] = std::uint8_t((Back[C] * (255 - Weight) + Weight * P[C]) / 255);
    }
}

namespace {

void PutChunk(TBaseStream& Out, const char* Type, const std::uint8_t* Data, std::size_t Length)
{
    std::vector<std::uint8_t> Head;
    PutBe32(Head, std::uint32_t(Length));
    Head.insert(Head.end(), Type, Type + 4);
    std::uint32_t Crc = CRC32(0, Type, 4);
    Crc = CRC32(Crc, Data, Length);
    WriteBytes(Out, Head);
    WriteBytes(Out, Data, Length);
    std::vector<std::uint8_t> Tail;
    PutBe32(Tail, Crc);
    WriteBytes(Out, Tail);
}

void PutChunk(TBaseStream& Out, const char* Type, const std::vector<std::uint8_t>& Data)
{
    PutChunk(Out, Type, Data.data(), Data.size());
}

// Collects the zlib stream and writes it as IDAT chunks of at most ChunkBytes, so the
// writer needs neither the whole compressed image in memory nor a seekable output.
class TIDATWriter : public TBaseStream {
public:
    explicit TIDATWriter(TBaseStream& Out) : Out(Out)
    {
        IsWritable = true;
        Buffer.reserve(ChunkBytes);
    }
    int64_t Write(const void* Data, int64_t Count) override
    {
        const auto* P = static_cast<const std::uint8_t*>(Data);
        Buffer.insert(Buffer.end(), P, P + Count);
        if (Buffer.size() >= ChunkBytes)
            WriteChunk();
        return Count;
    }
    int64_t Read(void*, int64_t) override { return 0; }
    int64_t Available() override { return 0; }
    void Finish() override {}
    void WriteChunk()
    {
        if (!Buffer.empty())
            PutChunk(Out, "IDAT", Buffer);
        Buffer.clear();
    }

private:
    static constexpr std::size_t ChunkBytes = 1 << 20;
    TBaseStream& Out;
    std::vector<std::uint8_t> Buffer;
};

[[noreturn]] void Unsupported() { throw ELinearBitmap(ProgramMessage("SUnsupportedPixelFormat")); }

// Packs image row Y into PNG samples.
void PackRow(const TLinearBitmap& Image, const TLinearBitmap* Alpha, int Y, int ColorType, int BitDepth,
             std::uint8_t* Out)
{
    const std::uint8_t* P = Image.ScanLine(Y);
    const std::uint8_t* A = Alpha ? Alpha->ScanLine(Y) : nullptr;
    const int W = Image.Width();
    const TPixelFormat F = Image.PixelFormat();
    if (F == pfGray16) {
        if (ColorType == png::ctGray)
            for (int X = 0; X < W; ++X) {
                Out[2 * X] = P[2 * X + 1];
                Out[2 * X + 1] = P[2 * X];
            }
        else
            for (int X = 0; X < W; ++X) {
                Out[4 * X] = P[2 * X + 1];
                Out[4 * X + 1] = P[2 * X];
                Out[4 * X + 2] = Out[4 * X + 3] = A[X];
            }
        return;
    }
    switch (ColorType) {
    case png::ctGray:
    case png::ctPalette:
        if (F != pfIndexed8)
            Unsupported();
        if (BitDepth == 8) {
            std::memcpy(Out, P, std::size_t(W));
        } else {
            std::memset(Out, 0, png::RowBytes(std::uint32_t(W), ColorType, BitDepth));
            for (int X = 0; X < W; ++X) {
                const int Bit = X * BitDepth;
                Out[Bit >> 3] |= std::uint8_t(P[X] << (8 - BitDepth - (Bit & 7)));
            }
        }
        return;
    case png::ctGrayAlpha:
        for (int X = 0; X < W; ++X) {
            Out[2 * X] = P[X];
            Out[2 * X + 1] = A[X];
        }
        return;
    case png::ctRGB:
        for (int X = 0; X < W; ++X) {
            Out[3 * X] = P[3 * X + 2];
            Out[3 * X + 1] = P[3 * X + 1];
            Out[3 * X + 2] = P[3 * X];
        }
        return;
    case png::ctRGBA:
        for (int X = 0; X < W; ++X) {
            Out[4 * X] = P[3 * X + 2];
            Out[4 * X + 1] = P[3 * X + 1];
            Out[4 * X + 2] = P[3 * X];
            Out[4 * X + 3] = A[X];
        }
        return;
    default:
        Unsupported();
    }
}

int HighestIndex(const TLinearBitmap& Image)
{
    int Highest = 0;
    const std::int64_t Count = std::int64_t(Image.Width()) * Image.Height();
    for (std::int64_t I = 0; I < Count && Highest < 255; ++I)
        Highest = std::max<int>(Highest, Image.Pixels()[I]);
    return Highest;
}

// Entries 0 up to the last one that is not black, at least Minimum and at most Maximum,
// written red first.
std::vector<std::uint8_t> PaletteChunk(const std::uint8_t* Palette, int Minimum, int Maximum)
{
    int Count = 1;
    for (int I = 0; I < Maximum; ++I)
        if (Palette[3 * I] | Palette[3 * I + 1] | Palette[3 * I + 2])
            Count = I + 1;
    Count = std::max(Count, Minimum);
    std::vector<std::uint8_t> Data;
    for (int I = 0; I < Count; ++I) {
        Data.push_back(Palette[3 * I + 2]);
        Data.push_back(Palette[3 * I + 1]);
        Data.push_back(Palette[3 * I]);
    }
    return Data;
}

}  // namespace

void TPNGLoader::WritePNG(TBaseStream& Stream, const TLinearBitmap& Image, const TPNGImageInfo& Info, bool MNG)
{
    const TPixelFormat Format = Image.PixelFormat();
    if (Format != pfIndexed8 && Format != pfGray16 && Format != pfBGR24)
        Unsupported();
    const TLinearBitmap* Alpha = Info.AlphaPlane.get();
    if (Alpha && (Alpha->PixelFormat() != pfIndexed8 || Alpha->Width() != Image.Width() ||
                  Alpha->Height() != Image.Height()))
        throw ELinearBitmap(ProgramMessage("SInvalidAlpha"));

    const int Highest = Format == pfIndexed8 ? HighestIndex(Image) : 0;
    int BitDepth = Format == pfGray16 ? 16 : 8;
    // A low bit depth read last is kept when every index still fits it.
    if (Format == pfIndexed8 && (Info.BitsPerPixel == 1 || Info.BitsPerPixel == 2 || Info.BitsPerPixel == 4) &&
        Highest < (1 << Info.BitsPerPixel))
        BitDepth = Info.BitsPerPixel;

    int ColorType = png::ctRGB;
    if (Format == pfBGR24) {
        ColorType = Alpha ? png::ctRGBA : png::ctRGB;
    } else if (BitDepth < 8) {
        ColorType = png::ctPalette;
    } else if (Image.IsGrayscale()) {
        ColorType = Alpha ? png::ctGrayAlpha : png::ctGray;
    } else {
        ColorType = png::ctPalette;
    }
    if (ColorType != png::ctRGBA && ColorType != png::ctGrayAlpha)
        Alpha = nullptr;
    const bool Differencing = MNG && Format == pfBGR24;

    static const std::uint8_t PNGSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    static const std::uint8_t MNGSignature[8] = {138, 77, 78, 71, 13, 10, 26, 10};
    WriteBytes(Stream, MNG ? MNGSignature : PNGSignature, 8);

    std::vector<std::uint8_t> Header;
    PutBe32(Header, std::uint32_t(Image.Width()));
    PutBe32(Header, std::uint32_t(Image.Height()));
    Header.push_back(std::uint8_t(BitDepth));
    Header.push_back(std::uint8_t(ColorType));
    Header.push_back(0);
    Header.push_back(Differencing ? 64 : 0);
    Header.push_back(0);
    PutChunk(Stream, "IHDR", Header);

    std::size_t PaletteCount = 0;
    if (ColorType == png::ctPalette) {
        const std::vector<std::uint8_t> Entries = PaletteChunk(Image.Palette(), Highest + 1, 1 << BitDepth);
        PaletteCount = Entries.size() / 3;
        PutChunk(Stream, "PLTE", Entries);
    }
    else if (Info.SuggestedPalette)
        PutChunk(Stream, "PLTE", PaletteChunk(Info.SuggestedPalette->data(), 1, 256));
    if (Info.Gamma != 0) {
        std::vector<std::uint8_t> Gamma;
        PutBe32(Gamma, std::uint32_t(std::nearbyint(Info.Gamma * 100000)));
        PutChunk(Stream, "gAMA", Gamma);
    }

    const std::int32_t T = Info.TransparentValue;
    std::vector<std::uint8_t> Transparency;
    if (ColorType == png::ctPalette && Info.PaletteAlpha) {
        // The whole alpha table, up to its last entry that is not opaque.
        std::ptrdiff_t Last = -1;
        for (std::size_t I = 0; I < PaletteCount; ++I)
            if ((*Info.PaletteAlpha)[I] != 255)
                Last = std::ptrdiff_t(I);
        Transparency.assign(Info.PaletteAlpha->begin(), Info.PaletteAlpha->begin() + (Last + 1));
    } else if (T >= 0 && ColorType == png::ctPalette && std::size_t(T) < PaletteCount) {
        Transparency.assign(std::size_t(T) + 1, 255);
        Transparency.back() = 0;
    } else if (T >= 0 && ColorType == png::ctGray && T < (1 << BitDepth)) {
        Transparency = {std::uint8_t(T >> 8), std::uint8_t(T)};
    } else if (T >= 0 && ColorType == png::ctRGB) {
        const TColor C = TColor(T);
        Transparency = {0, RedOf(C), 0, GreenOf(C), 0, BlueOf(C)};
    }
    if (!Transparency.empty())
        PutChunk(Stream, "tRNS", Transparency);

    TIDATWriter Data(Stream);
    const std::uint8_t ZlibHeader[2] = {0x78, 0xDA};
    Data.Write(ZlibHeader, 2);
    TAdler32 Adler;
    AdlerInit(Adler);
    {
        TDeflateStream Deflater(&Data, dmCompress);
        const std::size_t Length = png::RowBytes(std::uint32_t(Image.Width()), ColorType, BitDepth);
        const int Distance = png::FilterDistance(ColorType, BitDepth);
        std::vector<std::uint8_t> Current(Length), Previous(Length, 0), Out(Length + 1), Scratch(Length);
        for (int Y = 0; Y < Image.Height(); ++Y) {
            PackRow(Image, Alpha, Y, ColorType, BitDepth, Current.data());
            if (Differencing)
                png::ApplyIntrapixel(Current.data(), std::uint32_t(Image.Width()), ColorType, BitDepth);
            Out[0] = std::uint8_t(png::ChooseFilter(Current.data(), Previous.data(), Length, Distance,
                                                    Out.data() + 1, Scratch.data()));
            AdlerUpdate(Adler, Out.data(), Out.size());
            WriteBytes(Deflater, Out.data(), Out.size());
            std::swap(Current, Previous);
        }
        Deflater.Finish();
    }
    std::vector<std::uint8_t> Trailer;
    PutBe32(Trailer, AdlerChecksum(Adler));
    Data.Write(Trailer.data(), 4);
    Data.WriteChunk();
    PutChunk(Stream, "IEND", nullptr, 0);
}

}  // namespace tavrolin
