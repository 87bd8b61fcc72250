#include "containers/ZipDirectory.h"

#include "streams/CRC32Stream.h"

#include <algorithm>
#include <cstring>

namespace tavrolin {

namespace {

// Record layouts (all little-endian):
//   end of central directory, 22 bytes + comment:
//     0 "PK\5\6", 4 disk, 6 disk of the directory, 8 entries here, 10 entries,
//     12 directory size, 16 directory offset, 20 comment length
//   ZIP64 locator, 20 bytes, directly before it:
//     0 "PK\6\7", 4 disk of the ZIP64 record, 8 its offset, 16 number of disks
//   ZIP64 end record, 56 bytes:
//     0 "PK\6\6", 4 size of the rest, 12 versions, 16 disk, 20 disk of the directory,
//     24 entries here, 32 entries, 40 directory size, 48 directory offset
//   central header, 46 bytes + name + extra fields + comment:
//     0 "PK\1\2", 4 made by (high byte: system), 6 needed, 8 flags, 10 method, 12 DOS time,
//     14 DOS date, 16 CRC, 20 packed size, 24 size, 28 name length, 30 extra length,
//     32 comment length, 34 disk, 36 internal attributes, 38 external attributes, 42 offset
constexpr std::size_t EndSize = 22, LocatorSize = 20, End64Size = 56, HeaderSize = 46;
// The library looks for the end record in this many bytes at the end of the file.
constexpr std::size_t TailSearchSize = 65535 + EndSize + LocatorSize;
constexpr std::uint16_t Utf8NameFlag = 0x800, StrongEncryptionFlag = 0x40;
constexpr std::uint16_t Zip64Field = 0x0001, UnicodePathField = 0x7075;
constexpr std::uint16_t AesMethod = 99;
constexpr std::uint32_t Max32 = 0xFFFFFFFFu;
constexpr std::uint16_t Max16 = 0xFFFF;
constexpr std::uint64_t MaxOffset = 0x7FFFFFFFFFFFFFFFull;

std::uint16_t Get16(const unsigned char* Bytes)
{
    return std::uint16_t(Bytes[0] | Bytes[1] << 8);
}

std::uint32_t Get32(const unsigned char* Bytes)
{
    return std::uint32_t(Bytes[0]) | std::uint32_t(Bytes[1]) << 8 | std::uint32_t(Bytes[2]) << 16 |
           std::uint32_t(Bytes[3]) << 24;
}

std::uint64_t Get64(const unsigned char* Bytes)
{
    return std::uint64_t(Get32(Bytes)) | std::uint64_t(Get32(Bytes + 4)) << 32;
}

bool HasMagic(const unsigned char* Bytes, char Third, char Fourth)
{
    return Bytes[0] == 'P' && Bytes[1] == 'K' && Bytes[2] == Third && Bytes[3] == Fourth;
}

bool ReadExactly(const TZipSource& Source, std::uint64_t Offset, std::vector<unsigned char>& Out, std::size_t Count)
{
    Out.resize(Count);
    return Count == 0 || Source(Offset, Out.data(), Count) == Count;
}

// The first extra field of the given kind in a central header's extras; false when there
// is none. The extras were checked to be a whole list of fields.
bool FindExtra(std::string_view Extras, std::uint16_t Id, std::string_view& Field)
{
    for (std::size_t At = 0; At + 4 <= Extras.size();) {
        const auto* Bytes = reinterpret_cast<const unsigned char*>(Extras.data() + At);
        const std::size_t Length = Get16(Bytes + 2);
        if (Get16(Bytes) == Id) {
            Field = Extras.substr(At + 4, Length);
            return true;
        }
        At += 4 + Length;
    }
    return false;
}

// A list of extra fields that fills Extras exactly.
bool WholeExtras(std::string_view Extras)
{
    std::size_t At = 0;
    while (At + 4 <= Extras.size())
        At += 4 + Get16(reinterpret_cast<const unsigned char*>(Extras.data() + At + 2));
    return At == Extras.size();
}

// Code page 437, 0x80-0xFF, then the pictures the library gives the control bytes and 0x7f.
constexpr char16_t HighHalf[128] = {
    0x00c7, 0x00fc, 0x00e9, 0x00e2, 0x00e4, 0x00e0, 0x00e5, 0x00e7, 0x00ea, 0x00eb, 0x00e8, 0x00ef, 0x00ee, 0x00ec, 0x00c4, 0x00c5,
    0x00c9, 0x00e6, 0x00c6, 0x00f4, 0x00f6, 0x00f2, 0x00fb, 0x00f9, 0x00ff, 0x00d6, 0x00dc, 0x00a2, 0x00a3, 0x00a5, 0x20a7, 0x0192,
    0x00e1, 0x00ed, 0x00f3, 0x00fa, 0x00f1, 0x00d1, 0x00aa, 0x00ba, 0x00bf, 0x2310, 0x00ac, 0x00bd, 0x00bc, 0x00a1, 0x00ab, 0x00bb,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255d, 0x255c, 0x255b, 0x2510,
    0x2514, 0x2534, 0x252c, 0x251c, 0x2500, 0x253c, 0x255e, 0x255f, 0x255a, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256c, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256b, 0x256a, 0x2518, 0x250c, 0x2588, 0x2584, 0x258c, 0x2590, 0x2580,
    0x03b1, 0x00df, 0x0393, 0x03c0, 0x03a3, 0x03c3, 0x00b5, 0x03c4, 0x03a6, 0x0398, 0x03a9, 0x03b4, 0x221e, 0x03c6, 0x03b5, 0x2229,
    0x2261, 0x00b1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00f7, 0x2248, 0x00b0, 0x2219, 0x00b7, 0x221a, 0x207f, 0x00b2, 0x25a0, 0x00a0};
constexpr char16_t LowPictures[32] = {
    0x0000, 0x263a, 0x263b, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25d8, 0x25cb, 0x25d9, 0x2642, 0x2640, 0x266a, 0x266b, 0x263c,
    0x25ba, 0x25c4, 0x2195, 0x203c, 0x00b6, 0x00a7, 0x25ac, 0x21a8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221f, 0x2194, 0x25b2, 0x25bc};
constexpr char16_t DeletePicture = 0x2302;

void AppendUtf8(std::string& Out, char16_t Code)
{
    if (Code < 0x80) {
        Out += char(Code);
    } else if (Code < 0x800) {
        Out += char(0xC0 | Code >> 6);
        Out += char(0x80 | (Code & 0x3F));
    } else {
        Out += char(0xE0 | Code >> 12);
        Out += char(0x80 | (Code >> 6 & 0x3F));
        Out += char(0x80 | (Code & 0x3F));
    }
}

}  // namespace

bool LooksLikeZipUtf8(std::string_view Bytes)
{
    // Eight bytes at a time while all are plain characters (0x20-0x7f): then neither a
    // high bit nor a borrow out of the subtraction shows.
    constexpr std::uint64_t Ones = 0x0101010101010101ull, Highs = 0x8080808080808080ull;
    std::size_t At = 0;
    for (; At + 8 <= Bytes.size(); At += 8) {
        std::uint64_t Word;
        std::memcpy(&Word, Bytes.data() + At, sizeof Word);
        if (((Word | (Word - 0x20 * Ones)) & Highs) != 0)
            break;
    }
    for (; At < Bytes.size(); ++At) {
        const auto Byte = static_cast<unsigned char>(Bytes[At]);
        if ((Byte > 31 && Byte < 128) || Byte == '\r' || Byte == '\n' || Byte == '\t')
            continue;
        std::size_t Following;
        if ((Byte & 0xE0) == 0xC0)
            Following = 1;
        else if ((Byte & 0xF0) == 0xE0)
            Following = 2;
        else if ((Byte & 0xF8) == 0xF0)
            Following = 3;
        else
            return false;
        if (At + Following >= Bytes.size())
            return false;
        for (std::size_t Next = 1; Next <= Following; ++Next)
            if ((static_cast<unsigned char>(Bytes[At + Next]) & 0xC0) != 0x80)
                return false;
        At += Following;
    }
    return true;
}

std::string ZipCp437ToUtf8(std::string_view Bytes)
{
    std::string Out;
    Out.reserve(Bytes.size() * 2);
    for (const char Character : Bytes) {
        const auto Byte = static_cast<unsigned char>(Character);
        if (Byte >= 0x80)
            AppendUtf8(Out, HighHalf[Byte - 0x80]);
        else if (Byte < 0x20)
            AppendUtf8(Out, LowPictures[Byte]);
        else if (Byte == 0x7F)
            AppendUtf8(Out, DeletePicture);
        else
            Out += Character;
    }
    return Out;
}

bool TZipDirectory::Read(std::uint64_t FileSize, const TZipSource& Source)
{
    List.clear();
    Converted.clear();
    TEnd End;
    if (ReadEnd(FileSize, Source, End) && ReadExactly(Source, End.Offset, Central, std::size_t(End.Size)) &&
        ReadMembers(End))
        return true;
    List.clear();
    Converted.clear();
    return false;
}

bool TZipDirectory::ReadEnd(std::uint64_t FileSize, const TZipSource& Source, TEnd& End)
{
    if (FileSize < EndSize)
        return false;
    const std::size_t TailLength = std::size_t(std::min<std::uint64_t>(FileSize, TailSearchSize));
    const std::uint64_t TailOffset = FileSize - TailLength;
    if (!ReadExactly(Source, TailOffset, Tail, TailLength))
        return false;
    // Exactly one end record where the library looks for one; with several it would
    // weigh them against the local headers.
    const std::size_t SearchFrom = TailLength >= TailSearchSize ? LocatorSize : 0;
    std::size_t Found = TailLength;
    for (std::size_t At = SearchFrom; At + EndSize <= TailLength; ++At) {
        if (!HasMagic(&Tail[At], 5, 6))
            continue;
        if (Found != TailLength)
            return false;
        Found = At;
    }
    if (Found == TailLength)
        return false;
    const unsigned char* Record = &Tail[Found];
    const std::uint64_t RecordOffset = TailOffset + Found;
    const std::uint16_t Disk = Get16(Record + 4), DirectoryDisk = Get16(Record + 6);
    if (Found + EndSize + Get16(Record + 20) > TailLength)
        return false;  // the comment runs past the end of the file

    if (Found >= LocatorSize && HasMagic(&Tail[Found - LocatorSize], 6, 7)) {
        const unsigned char* Locator = &Tail[Found - LocatorSize];
        const std::uint64_t LocatorOffset = RecordOffset - LocatorSize;
        const std::uint64_t Offset64 = Get64(Locator + 8);
        if (Get32(Locator + 4) != 0 || Get32(Locator + 16) != 1 || (Disk != 0 && Disk != Max16) ||
            (DirectoryDisk != 0 && DirectoryDisk != Max16) || Offset64 > LocatorOffset ||
            LocatorOffset - Offset64 != End64Size)
            return false;
        std::vector<unsigned char> Record64;
        if (!ReadExactly(Source, Offset64, Record64, End64Size) || !HasMagic(Record64.data(), 6, 6) ||
            Get64(&Record64[4]) != End64Size - 12 || Get32(&Record64[16]) != 0 || Get32(&Record64[20]) != 0 ||
            Get64(&Record64[24]) != Get64(&Record64[32]))
            return false;
        End.Count = Get64(&Record64[32]);
        End.Size = Get64(&Record64[40]);
        End.Offset = Get64(&Record64[48]);
        if (End.Offset > Offset64 || End.Size > Offset64 - End.Offset)
            return false;
    } else {
        if (Disk != 0 || DirectoryDisk != 0 || Get16(Record + 8) != Get16(Record + 10))
            return false;
        End.Count = Get16(Record + 10);
        End.Size = Get32(Record + 12);
        End.Offset = Get32(Record + 16);
        if (End.Offset + End.Size > RecordOffset)
            return false;
    }
    return End.Count <= End.Size / HeaderSize;
}

bool TZipDirectory::ReadMembers(const TEnd& End)
{
    List.reserve(std::size_t(End.Count));
    std::size_t Position = 0;
    for (std::uint64_t Index = 0; Index < End.Count; ++Index)
        if (!ReadMember(Position))
            return false;
    // Every byte of the directory belongs to a header (a count kept modulo 65536 by some
    // writers, which the library allows for, is left to the library).
    return Position == Central.size();
}

bool TZipDirectory::ReadMember(std::size_t& Position)
{
    if (Central.size() - Position < HeaderSize)
        return false;
    const unsigned char* Header = &Central[Position];
    if (!HasMagic(Header, 1, 2))
        return false;
    const std::uint16_t Flags = Get16(Header + 8);
    const std::size_t NameLength = Get16(Header + 28), ExtrasLength = Get16(Header + 30),
                      CommentLength = Get16(Header + 32);
    if (Central.size() - Position - HeaderSize < NameLength + ExtrasLength + CommentLength)
        return false;
    const char* Text = reinterpret_cast<const char*>(Header + HeaderSize);
    const std::string_view Raw(Text, NameLength), Extras(Text + NameLength, ExtrasLength),
        Comment(Text + NameLength + ExtrasLength, CommentLength);
    if (Raw.empty() || Raw.find('\0') != std::string_view::npos || !WholeExtras(Extras) ||
        Get16(Header + 10) == AesMethod || (Flags & StrongEncryptionFlag) != 0 || Get16(Header + 34) != 0)
        return false;
    if ((Flags & Utf8NameFlag) != 0 && (!LooksLikeZipUtf8(Raw) || !LooksLikeZipUtf8(Comment)))
        return false;

    TZipMember Member;
    Member.System = Header[5];
    Member.DosTime = Get16(Header + 12);
    Member.DosDate = Get16(Header + 14);
    Member.External = Get32(Header + 38);
    const std::uint32_t Packed = Get32(Header + 20), Size = Get32(Header + 24), Offset = Get32(Header + 42);
    Member.Size = Size;
    if (Packed == Max32 || Size == Max32 || Offset == Max32) {
        // The ZIP64 field holds exactly the values that do not fit, in this order.
        std::string_view Field;
        if (!FindExtra(Extras, Zip64Field, Field))
            return false;
        const std::size_t Wanted = 8 * ((Size == Max32) + (Packed == Max32) + (Offset == Max32));
        if (Field.size() != Wanted)
            return false;
        const auto* Values = reinterpret_cast<const unsigned char*>(Field.data());
        if (Size == Max32)
            Member.Size = Get64(Values);
        const std::size_t OffsetAt = Wanted - 8;
        if (Offset == Max32 && Get64(Values + OffsetAt) > MaxOffset)
            return false;
    }
    Member.Name = NameOf(Raw, (Flags & Utf8NameFlag) != 0, Extras);
    if (Member.Name.find('\0') != std::string_view::npos)
        return false;
    List.push_back(Member);
    Position += HeaderSize + NameLength + ExtrasLength + CommentLength;
    return true;
}

std::string_view TZipDirectory::NameOf(std::string_view Raw, bool Utf8Flag, std::string_view Extras)
{
    // A Unicode path field of version 1 that was written for these very name bytes wins.
    std::string_view Field;
    if (FindExtra(Extras, UnicodePathField, Field) && Field.size() > 5 && Field[0] == 1) {
        const auto* Bytes = reinterpret_cast<const unsigned char*>(Field.data());
        const std::string_view Unicode = Field.substr(5);
        if (Get32(Bytes + 1) == CRC32(0, Raw.data(), Raw.size()) && LooksLikeZipUtf8(Unicode))
            return Unicode;
    }
    if (Utf8Flag || LooksLikeZipUtf8(Raw))
        return Raw;
    return Converted.emplace_back(ZipCp437ToUtf8(Raw));
}

}  // namespace tavrolin
