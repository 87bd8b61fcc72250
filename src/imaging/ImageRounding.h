#pragma once
// Rounding as image code uses it everywhere: to nearest with ties to even, the
// processor's default mode. Adding and subtracting 1.5 x 2^52 (2^23 for float) makes the
// floating-point unit round the fraction away in that mode, without a library call per
// pixel; valid for |x| < 2^51 (2^22 for float), far beyond any pixel or table index.

#include <cstdint>

namespace tavrolin {

inline int RoundToInt(double Value)
{
    constexpr double Magic = 6755399441055744.0;
    const double Shifted = Value + Magic;
    return static_cast<int>(static_cast<std::int64_t>(Shifted - Magic));
}

inline int RoundToInt(float Value)
{
    constexpr float Magic = 12582912.0f;
    const float Shifted = Value + Magic;
    return static_cast<int>(Shifted - Magic);
}

// round(Numerator / Denominator) with ties to even, in integers; both non-negative,
// Denominator > 0.
inline std::int64_t RoundDivide(std::int64_t Numerator, std::int64_t Denominator)
{
    std::int64_t Quotient = Numerator / Denominator;
    const std::int64_t Twice = 2 * (Numerator - Quotient * Denominator);
    if (Twice > Denominator || (Twice == Denominator && (Quotient & 1) != 0))
        ++Quotient;
    return Quotient;
}

inline std::uint8_t ClampToByte(int Value)
{
    return static_cast<std::uint8_t>(Value < 0 ? 0 : (Value > 255 ? 255 : Value));
}

}  // namespace tavrolin
