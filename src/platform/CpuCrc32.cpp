#include "platform/CpuCrc32.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tavrolin::platform {

#if defined(__x86_64__)

bool CpuHasCarrylessMultiply()
{
    static const bool Has = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return Has;
}

namespace {

// x^(n) mod P for the reflected polynomial, bit-reflected and shifted for PCLMULQDQ:
// folding by 512 bits (four lanes) and by 128 bits (one lane).
constexpr uint64_t Fold512Low = 0x154442bd4;
constexpr uint64_t Fold512High = 0x1c6e41596;
constexpr uint64_t Fold128Low = 0x1751997d0;
constexpr uint64_t Fold128High = 0x0ccaa009e;

__attribute__((target("pclmul,sse4.1"))) inline __m128i Fold(__m128i Value, __m128i Constants, __m128i Next)
{
    const __m128i Low = _mm_clmulepi64_si128(Value, Constants, 0x00);
    const __m128i High = _mm_clmulepi64_si128(Value, Constants, 0x11);
    return _mm_xor_si128(_mm_xor_si128(Low, High), Next);
}

}  // namespace

__attribute__((target("pclmul,sse4.1"))) void FoldCrc32(uint32_t Register, const uint8_t* Bytes, size_t Count,
                                                        uint8_t Folded[16])
{
    const __m128i By512 = _mm_set_epi64x(int64_t(Fold512High), int64_t(Fold512Low));
    const __m128i By128 = _mm_set_epi64x(int64_t(Fold128High), int64_t(Fold128Low));
    auto Load = [](const uint8_t* At) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(At)); };
    __m128i Lane0 = _mm_xor_si128(Load(Bytes), _mm_cvtsi32_si128(int(Register)));
    __m128i Lane1 = Load(Bytes + 16);
    __m128i Lane2 = Load(Bytes + 32);
    __m128i Lane3 = Load(Bytes + 48);
    Bytes += 64;
    Count -= 64;
    while (Count >= 64) {
        Lane0 = Fold(Lane0, By512, Load(Bytes));
        Lane1 = Fold(Lane1, By512, Load(Bytes + 16));
        Lane2 = Fold(Lane2, By512, Load(Bytes + 32));
        Lane3 = Fold(Lane3, By512, Load(Bytes + 48));
        Bytes += 64;
        Count -= 64;
    }
    __m128i Value = Fold(Lane0, By128, Lane1);
    Value = Fold(Value, By128, Lane2);
    Value = Fold(Value, By128, Lane3);
    while (Count >= 16) {
        Value = Fold(Value, By128, Load(Bytes));
        Bytes += 16;
        Count -= 16;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(Folded), Value);
}

#else

bool CpuHasCarrylessMultiply()
{
    return false;
}

void FoldCrc32(uint32_t, const uint8_t*, size_t, uint8_t*) {}

#endif

}  // namespace tavrolin::platform
