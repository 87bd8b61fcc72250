// The PNG and MNG reader.
//
// Chunks are read through a buffered stream. The image data of consecutive IDAT chunks is
// one stream (TIDATStream) that checks each chunk's CRC as it is used up; a Deflate stream
// over it gives the filtered rows. For larger passes a worker thread inflates rows ahead
// into a ring of row buffers while the calling thread unfilters and converts them.

#include "imaging/PNGLoader.h"
#include "imaging/PNGRows.h"

#include "platform/TextTable.h"
#include "streams/Adler32.h"
#include "streams/BufStream.h"
#include "streams/CRC32Stream.h"
#include "streams/Deflate.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <exception>
#include <semaphore>
#include <thread>
#include <vector>

namespace tavrolin {

namespace {

const char* const InvalidHeaderSymbol = "SPngHeader";
const char* const InvalidDataSymbol = "SPngData";
const char* const UnsupportedDataSymbol = "SPngUnsupported";
const char* const CRCErrorSymbol = "SCrcError";
const char* const AdlerErrorSymbol = "SAdlerError";

// Every check of the file's contents goes through here; Symbol names the message.
void Check(bool Condition, const char* Symbol)
{
    if (!Condition)
        throw EPNGError(ProgramMessage(Symbol));
}

// Fuzzing builds accept any checksum, so that mutated files reach the code behind the
// checks (the convention of libFuzzer projects).
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
constexpr bool VerifyChecksums = false;
#else
constexpr bool VerifyChecksums = true;
#endif

void CheckSum(bool Matches, const char* Message) { Check(Matches || !VerifyChecksums, Message); }

constexpr std::uint8_t PNGSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
constexpr std::uint8_t MNGSignature[8] = {138, 77, 78, 71, 13, 10, 26, 10};
// The longest chunk the format allows, and the largest one whose data is kept in memory.
constexpr std::uint32_t MaxChunkLength = 0x7FFFFFFFu;
constexpr std::uint32_t MaxKeptChunkLength = 1u << 20;
// Deflate turns one input byte into at most about 1032 output bytes.
constexpr std::int64_t MaxInflateRatio = 1032;

std::uint32_t Be32(const std::uint8_t* P)
{
    return std::uint32_t(P[0]) << 24 | std::uint32_t(P[1]) << 16 | std::uint32_t(P[2]) << 8 | P[3];
}

std::uint32_t ChunkType(const char* Name) { return Be32(reinterpret_cast<const std::uint8_t*>(Name)); }

std::array<std::uint8_t, 4> TypeBytes(std::uint32_t Type)
{
    return {std::uint8_t(Type >> 24), std::uint8_t(Type >> 16), std::uint8_t(Type >> 8), std::uint8_t(Type)};
}

std::size_t ReadFully(TBaseStream& Stream, void* Buffer, std::size_t Count)
{
    std::size_t Done = 0;
    while (Done < Count) {
        const std::int64_t Got = Stream.Read(static_cast<std::uint8_t*>(Buffer) + Done, std::int64_t(Count - Done));
        if (Got <= 0)
            break;
        Done += std::size_t(Got);
    }
    return Done;
}

// The data of consecutive IDAT chunks as one stream. At the end of a chunk it checks the
// chunk's CRC and reads the next chunk header; a chunk other than IDAT ends the stream and
// is left for the chunk loop (NextLength, NextType).
class TIDATStream : public TFilterStream {
public:
    TIDATStream(TBaseStream* Inner, std::uint32_t FirstLength)
        : TFilterStream(Inner), Remaining(FirstLength), Crc(CRC32(0, "IDAT", 4))
    {
        IsReadable = true;
        IsWritable = false;
        IsStrict = false;
    }

