// Texts evaluated again run from their parsed form: the results, the errors and their
// positions are those of a scan of the text, before and after symbols are redefined.
#include "expr/ExpressionCache.h"
#include "expr/ExpressionEval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace tavrolin {
namespace {

// A value's bytes, or the error's kind, message and position.
std::string Outcome(std::string_view Text, TSymbolTable& Table)
{
    try {
        const long double Value = EvaluateExpression(Text, &Table, true);
        unsigned char Bytes[10];
        std::memcpy(Bytes, &Value, sizeof Bytes);
        std::string Result = "value";
        for (const unsigned char Byte : Bytes)
            Result += " " + std::to_string(Byte);
        return Result;
    } catch (const EExpressionTooComplex& Error) {
        return std::string("too complex at ") + std::to_string(Error.Position);
    } catch (const EExpressionError& Error) {
        return std::string("error ") + Error.what() + " at " + std::to_string(Error.Position);
    }
}

// Two tables set up alike, one that keeps parsed forms and one that scans every time.
struct TTwoTables {
    TSymbolTable Kept, Scanned;
    explicit TTwoTables(bool Raise)
    {
        Kept.RaiseOnUndefined = Scanned.RaiseOnUndefined = Raise;
        Scanned.KeepParsedForms = false;
    }
    void Evaluate(std::string_view Text)
    {
        Outcome(Text, Kept);
        Outcome(Text, Scanned);
    }
    // Evaluates Text a few times in both; every outcome must agree.
    void ExpectAlike(std::string_view Text)
    {
        for (int Round = 0; Round < 4; ++Round)
            EXPECT_EQ(Outcome(Text, Kept), Outcome(Text, Scanned)) << Text << ", round " << Round;
    }
};

const char* const Formulas[] = {
    "2*sin(x)+x^2-1/x+sqrt(x)*exp(-x)", "x", "-x", "+x", "0-x", "x*-2", "-2^2+x", "2^3^2*x", "(x)", "((x+1)*(x-1))",
    "1,5+x", "$FF+x", "$FFFFFFFF*x", "(2+3", "2+3)*4+x", "x;junk", "x % 3", "-x % 3", "x % 0", "1/x", "x/0",
    "0/x", "inf-inf*x", "inf*x", "sqrt(x)", "sqrt(-x)", "ln(x)", "sin(cos(ln(x)))", "sin(0/x)", "fac(x)",
    "fac(fac(x))", "sin(fac(x))", "bin(x)", "bin(x*10)", "round(x*2)", "x=3", "x#3", "x<3", "x>3&1", "0|x",
    "3>2>1", "0.1+0.2=0.3+x*0", "abs(x)-sign(x)", "exp(exp(exp(x)))", "x^0.5", "(-x)^0.5", "x^-2",
    "2 * (x - (3 - (1 + x)))", "sin (x)", "sin", "x x", "2(x)", "x+", "*x", "undefined*2", "Mb+x", "mb+x",
};

TEST(ExpressionCache, RepeatedTextsGiveTheResultsAndErrorsOfAScan)
{
    for (const bool Raise : {false, true})
        for (const long double X : {2.0L, 0.0L, -1.0L, 2.5L, 1e4000L, 7.0L}) {
            SCOPED_TRACE(double(X));
            TTwoTables Tables(Raise);
            const TSymbolBinding KeptX(Tables.Kept, "x", X), ScannedX(Tables.Scanned, "x", X);
            for (const char* Text : Formulas)
                Tables.ExpectAlike(Text);
        }
}

TEST(ExpressionCache, ValuesSetInPlaceAreReadAtEachEvaluation)
{
    TTwoTables Tables(true);
    TSymbolBinding KeptX(Tables.Kept, "x", 0), ScannedX(Tables.Scanned, "x", 0);
    for (int I = -50; I <= 50; ++I) {
        KeptX.Variable().Value = ScannedX.Variable().Value = I / 7.0L;
        for (const char* Text : {"2*sin(x)+x^2-1/x+sqrt(x)*exp(-x)", "fac(x)", "ln(x)*x"})
            ASSERT_EQ(Outcome(Text, Tables.Kept), Outcome(Text, Tables.Scanned)) << Text << " at " << I;
    }
    EXPECT_NE(Tables.Kept.ParsedForms().Find("ln(x)*x", Tables.Kept), nullptr) << "the form is kept";
}

TEST(ExpressionCache, RedefinedSymbolsChangeWhatTheTextMeans)
{
    const char* const Texts[] = {"a*2+b", "f(3)+a", "sin(a)", "a(2)", "b", "sin(2)"};
    // Each redefinition, made in both tables, changes the kind or the value of a name
    // the texts use: every text is evaluated before and after each one.
    const char* const Redefinitions[] = {
        ":a=5", ":b=a+1", ":a=7", ":f(t)=t*a", ":a(t)=t+1", ":b()=a(10)", ":sin=3", ":a=-1", ":f=2",
    };
    TTwoTables Tables(true);
    for (const char* Text : Texts)
        Tables.ExpectAlike(Text);
    for (const char* Redefinition : Redefinitions) {
        SCOPED_TRACE(Redefinition);
        Tables.Evaluate(Redefinition);
        for (const char* Text : Texts)
            Tables.ExpectAlike(Text);
    }
    RemoveSymbol(Tables.Kept, "a");
    RemoveSymbol(Tables.Scanned, "a");
    for (const char* Text : Texts)
        Tables.ExpectAlike(Text);
    ResetSymbolTable(Tables.Kept);
    ResetSymbolTable(Tables.Scanned);
    for (const char* Text : Texts)
        Tables.ExpectAlike(Text);
}

TEST(ExpressionCache, UnknownNamesFollowTheTablesSetting)
{
    TSymbolTable Table;
    Table.RaiseOnUndefined = false;
    for (int Round = 0; Round < 3; ++Round)
        EXPECT_EQ(EvaluateExpression("nothing+1", &Table, true), 1);
    Table.RaiseOnUndefined = true;
    EXPECT_EQ(Outcome("nothing+1", Table), "error Undefined symbol: nothing at 8");
    EvaluateExpression(":nothing=41; 0", &Table, true);
    EXPECT_EQ(EvaluateExpression("nothing+1", &Table, true), 42);
}

TEST(ExpressionCache, TheLimitsStopAReplayWhereTheyStopAScan)
{
    // Deep nesting: a form that fits at the top level is scanned (and fails) when a stored
    // expression nests it deeper.
    std::string Deep;
    for (int I = 0; I < MaxExpressionDepth - 2; ++I)
        Deep += "(";
    Deep += "x";
    TTwoTables Tables(true);
    const TSymbolBinding KeptX(Tables.Kept, "x", 1), ScannedX(Tables.Scanned, "x", 1);
    Tables.ExpectAlike(Deep);
    for (int Nesting = 0; Nesting < 4; ++Nesting)
        Tables.ExpectAlike(std::string(size_t(Nesting), '(') + "sqrt(" + Deep);
    // A budget spent part way: one shared budget for several evaluations, as a plot has.
    for (const long long Left : {0LL, 3LL, 10LL, 40LL}) {
        SCOPED_TRACE(Left);
        std::vector<std::string> Seen[2];
        for (int Table = 0; Table < 2; ++Table) {
            TSymbolTable& Symbols = Table ? Tables.Scanned : Tables.Kept;
            for (int Round = 0; Round < 3; ++Round) {
                const TEvaluationScope Scope(bsShared);
                ChargeExpressionWork(MaxExpressionSteps - Left, 1);
                for (int Again = 0; Again < 3; ++Again)
                    Seen[Table].push_back(Outcome("2*sin(x)+x^2-1/x+sqrt(x)*exp(-x)", Symbols));
            }
        }
        EXPECT_EQ(Seen[0], Seen[1]);
    }
}

// An 80-bit value of any sign and exponent, normal or subnormal, with a random mantissa.
long double RandomExtended(std::mt19937_64& Random)
{
    const std::uint64_t Bits = Random();
    const auto Exponent = std::uint16_t(Random() % 0x7FFF);  // no infinities and NaNs here
    std::uint64_t Mantissa = Bits & ~(1ULL << 63);
    if (Exponent != 0)
        Mantissa |= 1ULL << 63;  // the explicit integer bit of a normal number
    const auto SignAndExponent = std::uint16_t(Exponent | (Random() & 1 ? 0x8000 : 0));
    long double Value = 0;
    std::memcpy(&Value, &Mantissa, 8);
    std::memcpy(reinterpret_cast<char*>(&Value) + 8, &SignAndExponent, 2);
    return Value;
}

TEST(ExpressionCache, CompiledOperationsGiveTheScansResultsForAnyValue)
{
    // Every kind of operation and every place of its operands (a register, the result
    // just computed, a number combined at once), whole powers done as multiplications.
    const char* const Texts[] = {
        "x^2", "x^3", "x^-1", "x^-2", "x^31", "x^2147483647", "x^-2147483647", "x^2147483648", "x^0", "x^0.5",
        "x^2^2", "2^x", "(x+1)^2", "-x^2", "x*x-x^2", "0-x", "-x", "+x", "x-0", "x*1", "1/x", "x/x", "x%2",
        "x=x", "x>1", "x&x", "2*3+x", "(1+2)*(x-3)", "1/0*x", "x/0", "0/x", "2^0.5*x", "1-(2-(3-(4-x)))",
        "x/(x/(x/2))", "x-(x-(x-(x-1)))", "sin(x)*2-x^2", "sqrt(x)*exp(-x)", "fac(x)", "fac(-x)+1/0",
        "ln(x)+ln(-x)", "(x)*(x)*(x)", "abs(x)^3-x^3", "2*sin(x)+x^2-1/x+sqrt(x)*exp(-x)",
    };
    std::vector<long double> Values = {
        0.0L, -0.0L, 1, -1, 2, -2, 0.5L, 3, 1e-4000L, -1e-4000L, 1e4000L, -1e4000L, 1e2466L, 1e-2466L,
        std::numeric_limits<long double>::infinity(), -std::numeric_limits<long double>::infinity(),
        std::numeric_limits<long double>::quiet_NaN(), std::numeric_limits<long double>::denorm_min(),
        -std::numeric_limits<long double>::denorm_min(), std::numeric_limits<long double>::min(),
        std::numeric_limits<long double>::max(), -std::numeric_limits<long double>::max(), 0x1p63L, 0x1p-16445L * 3,
    };
    std::mt19937_64 Random(13);
    for (int I = 0; I < 600; ++I)
        Values.push_back(RandomExtended(Random));
    for (int I = 0; I < 200; ++I)  // near 1, where powers stay finite
        Values.push_back(1 + (RandomExtended(Random) - std::trunc(RandomExtended(Random))) * 0x1p-20L);
    TTwoTables Tables(true);
    TSymbolBinding KeptX(Tables.Kept, "x", 0), ScannedX(Tables.Scanned, "x", 0);
    for (const char* Text : Texts) {
        Tables.Evaluate(Text);  // from here the form is kept once an evaluation gives a value
        for (const long double X : Values) {
            KeptX.Variable().Value = ScannedX.Variable().Value = X;
            ASSERT_EQ(Outcome(Text, Tables.Kept), Outcome(Text, Tables.Scanned)) << Text << " for " << double(X);
        }
        EXPECT_NE(Tables.Kept.ParsedForms().Find(Text, Tables.Kept), nullptr) << Text << " is kept";
    }
}

TEST(ExpressionCache, KeptFormsFollowRedefinitionsWithTheScansErrorsAndPositions)
{
    const char* const Texts[] = {
        "a*2+b^2", "1/(a-b)", "sqrt(a)-b", "fac(a)*b", "f(a)+1", "a/0-b", "0/(a*0)", "ln(a)+sqrt(-b)", "q+a",
        "sin(a)^2+cos(a)^2-1", "-a^3+b", "a-(b-(a-b))",
    };
    // Values that make the texts fail in other places (a domain error of sqrt, ln of a
    // negative number, 0/0, the error fac raises), user functions, kinds that change.
    const char* const Redefinitions[] = {
        ":a=2", ":b=3", ":a=-4", ":b=a", ":a=0", ":f(t)=t*b", ":q=1", ":a=1e4000", ":b=0.5", ":a=3",
        ":f(t)=sqrt(t-b)", ":b=-0", ":a()=b+1", ":a=-1", ":b(t)=t", ":b=7", ":q(t)=t", ":f=2",
    };
    for (const bool Raise : {true, false}) {
        SCOPED_TRACE(Raise);
        TTwoTables Tables(Raise);
        for (const char* Text : Texts)
            Tables.ExpectAlike(Text);
        for (const char* Redefinition : Redefinitions) {
            SCOPED_TRACE(Redefinition);
            Tables.Evaluate(Redefinition);
            for (const char* Text : Texts)
                Tables.ExpectAlike(Text);
        }
        for (const char* Name : {"q", "a", "f"}) {
            RemoveSymbol(Tables.Kept, Name);
            RemoveSymbol(Tables.Scanned, Name);
            for (const char* Text : Texts)
                Tables.ExpectAlike(Text);
        }
    }
}

}  // namespace
}  // namespace tavrolin
