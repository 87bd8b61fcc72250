#include "streams/Adler32.h"

#include <bit>

namespace tavrolin {

namespace {

constexpr uint32_t Base = 65521;
// The most bytes that can be summed before S2 could pass 2^32 (zlib's NMAX).
constexpr size_t MaxBytesBetweenReductions = 5552;

}  // namespace

void AdlerInit(TAdler32& Adler)
{
    Adler.S1 = 1;
    Adler.S2 = 0;
}

// Sixteen lanes of running sums over 16-byte chunks, which the compiler turns into vector
// code. After N chunks, A[i] is the sum of the bytes in lane i and B[i] the sum of A[i]
// before each chunk; then S1 grows by the sum of A and S2 by 16 N S1 plus the sum of
// 16 B[i] + (16 - i) A[i]. Sums are reduced once per block of at most 5552 bytes.
void AdlerUpdate(TAdler32& Adler, const void* Bytes, size_t Count)
{
    const auto* Next = static_cast<const uint8_t*>(Bytes);
    uint32_t S1 = Adler.S1;
    uint32_t S2 = Adler.S2;
    while (Count > 0) {
        size_t Run = Count < MaxBytesBetweenReductions ? Count : MaxBytesBetweenReductions;
        Count -= Run;
        const size_t Chunks = Run / 16;
        if (Chunks > 0) {
            uint32_t A[16] = {};
            uint32_t B[16] = {};
            for (size_t Chunk = 0; Chunk < Chunks; ++Chunk, Next += 16)
                for (int i = 0; i < 16; ++i) {
                    B[i] += A[i];
                    A[i] += Next[i];
                }
            uint64_t SumA = 0;
            uint64_t SumB = 0;
            for (int i = 0; i < 16; ++i) {
                SumA += A[i];
                SumB += 16 * uint64_t(B[i]) + uint64_t(16 - i) * A[i];
            }
            S2 = uint32_t((S2 + 16 * uint64_t(Chunks) * S1 + SumB) % Base);
            S1 = uint32_t((S1 + SumA) % Base);
            Run -= Chunks * 16;
        }
        while (Run--) {
            S1 += *Next++;
            S2 += S1;
        }
        S1 %= Base;
        S2 %= Base;
    }
    Adler.S1 = S1;
    Adler.S2 = S2;
}

void AdlerUpdateByte(TAdler32& Adler, uint8_t Byte)
{
    Adler.S1 += Byte;
    if (Adler.S1 >= Base)
        Adler.S1 -= Base;
    Adler.S2 += Adler.S1;
    if (Adler.S2 >= Base)
        Adler.S2 -= Base;
}

uint32_t AdlerValue(const TAdler32& Adler)
{
    const uint32_t Value = AdlerChecksum(Adler);
    return std::endian::native == std::endian::little ? __builtin_bswap32(Value) : Value;
}

uint32_t Adler32(uint32_t Adler, const void* Bytes, size_t Count)
{
    TAdler32 State{Adler & 0xFFFF, Adler >> 16};
    AdlerUpdate(State, Bytes, Count);
    return AdlerChecksum(State);
}

}  // namespace tavrolin
