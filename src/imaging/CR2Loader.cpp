#include "imaging/CR2Loader.h"

#include "imaging/LinarBitmap.h"
#include "imaging/LoaderUtils.h"
#include "imaging/PNGLoader.h"
#include "platform/TextTable.h"

namespace tavrolin {

namespace {

const char* const UnsupportedSymbol = "SUnsupportedFormat";

}  // namespace

TReadAt StreamReader(TSeekableStream& Stream)
{
    return [&Stream](std::uint64_t Offset, void* Buffer, std::size_t Count) -> std::size_t {
        if (Offset >= std::uint64_t(Stream.Size()))
            return 0;
        Stream.Seek(std::int64_t(Offset));
        return ReadUpTo(Stream, Buffer, Count);
    };
}

void ApplyOrientation(TLinearBitmap& Image, int Orientation)
{
    if (Orientation == 3)
        Rotate180(Image);
    else if (Orientation == 6)
        RotateRight90(Image);
    else if (Orientation == 8)
        RotateLeft90(Image);
}

TCR2Loader& CR2Loader()
{
    static TCR2Loader Loader;
    return Loader;
}

bool TCR2Loader::CanLoad(const std::string& Extension) { return Extension == "CR2" || Extension == "DNG"; }
bool TCR2Loader::CanSave(const std::string&) { return false; }

std::string TCR2Loader::GetLoadFilter()
{
    return "CR2 Canon raw image (*.cr2)|*.cr2|DNG Adobe raw image (*.dng)|*.dng";
}

void TCR2Loader::Load(TSeekableStream& Stream, const std::string& FileName, TLinearBitmap& Image)
{
    PNGLoader().ForgetImage(Image);
    const TReadAt Read = StreamReader(Stream);
    if (!HasTiffHeader(Read, 0))
        throw ELinearBitmap(ProgramMessage(UnsupportedSymbol));
    const std::uint64_t Size = std::uint64_t(Stream.Size());
    for (const TTiffDirectory& Directory : ReadTiffChain(Read, 0, Size)) {
        std::uint32_t Width = 0, Length = 0, Offset = 0, Bytes = 0;
        int Compression = -1, Orientation = 1;
        for (const TTiffEntry& E : Directory.Entries) {
            switch (E.Tag) {
            case ttImageWidth: Width = E.Value; break;
            case ttImageLength: Length = E.Value; break;
            case ttCompression: Compression = int(E.Value & 0xFFFF); break;
            case ttStripOffsets: Offset = E.Value; break;
            case ttOrientation: Orientation = int(E.Value & 0xFFFF); break;
            case ttStripByteCounts: Bytes = E.Value; break;
            default: break;
            }
        }
        if (Bytes == 0 || Offset == 0 || Width == 0 || Length == 0 || Compression < 0 || Offset >= Size)
            continue;
        try {
            if (Compression == 6) {
                std::vector<std::uint8_t> Data(std::min<std::uint64_t>(Bytes, Size - Offset));
                Data.resize(Read(Offset, Data.data(), Data.size()));
                TByteSpanStream Strip(Data.data(), Data.size());
                Image.LoadFromStream(Strip, "JPG");
            } else {
                TBitmapLoader& Other = ImageLoaders().FindLoader("TIF");
                if (!FileName.empty()) {
                    Other.LoadFromFile(FileName, "TIF", Image);
                } else {
                    Stream.Seek(0);
                    Other.LoadFromStream(Stream, "TIF", Image);
                }
            }
            ApplyOrientation(Image, Orientation);
            return;
        } catch (const Exception&) {
            // This directory's image could not be shown; the next one may be.
            Image.Dispose();
        }
    }
    throw ELinearBitmap(ProgramMessage(UnsupportedSymbol));
}

void TCR2Loader::LoadFromStream(TBaseStream& Stream, const std::string&, TLinearBitmap& Image)
{
    if (auto* Seekable = dynamic_cast<TSeekableStream*>(&Stream)) {
        Load(*Seekable, {}, Image);
        return;
    }
    const std::vector<std::uint8_t> Data = ReadAllBytes(Stream);
    TByteSpanStream Memory(Data.data(), Data.size());
    Load(Memory, {}, Image);
}

void TCR2Loader::LoadFromFile(const std::string& FileName, const std::string&, TLinearBitmap& Image)
{
    TFileStream File(FileName, faRead | faShareRead);
    Load(File, FileName, Image);
}

double TCR2Loader::ReadRawDateTime(const std::string& FileName)
{
    TFileStream File(FileName, faRead | faShareRead);
    const TReadAt Read = StreamReader(File);
    if (!HasTiffHeader(Read, 0))
        throw ELinearBitmap(ProgramMessage(UnsupportedSymbol));
    for (const TTiffDirectory& Directory : ReadTiffChain(Read, 0, std::uint64_t(File.Size()))) {
        const TTiffEntry* Date = Directory.Find(ttDateTime);
        if (!Date || Date->Type != 2 || Date->Count == 0)
            continue;
        // The terminating zero is left out; four bytes or fewer sit in the value field.
        const std::size_t Length = std::min<std::uint32_t>(Date->Count - 1, 64);
        std::string Text(Length, '\0');
        if (Date->Count <= 4) {
            for (std::size_t I = 0; I < Length; ++I)
                Text[I] = char(Date->Value >> (8 * I));
        } else {
            Text.resize(Read(Date->Value, Text.data(), Length));
        }
        return ParseExifDateTime(Text);
    }
    return 0;
}

}  // namespace tavrolin
