#pragma once
// Display forms of numbers, built from locale-independent digits with the separators
// of the user's locale put in afterwards.

#include <string>

namespace tavrolin {

struct TNumberSeparators {
    std::string Decimal = ".";
    std::string Thousand = ",";
};

// The separators of the user's locale (QLocale's default locale).
TNumberSeparators UserNumberSeparators();

// The display form of an expression result: exponent notation with 15 significant
// digits ("1.00000000000000E-5") for a non-zero value below 1e-4 or above 1e10 in
// magnitude, otherwise at most 12 decimals without trailing zeros, with thousands
// separators when asked. Infinities are "INF" and "-INF".
std::string FormatExpressionValue(long double Value, bool ThousandSeparators);
std::string FormatExpressionValue(long double Value, bool ThousandSeparators, const TNumberSeparators& Separators);

// A float format pattern of "0" (digit), "#" (optional digit), "." (decimal point) and
// "," (thousands separators), such as "0.##". Values of 1e18 and more use the general
// form with 15 digits.
std::string FormatFloat(long double Value, const std::string& Pattern, const TNumberSeparators& Separators);

// The shortest of fixed and exponent notation with at most Digits significant digits
// ("12.346", "1.2346E15", "1E-20").
std::string FormatGeneral(long double Value, int Digits, const TNumberSeparators& Separators);

}  // namespace tavrolin
