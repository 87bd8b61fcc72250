#include "imaging/HIPSLoader.h"

#include "imaging/LinarBitmap.h"
#include "imaging/LoaderUtils.h"
#include "imaging/PNGLoader.h"
#include "platform/TextTable.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace tavrolin {

namespace {

const char* const DataErrorSymbol = "SBitmapDataError";
const char* const FormatErrorSymbol = "SUnsupportedBitmap";

[[noreturn]] void Fail(const char* Symbol) { throw ELinearBitmap(ProgramMessage(Symbol)); }

std::string_view NextLine(TByteCursor& In)
{
    In.Require(In.Remaining() > 0, DataErrorSymbol);
    const std::uint8_t* Start = In.Base() + In.Position();
    const auto* End = static_cast<const std::uint8_t*>(std::memchr(Start, '\n', In.Remaining()));
    const std::size_t Length = End ? std::size_t(End - Start) : In.Remaining();
    In.Take(End ? Length + 1 : Length, DataErrorSymbol);
    std::string_view Line(reinterpret_cast<const char*>(Start), Length);
    if (!Line.empty() && Line.back() == '\r')
        Line.remove_suffix(1);
    return Line;
}

bool ParseInteger(std::string_view Text, std::int64_t& Value)
{
    while (!Text.empty() && Text.front() == ' ')
        Text.remove_prefix(1);
    while (!Text.empty() && Text.back() == ' ')
        Text.remove_suffix(1);
    auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
    return Error == std::errc() && End == Text.data() + Text.size() && !Text.empty();
}

std::int64_t IntegerLine(TByteCursor& In)
{
    std::int64_t Value = 0;
    In.Require(ParseInteger(NextLine(In), Value), DataErrorSymbol);
    return Value;
}

std::uint8_t FloatToByte(float Value)
{
    if (!(Value > 0))
        return 0;
    if (Value >= 255)
        return 255;
    return std::uint8_t(std::nearbyint(Value));
}

float FloatAt(const std::uint8_t* P, bool BigEndian)
{
    std::uint32_t Bits;
    std::memcpy(&Bits, P, 4);
    if (BigEndian != (std::endian::native == std::endian::big))
        Bits = __builtin_bswap32(Bits);
    return std::bit_cast<float>(Bits);
}

}  // namespace

