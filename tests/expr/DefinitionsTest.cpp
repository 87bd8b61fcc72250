// Inline definitions, stored expressions, user functions with their dynamic parameter
// binding, the recursion check and the symbol table operations.
#include "expr/ExpressionEval.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tavrolin {
namespace {

// Each step runs in the same table, so later texts see earlier definitions.
struct TStep {
    const char* Text;
    long double Expected;        // when Message is null
    const char* Message = nullptr;
    int Position = 0;
};

struct TScript {
    const char* Name;
    std::vector<TStep> Steps;
};

class Definitions : public testing::TestWithParam<TScript> {};

TEST_P(Definitions, RunInOneTable)
{
    TSymbolTable Table;
    Table.RaiseOnUndefined = true;
    for (const TStep& Step : GetParam().Steps) {
        if (!Step.Message) {
            EXPECT_NEAR(double(EvaluateExpression(Step.Text, &Table, true)), double(Step.Expected), 1e-9) << Step.Text;
            continue;
        }
        try {
            EvaluateExpression(Step.Text, &Table, true);
            ADD_FAILURE() << Step.Text << " did not raise";
        } catch (const EExpressionError& Error) {
            EXPECT_STREQ(Error.what(), Step.Message) << Step.Text;
            EXPECT_EQ(Error.Position, Step.Position) << Step.Text;
        }
    }
}

std::string ScriptName(const testing::TestParamInfo<TScript>& Info) { return Info.param.Name; }

INSTANTIATE_TEST_SUITE_P(Language, Definitions, testing::Values(
    TScript{"ValueStays", {{":a=5; a * 2", 10}, {"a", 5}, {":a = 7 ; a", 7}}},
    TScript{"DefinitionAloneHasNoValue", {{":a=5", 0, "Value expected", 5}, {"a", 5}}},
    TScript{"HelpExample", {{":a = 5; :f(x) = x^2 + a; f(3)", 14}}},
    TScript{"FunctionCalls", {{":f(x)=x^2; f(3)+f(4)", 25}, {"f(f(2))", 16}}},
    TScript{"StoredExpressionSeesLaterValues", {{":g()=x * 2; :x=3; g", 6}, {":x=4; g", 8}}},
    TScript{"StoredExpressionCalledWithParentheses", {{":g()=x * 2; :x=3; g()", 6}, {"g( )+1", 7}, {"g(", 0, ") expected", 3}}},
    TScript{"DirectRecursion", {{":f(x)=f(x-1); f(1)", 0, "Recursive reference", 0}, {"1+1", 2}}},
    TScript{"IndirectRecursion", {{":a()=b+1; :b()=a+1; a", 0, "Recursive reference", 0}}},
    TScript{"ParameterHidesOuterVariable", {{":x=10; :f(x)=x+1; f(1)", 2}, {"x", 10}}},
    TScript{"ParameterRemovedAfterCall", {{":f(y)=y*2; f(4)", 8}, {"y", 0, "Undefined symbol: y", 2}}},
    TScript{"NestedSameParameter", {{":g(x)=x*10; :f(x)=g(x+1)+x; f(2)", 32}}},
    TScript{"DynamicScope", {{":h()=p*2; :f(p)=h; f(21)", 42}}},
    TScript{"BindingRestoredAfterError", {{":f(x)=1/x+q; f(2)", 0, "Undefined symbol: q", 6}, {":x=3; x", 3}}},
    TScript{"ReplacesBuiltIns", {{":pi=3; pi", 3}, {":sin(x)=x; sin(5)", 5}}},
    TScript{"MultiLineBody", {{":f(x)=x\n+\t1; f(1)", 2}}},
    TScript{"EmptyBody", {{":f(x)=  ", 0, "Expression is empty", 7}, {":f(x)= ;", 0, "Value expected", 9}}},
    TScript{"DefinitionErrors", {{":5=1", 0, "Name expected", 2}, {":a+1", 0, "= or ( expected", 3},
                                 {":f(1)=2", 0, "Name expected", 4}, {":f(x=2", 0, ") expected", 5},
                                 {":f(x) 2", 0, "= expected", 7}}},
    TScript{"DefinitionBetweenItems", {{"2 :a=3; +a", 5}, {"(:b=2) b*3", 6}, {":c=1; -c", -1}}},
    TScript{"DefinitionsStayAfterFailure", {{":k=9; 1+", 0, "Value expected", 9}, {"k", 9}}},
    TScript{"CaseSensitiveNames", {{":Mb2=1; :mb2=2; Mb2-mb2", -1}}},
    TScript{"DottedNames", {{":my.value=4; my.value^2", 16}}}),
    ScriptName);

// A definition made while a symbol runs replaces the table entry but leaves the running
// object alive: no use of freed memory, and the outer binding comes back by name.
TEST(Definitions, RedefinitionWhileRunningIsSafe)
{
    TSymbolTable Table;
    Table.RaiseOnUndefined = true;
    EXPECT_EQ(EvaluateExpression(":g()=(:g=1)2; g", &Table, true), 2);
    EXPECT_EQ(EvaluateExpression("g", &Table, true), 1);
    EXPECT_EQ(EvaluateExpression(":f(x)=(:f=7)x*2; f(4)", &Table, true), 8);
    EXPECT_EQ(EvaluateExpression("f", &Table, true), 7);
    // The parameter is redefined inside the body; the outer x is restored by name.
    EXPECT_EQ(EvaluateExpression(":x=100; :h(x)=(:x=5)x; h(1)", &Table, true), 5);
    EXPECT_EQ(EvaluateExpression("x", &Table, true), 100);
    // The parameter hides the function itself while it runs.
    EXPECT_EQ(EvaluateExpression(":q(q)=q*2; q(3)", &Table, true), 6);
    EXPECT_EQ(EvaluateExpression("q(4)", &Table, true), 8);
    // The optimiser's variable is redefined by its own expression.
    EXPECT_NO_THROW(EvaluateExpression("num.min((:t=3)(t-2)^2,t)", &Table, true));
    EXPECT_THROW(EvaluateExpression("t", &Table, true), EExpressionError);
}

TEST(SymbolTable, SortedOrdinalAndOperations)
{
    TSymbolTable Table;
    for (std::size_t I = 1; I < Table.Count(); ++I)
        EXPECT_LT(Table.Name(I - 1), Table.Name(I));
    EXPECT_NE(Table.Find("Mb"), nullptr);
    EXPECT_EQ(Table.Find("mb"), nullptr);
    EXPECT_EQ(FindSymbol(Table, "nothing", false), nullptr);
    try {
        FindSymbol(Table, "nothing", true);
        ADD_FAILURE();
    } catch (const EExpressionError& Error) {
        EXPECT_STREQ(Error.what(), "Undefined symbol: nothing");
        EXPECT_EQ(Error.Position, 0);
    }
    EXPECT_THROW(RemoveSymbol(Table, "nothing"), EExpressionError);
    const std::size_t Count = Table.Count();
    RemoveSymbol(Table, "sin");
    EXPECT_EQ(Table.Count(), Count - 1);
    DefineSymbol(Table, "zz", std::make_shared<TSymbolValue>(1));
    EXPECT_EQ(Table.Name(Table.Count() - 1), "zz");
    EXPECT_EQ(Table.Name(Table.LowerBound("a")), "abs");
    EXPECT_EQ(Table.Name(Table.LowerBound("G")), "Gb");
    ResetSymbolTable(Table);
    EXPECT_EQ(Table.Count(), Count);
    EXPECT_EQ(Table.Find("zz"), nullptr);
    EXPECT_EQ(Table.Find("num.Guess")->Kind, skValue);
    EXPECT_NE(dynamic_cast<TParameterValue*>(Table.Find("num.Guess")), nullptr);
}

TEST(SymbolTable, GlobalTableRaisesOnUndefined)
{
    EXPECT_TRUE(GlobalSymbolTable().RaiseOnUndefined);
    EXPECT_THROW(EvaluateExpression("no_such_name_here"), EExpressionError);
    EXPECT_EQ(EvaluateExpression("10*kb"), 10240);
}

}  // namespace
}  // namespace tavrolin
