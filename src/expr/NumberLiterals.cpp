// Literals of up to 19 significant digits with a decimal exponent of at most 27 convert
// exactly: the digits fit the 64-bit mantissa, 10^27 = 2^27 * 5^27 is exact in extended
// precision (5^27 < 2^64), so one multiplication or division rounds once, correctly.
// Everything else goes through std::from_chars, which is also locale-independent.
#include "expr/NumberLiterals.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace tavrolin {

namespace {

constexpr long double PowersOfTen[] = {
    1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L,
    1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L, 1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L,
};
constexpr int MaxExactPower = 27;
constexpr int MaxExactDigits = 19;

// The short exact path; false when the text needs the general conversion or is invalid.
bool ConvertExactly(std::string_view Text, long double& Value)
{
    std::size_t I = 0;
    const bool Negative = I < Text.size() && Text[I] == '-';
    if (Negative)
        ++I;
    std::uint64_t Mantissa = 0;
    int Digits = 0;
    int DecimalExponent = 0;
    bool AnyDigit = false;
    bool Point = false;
    for (; I < Text.size(); ++I) {
        const char C = Text[I];
        if (C >= '0' && C <= '9') {
            AnyDigit = true;
            if (Mantissa == 0 && C == '0') {
                if (Point)
                    --DecimalExponent;
                continue;
            }
            if (++Digits > MaxExactDigits)
                return false;
            Mantissa = Mantissa * 10 + std::uint64_t(C - '0');
            if (Point)
                --DecimalExponent;
        } else if (C == '.' && !Point) {
            Point = true;
        } else {
            break;
        }
    }
    if (!AnyDigit)
        return false;
    if (I < Text.size()) {
        if (Text[I] != 'e' && Text[I] != 'E')
            return false;
        ++I;
        bool NegativeExponent = false;
        if (I < Text.size() && (Text[I] == '+' || Text[I] == '-'))
            NegativeExponent = Text[I++] == '-';
        if (I == Text.size())
            return false;
        int Exponent = 0;
        for (; I < Text.size(); ++I) {
            if (Text[I] < '0' || Text[I] > '9' || Exponent > 10000)
                return false;
            Exponent = Exponent * 10 + (Text[I] - '0');
        }
        DecimalExponent += NegativeExponent ? -Exponent : Exponent;
    }
    long double Result = static_cast<long double>(Mantissa);
    if (Mantissa != 0) {
        if (DecimalExponent > MaxExactPower || DecimalExponent < -MaxExactPower)
            return false;
        Result = DecimalExponent >= 0 ? Result * PowersOfTen[DecimalExponent] : Result / PowersOfTen[-DecimalExponent];
    }
    Value = Negative ? -Result : Result;
    return true;
}

// from_chars refuses results below the smallest normal number, which extended precision
// still holds down to about 3.6e-4951 (subnormal). The digits are converted with the
// exponent raised by 27 and the result brought down by 10^27 = 5^27 * 2^27: one exact-
// precision division and one scaling by a power of two.
bool ConvertSubnormal(const std::string& Text, long double& Value)
{
    const std::size_t ExponentMark = Text.find_first_of("eE");
    if (ExponentMark == std::string::npos)
        return false;
    int Exponent = 0;
    const char* First = Text.data() + ExponentMark + 1;
    const char* Last = Text.data() + Text.size();
    if (First < Last && *First == '+')
        ++First;
    const auto [Stop, Error] = std::from_chars(First, Last, Exponent);
    if (Error != std::errc() || Stop != Last || Exponent > 0)
        return false;
    const std::string Raised = Text.substr(0, ExponentMark) + "e" + std::to_string(Exponent + MaxExactPower);
    long double Scaled;
    const auto [RaisedStop, RaisedError] =
        std::from_chars(Raised.data(), Raised.data() + Raised.size(), Scaled, std::chars_format::general);
    if (RaisedError != std::errc() || RaisedStop != Raised.data() + Raised.size())
        return false;
    constexpr long double FivePower27 = 7450580596923828125.0L;  // 5^27, exact
    const long double Result = std::ldexp(Scaled / FivePower27, -MaxExactPower);
    // Like a value too large, one too small for any extended number is refused.
    if (Result == 0)
        return false;
    Value = Result;
    return true;
}

}  // namespace

bool ParseDecimalLiteral(std::string_view Text, long double& Value)
{
    const std::size_t Comma = Text.find(',');
    if (Comma == std::string_view::npos && ConvertExactly(Text, Value))
        return true;
    std::string Normalized(Text);
    if (Comma != std::string_view::npos)
        Normalized[Comma] = '.';
    if (Comma != std::string_view::npos && ConvertExactly(Normalized, Value))
        return true;
    if (Normalized.empty() || Normalized[0] == '+')
        return false;
    long double Result;
    const char* End = Normalized.data() + Normalized.size();
    const auto [Stop, Error] = std::from_chars(Normalized.data(), End, Result, std::chars_format::general);
    if (Stop != End)
        return false;
    if (Error == std::errc::result_out_of_range)
        return ConvertSubnormal(Normalized, Value);
    if (Error != std::errc())
        return false;
    Value = Result;
    return true;
}

}  // namespace tavrolin
