// std::to_chars gives the digits in every locale the same way; the user's separators
// are applied to its output.
#include "expr/ExpressionFormat.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace tavrolin {

namespace {

// std::numeric_limits<long double>::digits10 of the 80-bit type.
constexpr int SignificantDigits = 18;

std::string SpecialValue(long double Value)
{
    if (std::isnan(Value))
        return "NAN";
    return Value < 0 ? "-INF" : "INF";
}

std::string ToChars(long double Value, std::chars_format Format, int Precision)
{
    char Buffer[160];
    const auto Result = std::to_chars(Buffer, Buffer + sizeof Buffer, Value, Format, Precision);
    return std::string(Buffer, Result.ptr);
}

// Splits "d.ddde-05" into mantissa and exponent.
void SplitScientific(const std::string& Text, std::string& Mantissa, int& Exponent)
{
    const std::size_t E = Text.find('e');
    Mantissa = Text.substr(0, E);
    Exponent = 0;
    std::from_chars(Text.data() + E + (Text[E + 1] == '+' ? 2 : 1), Text.data() + Text.size(), Exponent);
}

std::string ExponentText(int Exponent, bool PlusSign)
{
    std::string Text = Exponent < 0 ? "-" : (PlusSign ? "+" : "");
    return Text + std::to_string(Exponent < 0 ? -Exponent : Exponent);
}

void StripTrailingZeros(std::string& Digits, std::size_t KeepDecimals)
{
    const std::size_t Point = Digits.find('.');
    if (Point == std::string::npos)
        return;
    std::size_t End = Digits.size();
    while (End > Point + 1 + KeepDecimals && Digits[End - 1] == '0')
        --End;
    if (End == Point + 1)
        End = Point;
    Digits.resize(End);
}

// Puts in the separators: Digits is "-?d+(.d+)?" with "." as the decimal point.
std::string ApplySeparators(const std::string& Digits, bool Grouping, const TNumberSeparators& Separators)
{
    std::size_t IntegerStart = Digits[0] == '-' ? 1 : 0;
    const std::size_t Point = std::min(Digits.find('.'), Digits.size());
    std::string Result = Digits.substr(0, IntegerStart);
    for (std::size_t I = IntegerStart; I < Point; ++I) {
        Result += Digits[I];
        const std::size_t Left = Point - I - 1;
        if (Grouping && Left > 0 && Left % 3 == 0)
            Result += Separators.Thousand;
    }
    if (Point < Digits.size())
        Result += Separators.Decimal + Digits.substr(Point + 1);
    return Result;
}

bool IsZeroText(const std::string& Digits)
{
    return std::all_of(Digits.begin(), Digits.end(), [](char C) { return C == '0' || C == '.' || C == '-'; });
}

}  // namespace

TNumberSeparators UserNumberSeparators()
{
    const QLocale Locale;
    return {Locale.decimalPoint().toStdString(), Locale.groupSeparator().toStdString()};
}

std::string FormatExpressionValue(long double Value, bool ThousandSeparators)
{
    return FormatExpressionValue(Value, ThousandSeparators, UserNumberSeparators());
}

std::string FormatExpressionValue(long double Value, bool ThousandSeparators, const TNumberSeparators& Separators)
{
    if (!std::isfinite(Value))
        return SpecialValue(Value);
    const long double Magnitude = std::fabs(Value);
    if (Value != 0 && (Magnitude < 1e-4L || Magnitude > 1e10L)) {
        std::string Mantissa;
        int Exponent;
        SplitScientific(ToChars(Value, std::chars_format::scientific, 14), Mantissa, Exponent);
        return ApplySeparators(Mantissa, false, Separators) + "E" + ExponentText(Exponent, true);
    }
    return FormatFloat(Value, ThousandSeparators ? ",0.############" : "0.############", Separators);
}

std::string FormatFloat(long double Value, const std::string& Pattern, const TNumberSeparators& Separators)
{
    if (!std::isfinite(Value))
        return SpecialValue(Value);
    if (std::fabs(Value) >= 1e18L)
        return FormatGeneral(Value, 15, Separators);
    const std::size_t Point = std::min(Pattern.find('.'), Pattern.size());
    const std::size_t MinInteger = std::size_t(std::count(Pattern.begin(), Pattern.begin() + Point, '0'));
    const bool Grouping = std::find(Pattern.begin(), Pattern.begin() + Point, ',') != Pattern.begin() + Point;
    std::size_t MinDecimals = 0;
    std::size_t MaxDecimals = 0;
    for (std::size_t I = Point; I < Pattern.size(); ++I) {
        if (Pattern[I] == '0')
            ++MinDecimals, ++MaxDecimals;
        else if (Pattern[I] == '#')
            ++MaxDecimals;
    }
    // No more than the 18 significant digits extended precision holds: 100000000.1 is
    // not shown as 100000000.099999999999.
    if (Value != 0) {
        std::string Mantissa;
        int Exponent;
        SplitScientific(ToChars(Value, std::chars_format::scientific, SignificantDigits - 1), Mantissa, Exponent);
        MaxDecimals = std::min<std::size_t>(MaxDecimals, std::size_t(std::max(0, SignificantDigits - 1 - Exponent)));
    }
    std::string Digits = ToChars(Value, std::chars_format::fixed, int(MaxDecimals));
    if (MaxDecimals < MinDecimals)
        Digits += (MaxDecimals == 0 ? "." : "") + std::string(MinDecimals - MaxDecimals, '0');
    StripTrailingZeros(Digits, MinDecimals);
    if (IsZeroText(Digits) && Digits[0] == '-')
        Digits.erase(0, 1);
    const std::size_t IntegerStart = Digits[0] == '-' ? 1 : 0;
    const std::size_t IntegerDigits = std::min(Digits.find('.'), Digits.size()) - IntegerStart;
    if (IntegerDigits < MinInteger)
        Digits.insert(IntegerStart, MinInteger - IntegerDigits, '0');
    else if (MinInteger == 0 && IntegerDigits == 1 && Digits[IntegerStart] == '0')
        Digits.erase(IntegerStart, 1);
    if (Digits.empty() || Digits == "-")
        Digits = "0";
    return ApplySeparators(Digits, Grouping, Separators);
}

std::string FormatGeneral(long double Value, int Digits, const TNumberSeparators& Separators)
{
    if (!std::isfinite(Value))
        return SpecialValue(Value);
    if (Value == 0)
        return "0";
    Digits = std::clamp(Digits, 1, 18);
    std::string Mantissa;
    int Exponent;
    SplitScientific(ToChars(Value, std::chars_format::scientific, Digits - 1), Mantissa, Exponent);
    if (Exponent >= -5 && Exponent < Digits) {
        std::string Fixed = ToChars(Value, std::chars_format::fixed, std::max(0, Digits - 1 - Exponent));
        StripTrailingZeros(Fixed, 0);
        return ApplySeparators(Fixed, false, Separators);
    }
    StripTrailingZeros(Mantissa, 0);
    return ApplySeparators(Mantissa, false, Separators) + "E" + ExponentText(Exponent, false);
}

}  // namespace tavrolin
