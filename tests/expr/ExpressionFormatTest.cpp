// Display forms of results, under the C locale's separators and under a locale with a
// decimal comma, independent of the process locale.
#include "expr/ExpressionEval.h"
#include "expr/ExpressionFormat.h"
#include "support/TempDir.h"

#include <QLocale>
#include <QProcess>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace tavrolin {
namespace {

constexpr long double Infinity = std::numeric_limits<long double>::infinity();

struct TFormatCase {
    long double Value;
    bool Thousands;
    const char* Point;  // with "." and ","
    const char* Comma;  // with "," and "."
};

class ExpressionFormat : public testing::TestWithParam<TFormatCase> {};

TEST_P(ExpressionFormat, UsesTheSeparators)
{
    const TFormatCase& Case = GetParam();
    EXPECT_EQ(FormatExpressionValue(Case.Value, Case.Thousands, {".", ","}), Case.Point);
    EXPECT_EQ(FormatExpressionValue(Case.Value, Case.Thousands, {",", "."}), Case.Comma);
}

INSTANTIATE_TEST_SUITE_P(Values, ExpressionFormat, testing::Values(
    TFormatCase{0, true, "0", "0"}, TFormatCase{-0.0L, false, "0", "0"},
    TFormatCase{1, false, "1", "1"}, TFormatCase{2.5L, false, "2.5", "2,5"},
    TFormatCase{-2.5L, false, "-2.5", "-2,5"}, TFormatCase{1234567.25L, true, "1,234,567.25", "1.234.567,25"},
    TFormatCase{1234567.25L, false, "1234567.25", "1234567,25"}, TFormatCase{-1000, true, "-1,000", "-1.000"},
    TFormatCase{100, true, "100", "100"}, TFormatCase{1e10L, true, "10,000,000,000", "10.000.000.000"},
    TFormatCase{0.1L + 0.2L, false, "0.3", "0,3"}, TFormatCase{1.0L / 3, false, "0.333333333333", "0,333333333333"},
    TFormatCase{0.0001L, false, "0.0001", "0,0001"}, TFormatCase{2.0L / 3, false, "0.666666666667", "0,666666666667"},
    TFormatCase{0.00001L, false, "1.00000000000000E-5", "1,00000000000000E-5"},
    TFormatCase{1e11L, true, "1.00000000000000E+11", "1,00000000000000E+11"},
    TFormatCase{-1.5e-300L, false, "-1.50000000000000E-300", "-1,50000000000000E-300"},
    TFormatCase{1.1e1000L, false, "1.10000000000000E+1000", "1,10000000000000E+1000"},
    TFormatCase{Infinity, true, "INF", "INF"}, TFormatCase{-Infinity, true, "-INF", "-INF"},
    // At most 18 significant digits: no binary noise below the type's precision.
    TFormatCase{100000000.1L, false, "100000000.1", "100000000,1"},
    TFormatCase{99999999.99L, true, "99,999,999.99", "99.999.999,99"},
    TFormatCase{1000000000.7L, false, "1000000000.7", "1000000000,7"},
    TFormatCase{123456.123456789012L, false, "123456.123456789012", "123456,123456789012"},
    TFormatCase{9999999999.9999999999L, false, "10000000000", "10000000000"}));

struct TPatternCase {
    long double Value;
    const char* Pattern;
    const char* Expected;
};

class FloatPattern : public testing::TestWithParam<TPatternCase> {};

TEST_P(FloatPattern, Formats)
{
    EXPECT_EQ(FormatFloat(GetParam().Value, GetParam().Pattern, {".", ","}), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Patterns, FloatPattern, testing::Values(
    TPatternCase{2.5L, "0.##", "2.5"}, TPatternCase{2.555L, "0.##", "2.56"}, TPatternCase{3, "0.##", "3"},
    TPatternCase{0.004L, "0.##", "0"}, TPatternCase{-0.004L, "0.##", "0"}, TPatternCase{1.5L, "0.00", "1.50"},
    TPatternCase{0.5L, "#.##", ".5"}, TPatternCase{-10.125L, "0.########", "-10.125"},
    TPatternCase{1234, ",0", "1,234"}, TPatternCase{7, "000", "007"},
    TPatternCase{1.1e1000L, "0.########", "1.1E1000"}, TPatternCase{-1.1e1000L, "0.########", "-1.1E1000"},
    TPatternCase{123456789012345.5L, "0.00", "123456789012345.50"},
    TPatternCase{12345678901234567.0L, "0.00", "12345678901234567.00"},
    TPatternCase{123456789012.1L, "0.########", "123456789012.1"}));

struct TGeneralCase {
    long double Value;
    const char* Expected;
};

class GeneralFormat : public testing::TestWithParam<TGeneralCase> {};

TEST_P(GeneralFormat, FiveDigits) { EXPECT_EQ(FormatGeneral(GetParam().Value, 5, {".", ","}), GetParam().Expected); }

INSTANTIATE_TEST_SUITE_P(Labels, GeneralFormat, testing::Values(
    TGeneralCase{0, "0"}, TGeneralCase{-10, "-10"}, TGeneralCase{3.14159265L, "3.1416"},
    TGeneralCase{12345.6L, "12346"}, TGeneralCase{123456, "1.2346E5"}, TGeneralCase{99999.9L, "1E5"},
    TGeneralCase{0.0001L, "0.0001"}, TGeneralCase{0.00001L, "0.00001"}, TGeneralCase{0.000001L, "1E-6"},
    TGeneralCase{-2.5e-20L, "-2.5E-20"}));

// The process locale (as Qt sets it from the environment) does not change the digits;
// QLocale's default locale gives the separators.
TEST(ExpressionFormat, FollowsTheUserLocaleOnly)
{
    const char* Previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string Saved = Previous ? Previous : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    const QLocale SavedDefault;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FormatExpressionValue(1234.5L, true), "1.234,5");
    EXPECT_EQ(FormatExpressionValue(1234.5L, false), "1234,5");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(FormatExpressionValue(1234.5L, true), "1,234.5");
    EXPECT_EQ(FormatExpressionValue(0.00001L, false), "1.00000000000000E-5");
    QLocale::setDefault(SavedDefault);
    std::setlocale(LC_NUMERIC, Saved.c_str());
}

// A process locale with a decimal comma, made with Debian's localedef in a private
// folder (LOCPATH), does not change how texts parse or results print.
TEST(ExpressionFormat, ProcessLocaleWithDecimalComma)
{
    const test::TTempDir Folder;
    const QString Target = QString::fromStdString((Folder / "de_DE.UTF-8").string());
    if (QProcess::execute("localedef", {"-i", "de_DE", "-f", "UTF-8", Target}) != 0)
        GTEST_SKIP() << "localedef could not make de_DE.UTF-8";
    setenv("LOCPATH", Folder.Path().c_str(), 1);
    const std::string Saved = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    char Printed[16];
    std::snprintf(Printed, sizeof Printed, "%.1f", 1.5);
    EXPECT_STREQ(Printed, "1,5") << "the locale is active";

    TSymbolTable Table;
    EXPECT_EQ(EvaluateExpression("3.14159265358979323846264338", &Table, true), 3.14159265358979323846264338L);
    EXPECT_EQ(EvaluateExpression("1.1e1000/1e1000*2", &Table, true), 1.1e1000L / 1e1000L * 2);
    EXPECT_EQ(EvaluateExpression("1,25+0.25", &Table, true), 1.5L);
    EXPECT_EQ(FormatExpressionValue(1234.5L, true, {".", ","}), "1,234.5");
    EXPECT_EQ(FormatExpressionValue(1.5e-7L, false, {".", ","}), "1.50000000000000E-7");
    EXPECT_EQ(FormatFloat(2.126L, "0.##", {".", ","}), "2.13");

    std::setlocale(LC_ALL, Saved.c_str());
    unsetenv("LOCPATH");
}

}  // namespace
}  // namespace tavrolin