    void SetStrict(bool) override {}
    int64_t Write(const void*, int64_t) override { throw EPNGError(ProgramMessage(InvalidDataSymbol)); }
    int64_t Read(void* Buffer, int64_t Count) override
    {
        auto* Out = static_cast<std::uint8_t*>(Buffer);
        int64_t Done = 0;
        while (Done < Count) {
            if (Remaining == 0 && !NextChunk())
                break;
            const std::size_t Want = std::size_t(std::min<int64_t>(Count - Done, Remaining));
            const std::size_t Got = ReadFully(*Inner, Out + Done, Want);
            Crc = CRC32(Crc, Out + Done, Got);
            Done += int64_t(Got);
            Remaining -= std::uint32_t(Got);
            Check(Got == Want, InvalidDataSymbol);
        }
        return Done;
    }
    int64_t Available() override { return Ended ? 0 : std::max<int64_t>(Remaining, 1); }

    // Reads and checks everything up to the chunk after the IDAT sequence.
    void SkipRest()
    {
        std::uint8_t Scratch[4096];
        while (Read(Scratch, sizeof Scratch) > 0) {
        }
    }
    bool HasNext() const { return HaveNext; }
    std::uint32_t NextLength = 0;
    std::uint32_t NextType = 0;

private:
    bool NextChunk()
    {
        if (Ended)
            return false;
        std::uint8_t Trailer[12];
        Check(ReadFully(*Inner, Trailer, 4) == 4, InvalidDataSymbol);
        CheckSum(Be32(Trailer) == Crc, CRCErrorSymbol);
        const std::size_t Got = ReadFully(*Inner, Trailer + 4, 8);
        if (Got < 8) {
            Ended = true;
            return false;
        }
        const std::uint32_t Length = Be32(Trailer + 4);
        const std::uint32_t Type = Be32(Trailer + 8);
        Check(Length <= MaxChunkLength, InvalidDataSymbol);
        if (Type != ChunkType("IDAT")) {
            Ended = true;
            HaveNext = true;
            NextLength = Length;
            NextType = Type;
            return false;
        }
        Remaining = Length;
        Crc = CRC32(0, Trailer + 8, 4);
        return true;
    }

    std::uint32_t Remaining;
    std::uint32_t Crc;
    bool Ended = false;
    bool HaveNext = false;
};

// The filtered rows of one pass: the filter byte followed by the row bytes. Rows come from
// the inflater either directly or through a worker thread that runs ahead.
class TRowSource {
public:
    TRowSource(TDeflateStream& Inflater, TAdler32& Adler, std::size_t RowLength, std::uint32_t Rows)
        : Inflater(Inflater), Adler(Adler), RowLength(RowLength + 1), Rows(Rows)
    {
        // Passes of less than this much data are inflated inline: starting a thread costs
        // more than it saves there.
        constexpr std::size_t ThreadedBytes = 256 * 1024;
        const std::size_t Total = this->RowLength * Rows;
        Threaded = Total >= ThreadedBytes;
        Slots = Threaded ? std::clamp<std::size_t>((512 * 1024) / this->RowLength, 3, 64) : 2;
        Buffers.assign(Slots * this->RowLength, 0);
        Zero.assign(this->RowLength, 0);
        if (Threaded)
            Worker = std::thread([this] { Run(); });
    }

    ~TRowSource()
    {
        if (Worker.joinable()) {
            Stop = true;
            FreeSlots.release(std::ptrdiff_t(Slots));
            Worker.join();
        }
    }

    // Row Index, with its filter byte first; Previous is the row before it (zeros for the
    // first row). Rows must be taken in order; taking row i frees row i - 2.
    std::uint8_t* Take(std::uint32_t Index, std::uint8_t*& Previous)
    {
        std::uint8_t* Row = Slot(Index);
        if (Threaded) {
            if (Index >= 2)
                FreeSlots.release();
            ReadySlots.acquire();
            if (Index >= Produced.load()) {
                Worker.join();
                std::rethrow_exception(Error);
            }
        } else {
            ReadRow(Row);
        }
        Previous = Index == 0 ? Zero.data() : Slot(Index - 1);
        return Row;
    }

private:
    std::uint8_t* Slot(std::uint32_t Index) { return Buffers.data() + (Index % Slots) * RowLength; }

