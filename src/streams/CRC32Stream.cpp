#include "streams/CRC32Stream.h"

#include "platform/CpuCrc32.h"

#include <array>
#include <bit>
#include <cstring>

namespace tavrolin {

namespace {

// Slicing by 16: Tables[k][b] is the register change of byte b followed by k zero bytes,
// so sixteen input bytes fold into the register with sixteen independent lookups.
constexpr int SliceCount = 16;
using TCrcTables = std::array<std::array<uint32_t, 256>, SliceCount>;

constexpr TCrcTables MakeTables()
{
    TCrcTables Tables{};
    for (uint32_t Byte = 0; Byte < 256; ++Byte) {
        uint32_t Value = Byte;
        for (int Bit = 0; Bit < 8; ++Bit)
            Value = (Value & 1) ? (Value >> 1) ^ 0xEDB88320u : Value >> 1;
        Tables[0][Byte] = Value;
    }
    for (int Slice = 1; Slice < SliceCount; ++Slice)
        for (uint32_t Byte = 0; Byte < 256; ++Byte) {
            const uint32_t Previous = Tables[Slice - 1][Byte];
            Tables[Slice][Byte] = (Previous >> 8) ^ Tables[0][Previous & 0xFF];
        }
    return Tables;
}

constexpr TCrcTables Tables = MakeTables();

inline uint32_t Load32(const uint8_t* Bytes)
{
    uint32_t Value;
    std::memcpy(&Value, Bytes, 4);
    return Value;
}

constexpr size_t CarrylessMinimum = 256;

// Sixteen bytes at a time by the tables.
uint32_t UpdateSliced(uint32_t Register, const uint8_t* Next, size_t Count)
{
    static_assert(std::endian::native == std::endian::little, "the sliced loop assumes little-endian words");
    while (Count >= 16) {
        const uint32_t A = Load32(Next) ^ Register;
        const uint32_t B = Load32(Next + 4);
        const uint32_t C = Load32(Next + 8);
        const uint32_t D = Load32(Next + 12);
        Register = Tables[15][A & 0xFF] ^ Tables[14][(A >> 8) & 0xFF] ^ Tables[13][(A >> 16) & 0xFF] ^
                   Tables[12][A >> 24] ^ Tables[11][B & 0xFF] ^ Tables[10][(B >> 8) & 0xFF] ^
                   Tables[9][(B >> 16) & 0xFF] ^ Tables[8][B >> 24] ^ Tables[7][C & 0xFF] ^
                   Tables[6][(C >> 8) & 0xFF] ^ Tables[5][(C >> 16) & 0xFF] ^ Tables[4][C >> 24] ^
                   Tables[3][D & 0xFF] ^ Tables[2][(D >> 8) & 0xFF] ^ Tables[1][(D >> 16) & 0xFF] ^
                   Tables[0][D >> 24];
        Next += 16;
        Count -= 16;
    }
    while (Count--)
        Register = (Register >> 8) ^ Tables[0][(Register ^ *Next++) & 0xFF];
    return Register;
}

}  // namespace

uint32_t UpdateCRCRegister(uint32_t Register, const void* Bytes, size_t Count)
{
    const auto* Next = static_cast<const uint8_t*>(Bytes);
    // Carry-less multiply folds long runs several times faster than the tables.
    if (Count >= CarrylessMinimum && platform::CpuHasCarrylessMultiply()) {
        const size_t Folded = Count & ~size_t(15);
        uint8_t Rest[16];
        platform::FoldCrc32(Register, Next, Folded, Rest);
        Register = UpdateSliced(0, Rest, 16);
        Next += Folded;
        Count -= Folded;
    }
    return UpdateSliced(Register, Next, Count);
}

uint32_t CRC32(uint32_t Crc, const void* Bytes, size_t Count)
{
    return ~UpdateCRCRegister(~Crc, Bytes, Count);
}

TCRC32Stream::TCRC32Stream(TBaseStream* Inner) : TFilterStream(Inner) {}

int64_t TCRC32Stream::Write(const void* Buffer, int64_t Count)
{
    const int64_t Put = Inner->Write(Buffer, Count);
    if (Put > 0)
        Register = UpdateCRCRegister(Register, Buffer, size_t(Put));
    return Put;
}

int64_t TCRC32Stream::Read(void* Buffer, int64_t Count)
{
    const int64_t Got = Inner->Read(Buffer, Count);
    if (Got > 0)
        Register = UpdateCRCRegister(Register, Buffer, size_t(Got));
    return Got;
}

void TCRC32Stream::UpdateCRC(const void* Bytes, size_t Count)
{
    Register = UpdateCRCRegister(Register, Bytes, Count);
}

}  // namespace tavrolin
