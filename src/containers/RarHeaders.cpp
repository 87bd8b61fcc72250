#include "containers/RarHeaders.h"

#include "platform/TextTable.h"
#include "streams/CRC32Stream.h"

#include <cstring>

namespace tavrolin {

namespace {

constexpr unsigned char Rar4Signature[7] = {'R', 'a', 'r', '!', 0x1a, 0x07, 0x00};
constexpr unsigned char Rar5Signature[8] = {'R', 'a', 'r', '!', 0x1a, 0x07, 0x01, 0x00};
constexpr std::size_t MaxHeader = 2 * 1024 * 1024;
constexpr std::size_t MaxMembers = 10000000;

// Reads from a header held in memory; running past its end sets Failed.
class THeaderBytes {
public:
    THeaderBytes(const unsigned char* Data, std::size_t Size) : Data(Data), Size(Size) {}
    bool Failed = false;
    std::size_t Position = 0;

    std::uint64_t Fixed(int Bytes)
    {
        std::uint64_t Value = 0;
        if (Position + std::size_t(Bytes) > Size) {
            Failed = true;
            return 0;
        }
        for (int Index = 0; Index < Bytes; ++Index)
            Value |= std::uint64_t(Data[Position + std::size_t(Index)]) << (8 * Index);
        Position += std::size_t(Bytes);
        return Value;
    }
    // RAR 5's variable-length integer: seven bits a byte, the high bit continues.
    std::uint64_t Vint()
    {
        std::uint64_t Value = 0;
        for (int Shift = 0; Shift < 70; Shift += 7) {
            if (Position >= Size) {
                Failed = true;
                return 0;
            }
            const unsigned char Byte = Data[Position++];
            if (Shift < 64)
                Value |= std::uint64_t(Byte & 0x7f) << Shift;
            if ((Byte & 0x80) == 0)
                return Value;
        }
        Failed = true;
        return 0;
    }
    std::string Text(std::uint64_t Length)
    {
        if (Length > Size - std::min(Position, Size)) {
            Failed = true;
            return std::string();
        }
        std::string Result(reinterpret_cast<const char*>(Data + Position), std::size_t(Length));
        Position += std::size_t(Length);
        return Result;
    }
    void Skip(std::uint64_t Count)
    {
        if (Count > Size - std::min(Position, Size))
            Failed = true;
        else
            Position += std::size_t(Count);
    }

private:
    const unsigned char* Data;
    std::size_t Size;
};

bool ReadExactly(const TRarSource& Source, std::uint64_t Offset, std::vector<unsigned char>& Buffer, std::size_t Count)
{
    Buffer.resize(Count);
    return Count == 0 || Source(Offset, Buffer.data(), Count) == Count;
}

void ReadRar4(const TRarSource& Source, TRarHeaders& Headers)
{
    std::uint64_t Offset = sizeof Rar4Signature;
    std::vector<unsigned char> Block;
    for (;;) {
        unsigned char Fixed[7];
        const std::size_t Got = Source(Offset, Fixed, sizeof Fixed);
        if (Got == 0)
            return;  // an archive without an end block ends here
        if (Got < sizeof Fixed) {
            Headers.Broken = true;
            return;
        }
        const std::uint32_t HeadCrc = std::uint32_t(Fixed[0] | Fixed[1] << 8);
        const unsigned Type = Fixed[2];
        const unsigned Flags = unsigned(Fixed[3] | Fixed[4] << 8);
        const std::size_t HeadSize = std::size_t(Fixed[5] | Fixed[6] << 8);
        if (HeadSize < 7 || !ReadExactly(Source, Offset, Block, HeadSize) ||
            (CRC32(0, Block.data() + 2, HeadSize - 2) & 0xffff) != HeadCrc) {
            Headers.Broken = true;
            return;
        }
        THeaderBytes Bytes(Block.data(), Block.size());
        Bytes.Position = 7;
        std::uint64_t DataSize = 0;
        if (Type == 0x73) {  // main header
            if (Flags & 0x80)
                Headers.EncryptedHeaders = true;
        } else if (Type == 0x74) {  // file header
            TRarMember Member;
            DataSize = Bytes.Fixed(4);
            Member.Size = Bytes.Fixed(4);
            Bytes.Fixed(1);  // host system
            Member.Crc = std::uint32_t(Bytes.Fixed(4));
            Member.HasCrc = (Flags & 0x02) == 0;  // a member continued in the next volume has no whole CRC here
            Member.DosTime = std::uint32_t(Bytes.Fixed(4));
            Bytes.Fixed(1);  // version needed
            Bytes.Fixed(1);  // method
            const std::uint64_t NameSize = Bytes.Fixed(2);
            Member.Attributes = std::uint32_t(Bytes.Fixed(4));
            if (Flags & 0x100) {
                DataSize |= Bytes.Fixed(4) << 32;
                Member.Size |= Bytes.Fixed(4) << 32;
            }
            std::string Name = Bytes.Text(NameSize);
            // A Unicode name follows the plain one after a NUL; the plain part is kept.
            const size_t Zero = Name.find('\0');
            if (Zero != std::string::npos)
                Name.resize(Zero);
            if (Bytes.Failed) {
                Headers.Broken = true;
                return;
            }
            Member.Name = std::move(Name);
            Member.Directory = (Flags & 0xe0) == 0xe0;
            Member.Encrypted = (Flags & 0x04) != 0;
            Member.Split = (Flags & 0x03) != 0;
            // A Unix link keeps its target as data; S_IFLNK in the attributes.
            Member.Link = (Member.Attributes & 0170000) == 0120000;
            if (Headers.Members.size() >= MaxMembers) {
                Headers.Broken = true;
                return;
            }
            Headers.Members.push_back(std::move(Member));
        } else if (Type == 0x7b) {  // end of archive
            return;
        } else if (Flags & 0x8000) {
            DataSize = Bytes.Fixed(4);
        }
        if (Bytes.Failed) {
            Headers.Broken = true;
            return;
        }
        Offset += HeadSize + DataSize;
    }
}

void ReadRar5(const TRarSource& Source, TRarHeaders& Headers)
{
    std::uint64_t Offset = sizeof Rar5Signature;
    std::vector<unsigned char> Block;
    for (;;) {
        unsigned char Start[7];
        const std::size_t Got = Source(Offset, Start, sizeof Start);
        if (Got == 0)
            return;
        if (Got < 5) {
            Headers.Broken = true;
            return;
        }
        THeaderBytes Prefix(Start, Got);
        const std::uint32_t HeadCrc = std::uint32_t(Prefix.Fixed(4));
        const std::uint64_t HeadSize = Prefix.Vint();
        const std::size_t SizeBytes = Prefix.Position - 4;
        if (Prefix.Failed || HeadSize == 0 || HeadSize > MaxHeader ||
            !ReadExactly(Source, Offset + 4, Block, SizeBytes + std::size_t(HeadSize)) ||
            CRC32(0, Block.data(), Block.size()) != HeadCrc) {
            Headers.Broken = true;
            return;
        }
        THeaderBytes Bytes(Block.data(), Block.size());
        Bytes.Position = SizeBytes;
        const std::uint64_t Type = Bytes.Vint();
        const std::uint64_t Flags = Bytes.Vint();
        const std::uint64_t ExtraSize = (Flags & 0x01) ? Bytes.Vint() : 0;
        const std::uint64_t DataSize = (Flags & 0x02) ? Bytes.Vint() : 0;
        if (Type == 4) {  // archive encryption: everything after it is encrypted
            Headers.EncryptedHeaders = true;
            return;
        }
        if (Type == 2) {  // file header
            TRarMember Member;
            const std::uint64_t FileFlags = Bytes.Vint();
            Member.Size = Bytes.Vint();
            Member.Attributes = std::uint32_t(Bytes.Vint());
            if (FileFlags & 0x02)
                Member.UnixTime = std::int64_t(Bytes.Fixed(4));
            if (FileFlags & 0x04) {
                Member.Crc = std::uint32_t(Bytes.Fixed(4));
                Member.HasCrc = true;
            }
            Bytes.Vint();  // compression information
            const std::uint64_t HostSystem = Bytes.Vint();
            const std::uint64_t NameLength = Bytes.Vint();
            Member.Name = Bytes.Text(NameLength);
            Member.Directory = (FileFlags & 0x01) != 0;
            Member.Split = (Flags & 0x18) != 0;
            if (Member.Split)
                Member.HasCrc = false;
            if (HostSystem == 1 && (Member.Attributes & 0170000) != 0 && (Member.Attributes & 0170000) != 0100000 &&
                (Member.Attributes & 0170000) != 0040000)
                Member.Link = true;
            // The extra area: file encryption (1) and file system redirection (5, a link).
            const std::size_t ExtraEnd = Block.size();
            std::size_t ExtraStart = ExtraEnd - std::min<std::size_t>(ExtraEnd, std::size_t(ExtraSize));
            if (ExtraSize > 0 && ExtraStart >= Bytes.Position) {
                THeaderBytes Extra(Block.data(), ExtraEnd);
                Extra.Position = ExtraStart;
                while (!Extra.Failed && Extra.Position < ExtraEnd) {
                    const std::uint64_t RecordSize = Extra.Vint();
                    const std::size_t RecordStart = Extra.Position;
                    const std::uint64_t RecordType = Extra.Vint();
                    if (RecordType == 1)
                        Member.Encrypted = true;
                    else if (RecordType == 5)
                        Member.Link = true;
                    if (RecordSize > ExtraEnd - RecordStart)
                        break;
                    Extra.Position = RecordStart + std::size_t(RecordSize);
                }
            }
            if (Bytes.Failed) {
                Headers.Broken = true;
                return;
            }
            if (Headers.Members.size() >= MaxMembers) {
                Headers.Broken = true;
                return;
            }
            Headers.Members.push_back(std::move(Member));
        } else if (Type == 5) {  // end of archive
            return;
        }
        if (Bytes.Failed) {
            Headers.Broken = true;
            return;
        }
        Offset += 4 + SizeBytes + HeadSize + DataSize;
    }
}

}  // namespace

TRarHeaders ReadRarHeaders(const TRarSource& Source)
{
    unsigned char Signature[8] = {};
    const std::size_t Got = Source(0, Signature, sizeof Signature);
    TRarHeaders Headers;
    if (Got >= sizeof Rar5Signature && std::memcmp(Signature, Rar5Signature, sizeof Rar5Signature) == 0) {
        Headers.Version = 5;
        ReadRar5(Source, Headers);
    } else if (Got >= sizeof Rar4Signature && std::memcmp(Signature, Rar4Signature, sizeof Rar4Signature) == 0) {
        Headers.Version = 4;
        ReadRar4(Source, Headers);
    } else {
        throw Exception(ProgramMessage("SNotRar"));
    }
    return Headers;
}

}  // namespace tavrolin