    void ReadRow(std::uint8_t* Row)
    {
        Check(ReadFully(Inflater, Row, RowLength) == RowLength, InvalidDataSymbol);
        AdlerUpdate(Adler, Row, RowLength);
    }

    void Run()
    {
        try {
            for (std::uint32_t I = 0; I < Rows; ++I) {
                if (I >= Slots - 1)
                    FreeSlots.acquire();
                if (Stop)
                    return;
                ReadRow(Slot(I));
                Produced.store(I + 1);
                ReadySlots.release();
            }
        } catch (...) {
            Error = std::current_exception();
            ReadySlots.release();
        }
    }

    TDeflateStream& Inflater;
    TAdler32& Adler;
    const std::size_t RowLength;
    const std::uint32_t Rows;
    bool Threaded = false;
    std::size_t Slots = 2;
    std::vector<std::uint8_t> Buffers;
    std::vector<std::uint8_t> Zero;
    // Slots the worker may fill (it starts with all but the one the caller holds as the
    // current row) and rows ready for the caller.
    std::counting_semaphore<> FreeSlots{0};
    std::counting_semaphore<> ReadySlots{0};
    std::atomic<std::uint32_t> Produced{0};
    std::atomic<bool> Stop{false};
    std::exception_ptr Error;
    std::thread Worker;
};

struct THeader {
    std::uint32_t Width = 0;
    std::uint32_t Height = 0;
    int BitDepth = 0;
    int ColorType = 0;
    int FilterMethod = 0;
    int Interlace = 0;
};

class TPNGReader {
public:
    TPNGReader(TBaseStream& Stream, TLinearBitmap& Image, TPNGImageInfo& Info, bool KeepAlpha)
        : Source(Stream), Image(Image), Info(Info), KeepAlpha(KeepAlpha)
    {
    }

    void Read();

private:
    void ReadHeaderChunk(const std::vector<std::uint8_t>& Data);
    void ReadPalette(const std::vector<std::uint8_t>& Data);
    void ReadTransparency(const std::vector<std::uint8_t>& Data);
    void ReadImageData(TBufferedStream& In, std::uint32_t FirstLength, std::uint32_t& NextLength,
                       std::uint32_t& NextType, bool& HaveNext);
    void DecodePass(TDeflateStream& Inflater, TAdler32& Adler, int Pass);

