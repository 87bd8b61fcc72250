// The grammar, the operators and the literals of the expression language, and the
// errors with their positions.
#include "expr/ExpressionEval.h"
#include "platform/FloatingPoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tavrolin {
namespace {

constexpr long double Infinity = std::numeric_limits<long double>::infinity();

struct TValueCase {
    const char* Text;
    long double Expected;
};

class ExpressionValue : public testing::TestWithParam<TValueCase> {};

TEST_P(ExpressionValue, Evaluates)
{
    TSymbolTable Table;
    Table.RaiseOnUndefined = true;
    const long double Value = EvaluateExpression(GetParam().Text, &Table, true);
    const long double Expected = GetParam().Expected;
    if (std::isinf(Expected))
        EXPECT_EQ(Value, Expected) << GetParam().Text;
    else
        EXPECT_NEAR(double(Value), double(Expected), 1e-12 * std::max(1.0, std::fabs(double(Expected))))
            << GetParam().Text;
}

INSTANTIATE_TEST_SUITE_P(Grammar, ExpressionValue, testing::Values(
    // precedence and associativity
    TValueCase{"2+3 * 4^2", 50}, TValueCase{"2+3*4^2", 50}, TValueCase{"2^3^2", 64}, TValueCase{"-2^2", -4},
    TValueCase{"2 * -3", -6}, TValueCase{"2--3", 5}, TValueCase{"+5", 5}, TValueCase{"10-4-3", 3},
    TValueCase{"100/10/5", 2}, TValueCase{"1+2=3", 1}, TValueCase{"1|0&0", 0}, TValueCase{"2*3+4*5", 26},
    TValueCase{"(2+3)*4", 20}, TValueCase{"2^-1", 0.5}, TValueCase{"(-2)^3", -8}, TValueCase{"0^0", 1},
    TValueCase{"4^0.5", 2}, TValueCase{"2^-2", 0.25},
    // literals
    TValueCase{"1,5+1", 2.5}, TValueCase{"$FF", 255}, TValueCase{"$ff", 255}, TValueCase{"$FFFFFFFF", -1},
    TValueCase{"$80000000", -2147483648.0L}, TValueCase{"1e3", 1000}, TValueCase{"1E+3", 1000},
    TValueCase{"2.5e-1", 0.25}, TValueCase{".5", 0.5}, TValueCase{"5.", 5}, TValueCase{",25", 0.25},
    // blanks and terminators
    TValueCase{" \t2\r\n+ 3 ", 5}, TValueCase{"(2+3", 5}, TValueCase{"2+3)*4", 5}, TValueCase{"2;junk", 2},
    TValueCase{"((1+2)*(3+4))", 21},
    // comparisons with their tolerance
    TValueCase{"0.1+0.2=0.3", 1}, TValueCase{"1<1", 0}, TValueCase{"3>2>1", 0}, TValueCase{"1#2", 1},
    TValueCase{"2>1", 1}, TValueCase{"1<2", 1}, TValueCase{"inf=inf", 1}, TValueCase{"inf=1e4000", 0},
    TValueCase{"-inf<inf", 1},
    // arithmetic
    TValueCase{"7%3", 1}, TValueCase{"-7%3", -1}, TValueCase{"7%-3", 1}, TValueCase{"7.5%2", 1.5},
    TValueCase{"1/0", Infinity}, TValueCase{"-1/0", -Infinity}, TValueCase{"ln(0)", -Infinity},
    TValueCase{"inf", Infinity}, TValueCase{"2^100000", Infinity}, TValueCase{"2^-2147483647", 0},
    TValueCase{"1.0001^2147483647", Infinity},
    // constants
    TValueCase{"kb", 1024}, TValueCase{"Mb", 1048576}, TValueCase{"Gb", 1073741824}, TValueCase{"10 * kb", 10240},
    TValueCase{"pi", 3.14159265358979323846L}, TValueCase{"e", 2.71828182845904523536L},
    // built-in functions
    TValueCase{"sin(pi/2)", 1}, TValueCase{"cos(0)", 1}, TValueCase{"tan(0)", 0}, TValueCase{"cot(pi/4)", 1},
    TValueCase{"arctan(1)*4", 3.14159265358979323846L}, TValueCase{"arcsin(1)", 1.57079632679489661923L},
    TValueCase{"arccos(1)", 0}, TValueCase{"sinh(0)", 0}, TValueCase{"cosh(0)", 1}, TValueCase{"tanh(0)", 0},
    TValueCase{"arcsinh(0)", 0}, TValueCase{"arcsinh(-1e20)", -46.7448490404408}, TValueCase{"arccosh(1)", 0},
    TValueCase{"arctanh(1)", Infinity}, TValueCase{"arctanh(-1)", -Infinity}, TValueCase{"arctanh(0.5)", 0.549306144334055},
    TValueCase{"log10(1000)", 3}, TValueCase{"log2(8)", 3}, TValueCase{"ln(e)", 1}, TValueCase{"sqrt(16)", 4},
    TValueCase{"exp(1)", 2.71828182845904523536L}, TValueCase{"fac(5)", 120}, TValueCase{"fac(0)", 1},
    TValueCase{"fac(1)", 1}, TValueCase{"fac(3.0000001)", 6}, TValueCase{"fac(1754)>1e4930", 1},
    TValueCase{"fac(1755)", Infinity}, TValueCase{"fac(1e4000)", Infinity}, TValueCase{"abs(-3)", 3},
    TValueCase{"sign(-2)", -1}, TValueCase{"sign(0)", 0}, TValueCase{"sign(5)", 1}, TValueCase{"ceil(1.2)", 2},
    TValueCase{"ceil(-1.2)", -1}, TValueCase{"floor(1.8)", 1}, TValueCase{"floor(-1.2)", -2},
    TValueCase{"round(2.5)", 2}, TValueCase{"round(3.5)", 4}, TValueCase{"round(-2.5)", -2},
    TValueCase{"frac(-2.75)", -0.75}, TValueCase{"bin(101)", 5}, TValueCase{"bin(1011)", 11},
    TValueCase{"bin(1111111111111111)", 65535}, TValueCase{"rand(0)", 0}, TValueCase{"randn(0)", 0},
    TValueCase{"sin(1", 0.8414709848078965}));

struct TErrorCase {
    const char* Text;
    const char* Message;
    int Position;
};

class ExpressionError : public testing::TestWithParam<TErrorCase> {};

TEST_P(ExpressionError, RaisesAtPosition)
{
    TSymbolTable Table;
    Table.RaiseOnUndefined = true;
    try {
        EvaluateExpression(GetParam().Text, &Table, true);
        ADD_FAILURE() << GetParam().Text << " did not raise";
    } catch (const EExpressionError& Error) {
        EXPECT_STREQ(Error.what(), GetParam().Message) << GetParam().Text;
        EXPECT_EQ(Error.Position, GetParam().Position) << GetParam().Text;
    }
}

INSTANTIATE_TEST_SUITE_P(Grammar, ExpressionError, testing::Values(
    TErrorCase{"", "Expression is empty", 0},
    TErrorCase{"2 * -x", "Invalid number format", 6},
    TErrorCase{"1.2.3", "Invalid number format", 6},
    TErrorCase{"2e", "Invalid number format", 3},
    TErrorCase{"2e+", "Invalid number format", 4},
    TErrorCase{"$", "Invalid number format", 2},
    TErrorCase{"$123456789", "Invalid number format", 11},
    TErrorCase{"1+$G", "Invalid number format", 4},
    TErrorCase{"1e5000", "Invalid number format", 7},
    TErrorCase{"2 3", "Operator expected", 3},
    TErrorCase{"2(3)", "Operator expected", 2},
    TErrorCase{"2 pi", "Operator expected", 3},
    TErrorCase{"*2", "Unexpected character: *", 1},
    TErrorCase{"2**3", "Unexpected character: *", 3},
    TErrorCase{"2+)", "Unexpected character: )", 3},
    TErrorCase{"1+\xC3\xA9", "Unexpected character: \xC3\xA9", 3},
    TErrorCase{"2+", "Value expected", 3},
    TErrorCase{"-", "Value expected", 2},
    TErrorCase{"()", "Value expected", 2},
    TErrorCase{"   ", "Value expected", 4},
    TErrorCase{"0/0", "Invalid floating point operation", 4},
    TErrorCase{"sqrt(-1)", "Invalid floating point operation", 9},
    TErrorCase{"ln(-1)+1", "Invalid floating point operation", 9},
    TErrorCase{"inf-inf", "Invalid floating point operation", 8},
    TErrorCase{"arcsin(2)", "Invalid floating point operation", 10},
    TErrorCase{"0*inf", "Invalid floating point operation", 6},
    TErrorCase{"(0/0)&1", "Invalid floating point operation", 5},
    TErrorCase{"sqrt(-1)=1", "Invalid floating point operation", 11},
    TErrorCase{"1%0", "Invalid floating point operation", 4},
    TErrorCase{"(-8)^(1/3)", "Invalid floating point operation", 11},
    TErrorCase{"mb", "Undefined symbol: mb", 3},
    TErrorCase{"2+foo*3", "Undefined symbol: foo", 6},
    TErrorCase{"sin (1)", "( expected", 4},
    TErrorCase{"sin", "( expected", 4},
    TErrorCase{"fac(2.5)", "Undefined", 8},
    TErrorCase{"fac(-1)", "Undefined", 7},
    TErrorCase{"bin(12)", "Invalid binary number", 7},
    TErrorCase{"bin(-1)", "Invalid binary number", 7},
    TErrorCase{"bin(11111111111111111)", "Max 16 bits in binary number", 22},
    TErrorCase{"bin(1e30)", "Max 16 bits in binary number", 9},
    // An error inside a function's argument is raised again one character before
    // the scan position, once, however deep the calls nest.
    TErrorCase{"sin(2+)", "Unexpected character: )", 6},
    TErrorCase{"1+sin(2*-x)", "Invalid number format", 9},
    TErrorCase{"sin(mb)", "Undefined symbol: mb", 6},
    TErrorCase{"sin(cos(mb))", "Undefined symbol: mb", 10},
    TErrorCase{"2+sin(0/0)", "Invalid floating point operation", 9},
    TErrorCase{"sin(1 2)", "Operator expected", 6},
    TErrorCase{"sqrt(fac(-1))", "Undefined", 12}));

TEST(ExpressionEval, UndefinedNamesReadAsZeroWithoutRaise)
{
    TSymbolTable Table;
    EXPECT_EQ(EvaluateExpression("foo+2", &Table, true), 2);
}

TEST(ExpressionEval, NoValueGivesNaNWhenNotRequired)
{
    TSymbolTable Table;
    EXPECT_TRUE(std::isnan(EvaluateExpression("()", &Table, false)));
    EXPECT_TRUE(std::isnan(EvaluateExpression(":a=5", &Table, false)));
    EXPECT_EQ(EvaluateExpression("a", &Table, false), 5);
}

// Results that need the 64-bit mantissa: a double-precision evaluator gets them wrong.
TEST(ExpressionEval, ExtendedPrecision)
{
    TSymbolTable Table;
    const struct {
        const char* Text;
        long double Expected;
    } Cases[] = {
        {"2^63+1-2^63", 1},                      // 2^63+1 needs 64 mantissa bits
        {"(1+2^-60)-1", 0x1p-60L},               // double would give 0
        {"1e19+1-1e19", 1},                      // below 2^64, exact in extended
        {"123456789012345678 % 10", 8},          // 18 digits convert exactly
        {"9007199254740993-9007199254740992", 1},  // 2^53+1
        {"1.1e1000/1e1000", 1.1L},               // beyond the double range
        {"sqrt(2)^2-2", 0},
    };
    for (const auto& Case : Cases) {
        const long double Value = EvaluateExpression(Case.Text, &Table, true);
        EXPECT_NEAR(double(Value - Case.Expected), 0.0, 1e-18) << Case.Text;
    }
    // The exact value of 0.1 in extended precision differs from the double one.
    EXPECT_EQ(EvaluateExpression("0.1", &Table, true), 0.1L);
    EXPECT_NE(EvaluateExpression("0.1", &Table, true), (long double)0.1);
    EXPECT_EQ(EvaluateExpression("1e-30", &Table, true), 1e-30L);
    // Subnormal extended numbers are held; only what none can hold is refused.
    const struct {
        const char* Text;
        long double Expected;
    } Small[] = {
        {"1e-4940", 1e-4940L}, {"-2.5e-4935", -2.5e-4935L}, {"1e-4932", 1e-4932L}, {"4e-4951", 4e-4951L},
    };
    for (const auto& Case : Small) {
        const long double Value = EvaluateExpression(Case.Text, &Table, true);
        EXPECT_NEAR(double(Value / Case.Expected), 1.0, 1e-3) << Case.Text;
        EXPECT_NE(Value, 0) << Case.Text;
    }
    for (const char* Refused : {"1e-5000", "1e5000"})
        EXPECT_THROW(EvaluateExpression(Refused, &Table, true), EExpressionError) << Refused;
    EXPECT_EQ(EvaluateExpression("3.14159265358979323846264338", &Table, true), 3.14159265358979323846264338L);
}

#if defined(__x86_64__) || defined(__i386__)
// The caller runs in double precision with invalid operations unmasked: the evaluation
// still computes in extended precision, does not trap, and hands the words back as they were.
TEST(ExpressionEval, RestoresTheFloatingPointControlWords)
{
    const TFloatingPointState Original = SaveFloatingPointState();
    TFloatingPointState Caller = Original;
    Caller.X87Control = std::uint16_t((Original.X87Control & ~0x0301) | 0x0200);
    Caller.SseControlStatus = Original.SseControlStatus & ~0x0080u;
    RestoreFloatingPointState(Caller);
    // A pending inexact flag of the caller's own survives; the evaluation's flags do not.
    volatile long double Third = 1;
    Third = Third / 3;
    Caller = SaveFloatingPointState();
    ASSERT_NE(Caller.X87Status & 0x20, 0);
    TSymbolTable Table;
    EXPECT_THROW(EvaluateExpression("0/0", &Table, true), EExpressionError);
    EXPECT_THROW(EvaluateExpression(":f(x)=sqrt(x); f(-1)", &Table, true), EExpressionError);
    const long double Extended = EvaluateExpression("2^63+1-2^63", &Table, true);
    const TFloatingPointState After = SaveFloatingPointState();
    RestoreFloatingPointState(Original);
    EXPECT_EQ(Extended, 1);
    EXPECT_EQ(After.X87Control, Caller.X87Control);
    EXPECT_EQ(After.SseControlStatus & 0xFFC0u, Caller.SseControlStatus & 0xFFC0u);
    EXPECT_EQ(After.X87Status & 0x3F, Caller.X87Status & 0x3F);
}
#endif

}  // namespace
}  // namespace tavrolin
