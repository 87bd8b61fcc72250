#pragma once
// Lookup tables for averaging pixels in linear light, built for one gamma value g:
//   Lin[i]  = 255 x (i / 255)^g          (single precision; Lin[0] = 0)
//   Back[j] = round(255 x (j / 65280)^(1/g)) (Back[0] = 0)
// A linear value v is turned back into an 8-bit level as Back[round(v x 256)]; 65280 is
// 255 x 256, so the table resolves 1/256 of a level.

#include <array>
#include <cstdint>
#include <memory>

namespace tavrolin {

constexpr int GammaBackEntries = 65281;

struct TGammaTables {
    explicit TGammaTables(float Gamma);

    float Gamma;
    std::array<float, 256> Lin;
    std::array<std::uint8_t, GammaBackEntries> Back;
};

// Pair[a x 256 + b] = round(255 x ((Lin[a] + Lin[b]) / 510)^(1/g)): the mean of two levels
// in linear light. Symmetric.
struct TGammaPairTable {
    explicit TGammaPairTable(const TGammaTables& Tables);

    std::array<std::uint8_t, 65536> Pair;
};

// Tables are cached per gamma value; they are immutable and shared by threads.
std::shared_ptr<const TGammaTables> GetGammaTables(float Gamma);
std::shared_ptr<const TGammaPairTable> GetGammaPairTable(float Gamma);

}  // namespace tavrolin