void ReadHIPS(const std::uint8_t* Data, std::size_t Size, TLinearBitmap& Image)
{
    TByteCursor In(Data, Size, Fail);
    NextLine(In);
    NextLine(In);
    bool Found = false;
    for (int I = 0; I < 201 && !Found; ++I) {
        std::int64_t Frames = 0;
        Found = ParseInteger(NextLine(In), Frames) && Frames < 500;
    }
    In.Require(Found, DataErrorSymbol);
    NextLine(In);
    const std::string_view RowText = NextLine(In);
    std::int64_t Rows = 0, Columns = 0;
    In.Require(ParseInteger(RowText, Rows), DataErrorSymbol);
    Columns = IntegerLine(In);
    const std::string_view Next = NextLine(In);
    int PixelFormat = 0;
    std::int64_t Planes = 1;
    if (Next != RowText) {
        In.Require(Next == "8", FormatErrorSymbol);
        for (int I = 0; I < 4; ++I)
            NextLine(In);
    } else {
        NextLine(In);
        NextLine(In);
        NextLine(In);
        const std::string_view Format = NextLine(In);
        if (Format == "0")
            PixelFormat = 0;
        else if (Format == "3")
            PixelFormat = 3;
        else if (Format == "35")
            PixelFormat = 35;
        else if (Format == "37")
            PixelFormat = 37;
        else
            Fail(FormatErrorSymbol);
        if (!ParseInteger(NextLine(In), Planes) || Planes < 1 || Planes > 500)
            Planes = 1;
        for (int I = 0; I < 2; ++I) {
            std::int64_t Skip = 0;
            if (ParseInteger(NextLine(In), Skip) && Skip > 0) {
                In.Require(std::uint64_t(Skip) <= In.Remaining(), DataErrorSymbol);
                In.Take(std::size_t(Skip), DataErrorSymbol);
            }
        }
        const std::int64_t Parameters = IntegerLine(In);
        In.Require(Parameters >= 0, DataErrorSymbol);
        for (std::int64_t I = 0; I < Parameters; ++I)
            NextLine(In);
        NextLine(In);
    }
    In.Require(Rows >= 1 && Columns >= 1 && Rows <= 0x7FFFFFFF && Columns <= 0x7FFFFFFF, DataErrorSymbol);
    const std::int64_t Pixels = Rows * Columns;
    const bool Gray = PixelFormat == 0 || (PixelFormat == 3 && Planes == 1);
    In.Require(Pixels <= MaxImageBytes / (Gray ? 1 : 3), "SOutOfMemory");
    std::int64_t BytesPerPixel = PixelFormat == 0 ? 1 : PixelFormat == 35 ? 3 : PixelFormat == 37 ? 12 : 4;
    if (PixelFormat == 3 && Planes > 1)
        BytesPerPixel = 4 * std::min<std::int64_t>(Planes, 3);
    In.Require(std::uint64_t(Pixels) <= In.Remaining() / std::uint64_t(BytesPerPixel), DataErrorSymbol);
    const std::uint8_t* P = In.Take(std::size_t(Pixels * BytesPerPixel), DataErrorSymbol);

    TLinearBitmap Result(int(Columns), int(Rows), Gray ? pfIndexed8 : pfBGR24);
    std::uint8_t* Dest = Result.Pixels();
    if (Gray)
        Result.SetPalette(GrayPalette());
    const std::size_t Count = std::size_t(Pixels);
    switch (PixelFormat) {
    case 0:
        std::memcpy(Dest, P, Count);
        break;
    case 35:
        for (std::size_t I = 0; I < Count; ++I) {
            Dest[3 * I] = P[3 * I + 2];
            Dest[3 * I + 1] = P[3 * I + 1];
            Dest[3 * I + 2] = P[3 * I];
        }
        break;
    case 37:
        // Stored in the pixel's bytes in file order: the first float in the first byte.
        for (std::size_t I = 0; I < 3 * Count; ++I)
            Dest[I] = FloatToByte(FloatAt(P + 4 * I, false));
        break;
    default:
        if (Planes == 1) {
            for (std::size_t I = 0; I < Count; ++I)
                Dest[I] = FloatToByte(FloatAt(P + 4 * I, true));
            break;
        }
        std::memset(Dest, 0, Count * 3);
        for (std::int64_t Plane = 0; Plane < std::min<std::int64_t>(Planes, 3); ++Plane) {
            const std::uint8_t* Source = P + std::size_t(Plane) * Count * 4;
            // Plane 0 is red, plane 1 green, plane 2 blue.
            const std::size_t Byte = std::size_t(2 - Plane);
            for (std::size_t I = 0; I < Count; ++I)
                Dest[3 * I + Byte] = FloatToByte(FloatAt(Source + 4 * I, false));
        }
        break;
    }
    Image.TakeOver(Result);
}

THIPSLoader& HIPSLoader()
{
    static THIPSLoader Loader;
    return Loader;
}

bool THIPSLoader::CanLoad(const std::string& Extension) { return Extension == "HIP" || Extension == "HIPS"; }
bool THIPSLoader::CanSave(const std::string&) { return false; }
std::string THIPSLoader::GetLoadFilter() { return "HIPS image (*.hips)|*.hips;*.hip"; }

void THIPSLoader::LoadFromStream(TBaseStream& Stream, const std::string&, TLinearBitmap& Image)
{
    PNGLoader().ForgetImage(Image);
    const std::vector<std::uint8_t> Data = ReadAllBytes(Stream);
    ReadHIPS(Data.data(), Data.size(), Image);
}

void THIPSLoader::LoadFromFile(const std::string& FileName, const std::string& Extension, TLinearBitmap& Image)
{
    LoadFileAsStream(FileName, Extension, Image);
}

}  // namespace tavrolin
