// The lazy conditional and the numeric optimisers, with their errors mapped into the
// whole text.
#include "expr/ExpressionEval.h"
#include "expr/SymbolicFunctions.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tavrolin {
namespace {

struct TCase {
    const char* Text;
    long double Expected;  // when Message is null
    double Tolerance = 1e-12;
    const char* Message = nullptr;
    int Position = 0;
};

class SymbolicFunction : public testing::TestWithParam<TCase> {};

TEST_P(SymbolicFunction, Evaluates)
{
    TSymbolTable Table;
    Table.RaiseOnUndefined = true;
    const TCase& Case = GetParam();
    if (!Case.Message) {
        EXPECT_NEAR(double(EvaluateExpression(Case.Text, &Table, true)), double(Case.Expected), Case.Tolerance)
            << Case.Text;
        EXPECT_EQ(Table.Find("x"), nullptr) << "binding left behind by " << Case.Text;
        return;
    }
    try {
        EvaluateExpression(Case.Text, &Table, true);
        ADD_FAILURE() << Case.Text << " did not raise";
    } catch (const EExpressionError& Error) {
        EXPECT_STREQ(Error.what(), Case.Message) << Case.Text;
        EXPECT_EQ(Error.Position, Case.Position) << Case.Text;
    }
    EXPECT_EQ(Table.Find("x"), nullptr) << "binding left behind by " << Case.Text;
}

INSTANTIATE_TEST_SUITE_P(If, SymbolicFunction, testing::Values(
    TCase{"if(1,2,undefinedName)", 2}, TCase{"if(0,1/0,3)", 3}, TCase{"if(0,undefinedName,4)", 4},
    TCase{"if( 2>1 , (1+1)*3 , 0 )", 6}, TCase{"if(1,if(0,1,2),3)+1", 3}, TCase{"2*if(0,1,5)^2", 50},
    TCase{"if(1,2,3", 0, 0, ") expected", 9},
    TCase{"if(1,2)", 0, 0, ", expected", 7},
    TCase{"if(1)", 0, 0, ", expected", 5},
    TCase{"if(1,2,3,4)", 0, 0, ") expected", 9},
    TCase{"if(1,,3)", 0, 0, "Expression is empty", 6},
    TCase{"if(1,2+,3)", 0, 0, "Value expected", 8},
    TCase{"if(0,2,mb)", 0, 0, "Undefined symbol: mb", 10},
    TCase{"1+if(1/0*0,1,2)", 0, 0, "Invalid floating point operation", 11},
    TCase{"if (1,2,3)", 0, 0, "( expected", 3}));

INSTANTIATE_TEST_SUITE_P(Optimisers, SymbolicFunction, testing::Values(
    TCase{"num.root(x^2-2,x)", 1.41421356, 1e-5}, TCase{"num.solve(x * x=9,x)", 3, 1e-5},
    TCase{"num.argmin((x-3)^2+1,x)", 3, 1e-5}, TCase{"num.min((x-3)^2+1,x)", 1, 1e-9},
    TCase{"num.argmin(x^2, x )", 0, 1e-9}, TCase{"num.min(x^2+1e-200,x)", 0, 0},
    TCase{"num.argmin(if(x<0,1/0,x),x)", 0, 1e-9},
    TCase{"num.solve(x+1,x)", 0, 0, "= not found", 14},
    TCase{"num.solve(x=1=2,x)", 0, 0, "Extra = found", 14},
    TCase{"num.root(x^2+1,x)", 0, 0, "No solution found, try changing starting guess", 17},
    TCase{"num.root(x^2-2)", 0, 0, ", expected", 15},
    TCase{"num.root(x^2-2,)", 0, 0, "Name expected", 16},
    TCase{"num.root(x^2-2,x", 0, 0, ") expected", 17},
    TCase{"num.root(y+1,x)", 0, 0, "Unable to evaluate guess: Undefined symbol: y", 11},
    TCase{"num.solve(x=y,x)", 0, 0, "Unable to evaluate guess: Undefined symbol: y", 14},
    TCase{"num.solve(q=x,x)", 0, 0, "Unable to evaluate guess: Undefined symbol: q", 12},
    TCase{"num.root(1/(x-0.500000001)*0,x)", 0, 0, "Unable to evaluate guess: Invalid floating point operation", 29}));

TEST(SymbolicFunction, GuessMustBeAValue)
{
    TSymbolTable Table;
    EvaluateExpression(":num.Guess=10; 0", &Table, true);
    EXPECT_NEAR(double(EvaluateExpression("num.root(x-12,x)", &Table, true)), 12, 1e-6);
    RemoveSymbol(Table, "num.Guess");
    try {
        EvaluateExpression("num.root(x-12,x)", &Table, true);
        ADD_FAILURE();
    } catch (const EExpressionError& Error) {
        EXPECT_STREQ(Error.what(), "Guess undefined");
    }
}

TEST(SymbolicFunction, ParametersAndDescriptions)
{
    TSymbolTable Table;
    const struct {
        const char* Name;
        const char* Parameters;
        const char* Description;
    } Cases[] = {
        {"if", "condition,trueVal,falseVal", "Conditional value"},
        {"num.argmin", "expression,x", "Find x that minimizes expression"},
        {"num.min", "expression,x", "Minimum value for expression in x"},
        {"num.root", "expression,x", "Root of expression in x"},
        {"num.solve", "equation,x", "Solve equation in x"},
    };
    for (const auto& Case : Cases) {
        auto* Function = dynamic_cast<TSymbolicFunction*>(Table.Find(Case.Name));
        ASSERT_NE(Function, nullptr) << Case.Name;
        EXPECT_EQ(Function->GetParameterNames(), Case.Parameters);
        EXPECT_EQ(Function->GetDescription(), Case.Description);
        EXPECT_EQ(Function->Create()->GetDescription(), Case.Description);
    }
}

// A registered class gets an instance in every new table and in the global one.
class TAnswerFunction : public TSymbolicFunction {
public:
    std::shared_ptr<TSymbolicFunction> Create() const override { return std::make_shared<TAnswerFunction>(); }
    long double Evaluate(std::string_view Text, std::size_t& Position, TSymbolTable&) override
    {
        Position = Text.find(')', Position);
        return 42;
    }
    std::string GetParameterNames() const override { return "anything"; }
    std::string GetDescription() const override { return "The answer"; }
};

TEST(SymbolicFunction, RegisteredClassesJoinEveryTable)
{
    GlobalSymbolTable();
    RegisterSymbolicFunction("answer", [] { return std::make_shared<TAnswerFunction>(); });
    EXPECT_EQ(EvaluateExpression("answer(whatever text)+1"), 43);
    TSymbolTable Table;
    EXPECT_EQ(EvaluateExpression("answer( )", &Table, true), 42);
}

}  // namespace
}  // namespace tavrolin
