#include "imaging/CR3Loader.h"

#include "imaging/CR2Loader.h"
#include "imaging/JPEGCodec.h"
#include "imaging/JPEGLoader.h"
#include "imaging/LinarBitmap.h"
#include "imaging/LoaderUtils.h"
#include "imaging/PNGLoader.h"
#include "imaging/TiffStructure.h"
#include "platform/TextTable.h"

#include <algorithm>
#include <cstring>

namespace tavrolin {

namespace {

constexpr std::size_t ChunkBytes = 65536;
// The JPEG data of "THMB" and "PRVW" starts this far after the type code.
constexpr std::size_t EmbeddedDataOffset = 20;
// Most bytes handed to the JPEG decoder for one embedded image.
constexpr std::uint64_t MaxEmbeddedBytes = 256ull << 20;

std::size_t Find(const std::uint8_t* Data, std::size_t Size, std::size_t From, const char* Pattern,
                 std::size_t PatternLength)
{
    if (From >= Size)
        return std::string::npos;
    const auto* Bytes = reinterpret_cast<const std::uint8_t*>(Pattern);
    const std::uint8_t* At = std::search(Data + From, Data + Size, Bytes, Bytes + PatternLength);
    return At == Data + Size ? std::string::npos : std::size_t(At - Data);
}

std::uint32_t Be32(const std::uint8_t* P)
{
    return std::uint32_t(P[0]) << 24 | std::uint32_t(P[1]) << 16 | std::uint32_t(P[2]) << 8 | P[3];
}

}  // namespace

TCR3Loader& CR3Loader()
{
    static TCR3Loader Loader;
    return Loader;
}

bool TCR3Loader::CanLoad(const std::string& Extension) { return Extension == "CR3"; }
bool TCR3Loader::CanSave(const std::string&) { return false; }
std::string TCR3Loader::GetLoadFilter() { return "CR3 Canon raw image (*.cr3)|*.cr3"; }

void TCR3Loader::Load(TSeekableStream& Stream, TLinearBitmap& Image)
{
    PNGLoader().ForgetImage(Image);
    const TReadAt Read = StreamReader(Stream);
    const std::uint64_t FileSize = std::uint64_t(Stream.Size());
    const int MaxW = JPEGLoader().MaxDecodeWidth, MaxH = JPEGLoader().MaxDecodeHeight;
    int Orientation = 0;
    // Bytes copied for embedded images that did not decode. Each marker found costs a copy
    // of up to the rest of the file, so a file full of false markers would take time
    // quadratic in its size; past this budget the search gives up.
    const std::uint64_t FailedBudget = std::max<std::uint64_t>(4 * FileSize, MaxEmbeddedBytes / 4);
    std::uint64_t FailedBytes = 0;

    // Decodes the JPEG stream at Offset (at most Limit bytes); false when the decoder
    // rejects it as no JPEG.
    auto Decode = [&](std::uint64_t Offset, std::uint64_t Limit) {
        std::vector<std::uint8_t> Data(std::size_t(std::min({Limit, FileSize - std::min(Offset, FileSize), MaxEmbeddedBytes})));
        Data.resize(Read(Offset, Data.data(), Data.size()));
        TByteSpanStream Jpeg(Data.data(), Data.size());
        try {
            Image.LoadFromStream(Jpeg, "JPG");
        } catch (const EInvalidJPEG&) {
            Image.Dispose();
            FailedBytes += Data.size();
            if (FailedBytes > FailedBudget)
                throw Exception(ProgramMessage("SBitmapDataError"));
            return false;
        }
        ApplyOrientation(Image, Orientation);
        return true;
    };
    // The size of the box whose type code starts at Offset bounds its data.
    auto BoxLimit = [&](std::uint64_t TypeOffset) -> std::uint64_t {
        std::uint8_t SizeBytes[4];
        if (TypeOffset < 4 || Read(TypeOffset - 4, SizeBytes, 4) != 4)
            return MaxEmbeddedBytes;
        const std::uint32_t BoxSize = Be32(SizeBytes);
        return BoxSize > 4 + EmbeddedDataOffset ? BoxSize - 4 - EmbeddedDataOffset : MaxEmbeddedBytes;
    };

    std::vector<std::uint8_t> Chunk(ChunkBytes);
    for (std::uint64_t ChunkStart = 0;; ChunkStart += ChunkBytes) {
        const std::size_t Got = Read(ChunkStart, Chunk.data(), ChunkBytes);
        if (Got == 0)
            throw Exception(ProgramMessage("SBitmapDataError"));
        const std::uint8_t* C = Chunk.data();
        std::size_t From = 0;
        for (;;) {
            if (Orientation == 0) {
                const std::size_t At = Find(C, Got, From, "CMT1", 4);
                if (At != std::string::npos) {
                    const std::uint64_t Tiff = ChunkStart + At + 4;
                    if (HasTiffHeader(Read, Tiff))
                        for (const TTiffDirectory& Directory : ReadTiffChain(Read, Tiff, FileSize))
                            if (const TTiffEntry* E = Directory.Find(ttOrientation)) {
                                Orientation = int(E->Value & 0xFFFF);
                                break;
                            }
                    From = At + 4;
                }
            }
            const bool Landscape = Orientation == 1 || Orientation == 3;
            const bool Portrait = Orientation == 6 || Orientation == 8;
            const bool Thumbnail = (Landscape && (MaxW <= 160 || MaxH <= 120)) || (Portrait && (MaxW <= 120 || MaxH <= 160));
            const bool Preview = (Landscape && (MaxW < 1216 || MaxH <= 810)) || (Portrait && (MaxW <= 810 || MaxH < 1216));
            if (Thumbnail) {
                const std::size_t At = Find(C, Got, From, "THMB", 4);
                if (At != std::string::npos) {
                    const std::uint64_t Type = ChunkStart + At;
                    if (Decode(Type + EmbeddedDataOffset, BoxLimit(Type)))
                        return;
                    From = At + 4;
                    continue;
                }
            }
            if (Preview) {
                const std::size_t At = Find(C, Got, From, "PRVW", 4);
                if (At != std::string::npos) {
                    const std::uint64_t Type = ChunkStart + At;
                    From = At + 4;
                    if (Decode(Type + EmbeddedDataOffset, BoxLimit(Type)))
                        return;
                    continue;
                }
            }
            const std::size_t Media = Find(C, Got, From, "mdat", 4);
            if (Media == std::string::npos)
                break;
            const std::size_t Start = Find(C, Got, Media + 4, "\xFF\xD8\xFF", 3);
            if (Start == std::string::npos) {
                From = Media + 4;
                continue;
            }
            From = Start + 3;
            if (Decode(ChunkStart + Start, MaxEmbeddedBytes))
                return;
        }
    }
}

void TCR3Loader::LoadFromStream(TBaseStream& Stream, const std::string&, TLinearBitmap& Image)
{
    TStrictOff Relaxed(Stream);
    if (auto* Seekable = dynamic_cast<TSeekableStream*>(&Stream)) {
        Load(*Seekable, Image);
        return;
    }
    const std::vector<std::uint8_t> Data = ReadAllBytes(Stream);
    TByteSpanStream Memory(Data.data(), Data.size());
    Load(Memory, Image);
}

void TCR3Loader::LoadFromFile(const std::string& FileName, const std::string&, TLinearBitmap& Image)
{
    TFileStream File(FileName, faRead | faShareRead);
    Load(File, Image);
}

}  // namespace tavrolin