    TBaseStream& Source;
    TLinearBitmap& Image;
    TPNGImageInfo& Info;
    const bool KeepAlpha;
    bool MNG = false;
    bool HaveHeader = false;
    bool HaveData = false;
    std::int64_t FileBytes = -1;  // bytes left in the source when its size is known
    THeader Header;
};

void TPNGReader::ReadHeaderChunk(const std::vector<std::uint8_t>& Data)
{
    Check(Data.size() == 13 && !HaveHeader, InvalidDataSymbol);
    THeader& H = Header;
    H.Width = Be32(Data.data());
    H.Height = Be32(Data.data() + 4);
    H.BitDepth = Data[8];
    H.ColorType = Data[9];
    H.FilterMethod = Data[11];
    H.Interlace = Data[12];
    Check(png::ValidColorTypeAndDepth(H.ColorType, H.BitDepth), InvalidDataSymbol);
    Check(H.Width >= 1 && H.Height >= 1 && H.Width <= 0x7FFFFFFFu && H.Height <= 0x7FFFFFFFu, InvalidDataSymbol);
    Check(Data[10] == 0, InvalidDataSymbol);
    Check(H.FilterMethod == 0 || (H.FilterMethod == 64 && MNG), InvalidDataSymbol);
    Check(H.Interlace == 0 || H.Interlace == 1, InvalidDataSymbol);

    const bool Wide = H.BitDepth == 16;
    const bool Gray = H.ColorType == png::ctGray || H.ColorType == png::ctGrayAlpha;
    const TPixelFormat Format = Gray && Wide ? pfGray16 : Gray || H.ColorType == png::ctPalette ? pfIndexed8 : pfBGR24;
    const std::int64_t Pixels = std::int64_t(H.Width) * H.Height;
    Check(Pixels <= MaxBitmapBytes / PixelSizeOf(Format), "SOutOfMemory");
    // The rows must be able to come out of what is left of the file.
    const std::int64_t RawBytes = std::int64_t(png::RowBytes(H.Width, H.ColorType, H.BitDepth) + 1) * H.Height;
    Check(FileBytes < 0 || RawBytes <= FileBytes * MaxInflateRatio + 65536, InvalidDataSymbol);

    Info.BitsPerPixel = std::uint8_t(H.BitDepth * png::SamplesPerPixel(H.ColorType));
    Image.New(int(H.Width), int(H.Height), Format);
    HaveHeader = true;
    if (Format == pfIndexed8) {
        std::uint8_t* Palette = Image.Palette();
        std::memset(Palette, 0, PaletteBytes);
        if (Gray) {
            const int Levels = H.BitDepth < 8 ? 1 << H.BitDepth : 256;
            for (int I = 0; I < Levels; ++I)
                std::memset(Palette + 3 * I, I * 255 / (Levels - 1), 3);
        }
    }
    const bool HasAlpha = H.ColorType == png::ctGrayAlpha || H.ColorType == png::ctRGBA;
    if (HasAlpha && KeepAlpha) {
        Info.AlphaPlane = std::make_unique<TLinearBitmap>(int(H.Width), int(H.Height), pfIndexed8);
        Info.AlphaPlane->SetPalette(GrayPalette());
    }
}

void TPNGReader::ReadPalette(const std::vector<std::uint8_t>& Data)
{
    Check(HaveHeader, InvalidDataSymbol);
    // Only palette images take the entries; a gray image keeps its gray palette and gets
    // them as a suggestion.
    std::uint8_t* Target = nullptr;
    if (Header.ColorType == png::ctPalette) {
        Target = Image.Palette();
    } else if (KeepAlpha) {
        Info.SuggestedPalette.emplace();
        Target = Info.SuggestedPalette->data();
    } else {
        return;
    }
    std::memset(Target, 0, PaletteBytes);
    const std::size_t Entries = std::min<std::size_t>(Data.size() / 3, 256);
    for (std::size_t I = 0; I < Entries; ++I) {
        Target[3 * I] = Data[3 * I + 2];
        Target[3 * I + 1] = Data[3 * I + 1];
        Target[3 * I + 2] = Data[3 * I];
    }
}

void TPNGReader::ReadTransparency(const std::vector<std::uint8_t>& Data)
{
    Check(HaveHeader, InvalidDataSymbol);
    switch (Header.ColorType) {
    case png::ctGray:
        if (Data.size() >= 2)
            Info.TransparentValue = Data[0] << 8 | Data[1];
        return;
    case png::ctRGB:
        if (Data.size() >= 6 && Header.BitDepth == 8)
            Info.TransparentValue = std::int32_t(MakeColor(Data[1], Data[3], Data[5]));
        return;
    case png::ctPalette: {
        const std::size_t Count = std::min<std::size_t>(Data.size(), 256);
        for (std::size_t I = 0; I < Count; ++I)
            if (Data[I] == 0) {
                Info.TransparentValue = std::int32_t(I);
                break;
            }
        if (KeepAlpha) {
            Info.PaletteAlpha.emplace();
            Info.PaletteAlpha->fill(255);
            std::memcpy(Info.PaletteAlpha->data(), Data.data(), Count);
        }
        return;
    }
    default:
        return;
    }
}

void TPNGReader::DecodePass(TDeflateStream& Inflater, TAdler32& Adler, int Pass)
{
    const THeader& H = Header;
    const png::TPass P = Pass < 0 ? png::TPass{0, 0, 1, 1} : png::Adam7Passes[Pass];
    const std::uint32_t Width = png::PassSize(H.Width, P.X0, P.DX);
    const std::uint32_t Rows = png::PassSize(H.Height, P.Y0, P.DY);
    if (Width == 0 || Rows == 0)
        return;
    const std::size_t Length = png::RowBytes(Width, H.ColorType, H.BitDepth);
    const int Distance = png::FilterDistance(H.ColorType, H.BitDepth);
    const int PixelBytes = Image.PixelSize();
    TLinearBitmap* Alpha = Info.AlphaPlane.get();
    TRowSource Source(Inflater, Adler, Length, Rows);
    for (std::uint32_t R = 0; R < Rows; ++R) {
        std::uint8_t* Previous = nullptr;
        std::uint8_t* Row = Source.Take(R, Previous);
        Check(png::Unfilter(Row[0], Row + 1, Previous + 1, Length, Distance), InvalidDataSymbol);
        const int Y = int(P.Y0 + R * std::uint32_t(P.DY));
        if (H.FilterMethod == 64) {
            // Differencing is undone on a copy: the row stays the predictor of the next one.
            std::vector<std::uint8_t> Plain(Row + 1, Row + 1 + Length);
            png::UndoIntrapixel(Plain.data(), Width, H.ColorType, H.BitDepth);
            png::ConvertRow(Plain.data(), Width, H.ColorType, H.BitDepth, Image.PixelAddress(P.X0, Y), PixelBytes,
                            P.DX, Alpha ? Alpha->PixelAddress(P.X0, Y) : nullptr);
            continue;
        }
        png::ConvertRow(Row + 1, Width, H.ColorType, H.BitDepth, Image.PixelAddress(P.X0, Y), PixelBytes, P.DX,
                        Alpha ? Alpha->PixelAddress(P.X0, Y) : nullptr);
    }
}

void TPNGReader::ReadImageData(TBufferedStream& In, std::uint32_t FirstLength, std::uint32_t& NextLength,
                               std::uint32_t& NextType, bool& HaveNext)
{
    Check(HaveHeader && !HaveData, InvalidDataSymbol);
    TIDATStream Data(&In, FirstLength);
    std::uint8_t Zlib[2];
    Check(ReadFully(Data, Zlib, 2) == 2, InvalidDataSymbol);
    Check((Zlib[0] & 0x0F) == 8 && (Zlib[0] & 0x80) == 0, InvalidDataSymbol);
    {
        TDeflateStream Inflater(&Data, dmDecompress);
        Inflater.SetStrict(false);
        TAdler32 Adler;
        AdlerInit(Adler);
        std::uint8_t Scratch[256];
        try {
            if (Header.Interlace == 0)
                DecodePass(Inflater, Adler, -1);
            else
                for (int Pass = 0; Pass < 7; ++Pass)
                    DecodePass(Inflater, Adler, Pass);
            // Compressed data may go on past the last row; it is read to its end, where
            // damage counts as much as in the rows.
            while (ReadFully(Inflater, Scratch, sizeof Scratch) > 0) {
            }
        } catch (const EDeflateError&) {
            throw EPNGError(ProgramMessage(InvalidDataSymbol));
        }
        // The trailer follows the Deflate data; part of it may already sit in the
        // inflater's read-ahead.
        std::uint8_t Trailer[4];
        std::size_t Got = 0;
        Check(Inflater.FinalBlockDone(), InvalidDataSymbol);
        while (Got < 4) {
            const std::int64_t N = Inflater.ReadTrailing(Trailer + Got, std::int64_t(4 - Got));
            if (N <= 0)
                break;
            Got += std::size_t(N);
        }
        Check(Got == 4, AdlerErrorSymbol);
        CheckSum(Be32(Trailer) == AdlerChecksum(Adler), AdlerErrorSymbol);
        // Whatever the inflater read ahead past the trailer belongs to the IDAT data too.
        while (Inflater.ReadTrailing(Scratch, sizeof Scratch) > 0) {
        }
    }
    Data.SkipRest();
    HaveData = true;
    HaveNext = Data.HasNext();
    NextLength = Data.NextLength;
    NextType = Data.NextType;
}

void TPNGReader::Read()
{
    if (auto* Seekable = dynamic_cast<TSeekableStream*>(&Source))
        FileBytes = Seekable->Size() - Seekable->Position();
    TBufferedStream In(65536, &Source, 0);
    In.SetStrict(false);

    std::uint8_t Signature[8];
    Check(ReadFully(In, Signature, 8) == 8, InvalidHeaderSymbol);
    if (std::memcmp(Signature, MNGSignature, 8) == 0)
        MNG = true;
    else
        Check(std::memcmp(Signature, PNGSignature, 8) == 0, InvalidHeaderSymbol);

    bool HaveNext = false;
    std::uint32_t Length = 0, Type = 0;
    std::vector<std::uint8_t> Data;
    for (;;) {
        if (!HaveNext) {
            std::uint8_t Head[8];
            if (ReadFully(In, Head, 8) < 8)
                break;
            Length = Be32(Head);
            Type = Be32(Head + 4);
        }
        HaveNext = false;
        Check(Length <= MaxChunkLength, InvalidDataSymbol);
        if (Type == ChunkType("IDAT")) {
            ReadImageData(In, Length, Length, Type, HaveNext);
            continue;
        }
        const bool Known = Type == ChunkType("IHDR") || Type == ChunkType("PLTE") || Type == ChunkType("gAMA") ||
                           Type == ChunkType("tRNS") || Type == ChunkType("IEND");
        if (!Known) {
            const bool Ancillary = (Type >> 24) & 0x20;
            const bool Skipped = Type == ChunkType("MHDR") || Type == ChunkType("MEND") || Type == ChunkType("DEFI");
            Check(Ancillary || Skipped, UnsupportedDataSymbol);
            if (In.CopyTo(nullptr, std::int64_t(Length) + 4) < std::int64_t(Length) + 4)
                break;
            continue;
        }
        Check(Length <= MaxKeptChunkLength, InvalidDataSymbol);
        Data.resize(Length);
        Check(ReadFully(In, Data.data(), Length) == Length, InvalidDataSymbol);
        std::uint8_t CrcBytes[4];
        Check(ReadFully(In, CrcBytes, 4) == 4, InvalidDataSymbol);
        std::uint32_t Crc = CRC32(0, TypeBytes(Type).data(), 4);
        Crc = CRC32(Crc, Data.data(), Data.size());
        CheckSum(Be32(CrcBytes) == Crc, CRCErrorSymbol);
        if (Type == ChunkType("IHDR"))
            ReadHeaderChunk(Data);
        else if (Type == ChunkType("PLTE"))
            ReadPalette(Data);
        else if (Type == ChunkType("tRNS"))
            ReadTransparency(Data);
        else if (Type == ChunkType("gAMA")) {
            if (Data.size() >= 4)
                Info.Gamma = Be32(Data.data()) / 100000.0;
        } else
            break;
    }
    // An image without data would show whatever the memory held.
    Check(HaveHeader && HaveData, UnsupportedDataSymbol);
}

}  // namespace

void TPNGLoader::ReadPNG(TBaseStream& Stream, TLinearBitmap& Image, TPNGImageInfo& Info, bool KeepAlpha)
{
    Info.Clear();
    Image.Dispose();
    TPNGReader Reader(Stream, Image, Info, KeepAlpha);
    Reader.Read();
}

}  // namespace tavrolin
