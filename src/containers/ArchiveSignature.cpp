#include "containers/ArchiveSignature.h"

#include "containers/LibArchiveReader.h"
#include "platform/AtomicFile.h"

namespace tavrolin {

namespace {

using namespace std::string_view_literals;

constexpr std::size_t TarBlock = 512;

bool HasAt(std::string_view Start, std::size_t Offset, std::string_view Magic)
{
    return Start.size() >= Offset + Magic.size() && Start.compare(Offset, Magic.size(), Magic) == 0;
}

// The octal number of a tar header field: blanks first, digits, then a NUL or blank or the end.
bool ReadOctalField(std::string_view Field, std::uint64_t& Value)
{
    std::size_t Position = 0;
    while (Position < Field.size() && Field[Position] == ' ')
        ++Position;
    const std::size_t First = Position;
    Value = 0;
    while (Position < Field.size() && Field[Position] >= '0' && Field[Position] <= '7')
        Value = Value * 8 + std::uint64_t(Field[Position++] - '0');
    if (Position == First)
        return false;
    return Position == Field.size() || Field[Position] == '\0' || Field[Position] == ' ';
}

// A binary cpio header ("070707" as a 16-bit number in either byte order) whose name fits
// in the bytes read and ends with its NUL.
bool IsBinaryCpioHeader(std::string_view Start)
{
    constexpr std::size_t HeaderSize = 26;
    if (Start.size() < HeaderSize)
        return false;
    const auto Byte = [&Start](std::size_t Offset) { return unsigned(static_cast<unsigned char>(Start[Offset])); };
    unsigned NameSize = 0;
    if (Byte(0) == 0xC7 && Byte(1) == 0x71)
        NameSize = Byte(20) | Byte(21) << 8;
    else if (Byte(0) == 0x71 && Byte(1) == 0xC7)
        NameSize = Byte(20) << 8 | Byte(21);
    else
        return false;
    return NameSize >= 2 && Start.size() >= HeaderSize + NameSize && Start[HeaderSize + NameSize - 1] == '\0' &&
           Start[HeaderSize] != '\0';
}

bool IsCompressedStream(std::string_view Start)
{
    return HasAt(Start, 0, "\x1F\x8B\x08"sv) ||
           (HasAt(Start, 0, "BZh") && Start.size() > 3 && Start[3] >= '1' && Start[3] <= '9') ||
           HasAt(Start, 0, "\xFD" "7zXZ\0"sv) || HasAt(Start, 0, "\x28\xB5\x2F\xFD"sv);
}

// The first Count bytes that come out of the compressed file Path; empty when it is damaged.
std::string DecompressedStart(const std::string& Path, std::size_t Count)
{
    try {
        TLibArchiveReader Reader(Path, TArchiveFormats::Raw);
        TLibArchiveEntry Entry;
        if (!Reader.Next(Entry))
            return {};
        std::string Start(Count, '\0');
        std::size_t Done = 0;
        while (Done < Count) {
            const std::size_t Got = Reader.Read(Start.data() + Done, Count - Done);
            if (Got == 0)
                break;
            Done += Got;
        }
        Start.resize(Done);
        return Start;
    } catch (const Exception&) {
        return {};
    }
}

}  // namespace

bool IsTarHeader(std::string_view Block)
{
    if (Block.size() < TarBlock || Block[0] == '\0')
        return false;
    if (HasAt(Block, 257, "ustar"))
        return true;
    std::uint64_t Stored = 0;
    if (!ReadOctalField(Block.substr(148, 8), Stored))
        return false;
    // The sum is taken with the checksum field as blanks; old writers summed signed bytes.
    std::int64_t Unsigned = 0, Signed = 0;
    for (std::size_t Index = 0; Index < TarBlock; ++Index) {
        const char Character = Index >= 148 && Index < 156 ? ' ' : Block[Index];
        Unsigned += static_cast<unsigned char>(Character);
        Signed += static_cast<signed char>(Character);
    }
    return std::int64_t(Stored) == Unsigned || std::int64_t(Stored) == Signed;
}

TArchiveSignature ArchiveSignatureOf(std::string_view Start)
{
    if (HasAt(Start, 0, "PK\3\4") || HasAt(Start, 0, "PK\5\6"))
        return TArchiveSignature::Zip;
    if (HasAt(Start, 0, "Rar!\x1A\x07\x00"sv) || HasAt(Start, 0, "Rar!\x1A\x07\x01\x00"sv))
        return TArchiveSignature::Rar;
    if (HasAt(Start, 0, "7z\xBC\xAF\x27\x1C"))
        return TArchiveSignature::SevenZip;
    if (HasAt(Start, 0, "!<arch>\ndebian-binary"))
        return TArchiveSignature::DebianPackage;
    if (HasAt(Start, 0, "070701") || HasAt(Start, 0, "070702") || HasAt(Start, 0, "070707"))
        return TArchiveSignature::Cpio;
    if (IsCompressedStream(Start))
        return TArchiveSignature::Compressed;
    if (IsTarHeader(Start.substr(0, std::min(Start.size(), TarBlock))))
        return TArchiveSignature::Tar;
    if (HasAt(Start, 32769, "CD001"))
        return TArchiveSignature::Iso9660;
    if (IsBinaryCpioHeader(Start))
        return TArchiveSignature::Cpio;
    return TArchiveSignature::None;
}

TContainerKind ContainerKindOfContent(const std::string& Path)
{
    std::string Start;
    if (!ReadFileStart(Path, ArchiveSignatureBytes, Start))
        return TContainerKind::None;
    switch (ArchiveSignatureOf(Start)) {
    case TArchiveSignature::None:
        return TContainerKind::None;
    case TArchiveSignature::Zip:
        return TContainerKind::ZIP;
    case TArchiveSignature::Rar:
        return TContainerKind::RAR;
    case TArchiveSignature::Compressed:
        return IsTarHeader(DecompressedStart(Path, TarBlock)) ? TContainerKind::Archive : TContainerKind::None;
    case TArchiveSignature::Tar:
    case TArchiveSignature::SevenZip:
    case TArchiveSignature::Iso9660:
    case TArchiveSignature::Cpio:
    case TArchiveSignature::DebianPackage:
        return TContainerKind::Archive;
    }
    return TContainerKind::None;
}

}  // namespace tavrolin
