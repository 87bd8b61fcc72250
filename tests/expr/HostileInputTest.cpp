// Texts that try to exhaust the stack, the time or the memory of the evaluator: each
// ends quickly with an error or a value, never a crash.
#include "expr/ExpressionEval.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>

namespace tavrolin {
namespace {

std::string Repeat(const std::string& Part, int Count)
{
    std::string Text;
    for (int I = 0; I < Count; ++I)
        Text += Part;
    return Text;
}

std::string ChainOfStoredExpressions(int Links)
{
    // :a1()=a0+a0+...; each link refers ten times to the one before: 10^Links calls.
    std::string Text = ":a0()=1;";
    for (int I = 1; I <= Links; ++I)
        Text += ":a" + std::to_string(I) + "()=" + Repeat("a" + std::to_string(I - 1) + "+", 9) + "a" +
                std::to_string(I - 1) + ";";
    return Text + "a" + std::to_string(Links);
}

struct THostileCase {
    const char* Name;
    std::string Text;
    const char* Message;  // null: a value is fine as well
};

class HostileInput : public testing::TestWithParam<THostileCase> {};

TEST_P(HostileInput, EndsWithAnErrorOrValue)
{
    TSymbolTable Table;
    Table.RaiseOnUndefined = true;
    try {
        const long double Value = EvaluateExpression(GetParam().Text, &Table, true);
        EXPECT_EQ(GetParam().Message, nullptr) << "gave " << double(Value);
    } catch (const EExpressionError& Error) {
        if (GetParam().Message) {
            EXPECT_STREQ(Error.what(), GetParam().Message);
        }
    }
}

std::string CaseName(const testing::TestParamInfo<THostileCase>& Info) { return Info.param.Name; }

INSTANTIATE_TEST_SUITE_P(Limits, HostileInput, testing::Values(
    THostileCase{"OpenParentheses", std::string(100000, '('), "Expression too complex"},
    THostileCase{"NestedParentheses", Repeat("(", 300) + "1" + Repeat(")", 300), "Expression too complex"},
    THostileCase{"NestedCalls", Repeat("sin(", 5000) + "1", "Expression too complex"},
    THostileCase{"NestedIf", Repeat("if(1,", 3000) + "1" + Repeat(",0)", 3000), "Expression too complex"},
    THostileCase{"NestedOptimisers", Repeat("num.min(", 400) + "x" + Repeat(",x)", 400), "Expression too complex"},
    THostileCase{"TwoNestedOptimisers", "num.min(num.min((x-y)^2+y^2,x),y)", nullptr},
    THostileCase{"StoredExpressionChain", ChainOfStoredExpressions(9), "Expression too complex"},
    THostileCase{"DeepFunctionChain", [] {
        std::string Text = ":f0(x)=x;";
        for (int I = 1; I < 400; ++I)
            Text += ":f" + std::to_string(I) + "(x)=f" + std::to_string(I - 1) + "(x);";
        return Text + "f399(1)";
    }(), "Expression too complex"},
    THostileCase{"HugePower", "2^2147483647+1.5^-2147483647+(-1)^2147483647", nullptr},
    THostileCase{"HugeFactorial", "fac(1e4900)+fac(100000000)", nullptr},
    THostileCase{"LongSum", Repeat("1+", 50000) + "1", nullptr},
    THostileCase{"LongNumber", std::string(100000, '7'), "Invalid number format"},
    THostileCase{"LongName", std::string(100000, 'n'), nullptr},
    THostileCase{"LongHex", "$" + std::string(100000, 'F'), "Invalid number format"},
    THostileCase{"ManyDefinitions", Repeat(":v=v+1;", 20000) + "v", nullptr},
    THostileCase{"NulBytes", std::string("1+\0", 3), "Unexpected character: #0"}),
    CaseName);

// A long run is bounded by the work budget: even the costliest text ends well within
// the time a user would wait. The bound is loose, for sanitizer builds.
TEST(HostileInput, BudgetBoundsTheTime)
{
    TSymbolTable Table;
    const auto Start = std::chrono::steady_clock::now();
    EXPECT_THROW(EvaluateExpression("num.min(num.min(num.min(x+y+z,x),y),z)", &Table, true), EExpressionTooComplex);
    EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::seconds(30));
}

TEST(HostileInput, FreshBudgetAfterExhaustion)
{
    TSymbolTable Table;
    EXPECT_THROW(EvaluateExpression(ChainOfStoredExpressions(9), &Table, true), EExpressionTooComplex);
    EXPECT_EQ(EvaluateExpression("a2", &Table, true), 100);
    EXPECT_EQ(EvaluateExpression(Repeat("(", 200) + "1", &Table, true), 1);
}

}  // namespace
}  // namespace tavrolin
