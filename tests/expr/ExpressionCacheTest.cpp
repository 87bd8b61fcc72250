// Texts evaluated again run from their parsed form: the results, the errors and their
// positions are those of a scan of the text, before and after symbols are redefined.
#include "expr/ExpressionCache.h"
#include "expr/ExpressionEval.h"

#include <gtest/gtest.h>

#include <cstring>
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

}  // namespace
}  // namespace tavrolin
