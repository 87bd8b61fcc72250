#pragma once
// The functions that read their own argument text: the lazy conditional "if" and the
// numeric optimisers "num.argmin", "num.min", "num.root" and "num.solve", with the
// argument splitting that "plot" shares.

#include "expr/ExpressionEval.h"
#include "platform/TextTable.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tavrolin {

// The 0-based index of the first "," at parenthesis depth 0 from Start. A ")" that
// takes the depth below 0, or the end of the text, raises "%s expected" with ",".
std::size_t FindArgumentComma(std::string_view Text, std::size_t Start);
// Reads a variable name after blanks at Position, leaving Position after it; raises
// "Name expected" when there is none.
std::string ReadArgumentName(std::string_view Text, std::size_t& Position);
// Evaluates Text[Start, End) as a text of its own. An expression error from it is
// raised again at the same character of the whole text (a message Prefix, if given, is
// put before its message); an empty argument is "Expression is empty" at End.
long double EvaluateArgument(std::string_view Text, std::size_t Start, std::size_t End, TSymbolTable& Table,
                             const char* Prefix = nullptr);

// if(condition,trueVal,falseVal): only the selected branch is evaluated.
class TIfFunction : public TSymbolicFunction {
public:
    std::shared_ptr<TSymbolicFunction> Create() const override { return std::make_shared<TIfFunction>(); }
    long double Evaluate(std::string_view Text, std::size_t& Position, TSymbolTable& Table) override;
    std::string GetParameterNames() const override { return "condition,trueVal,falseVal"; }
    std::string GetDescription() const override { return ProgramMessage("SFnIf"); }
};

enum TOptimizationMode : std::uint8_t { omArgMin = 0, omMin = 1, omRoot = 2, omSolve = 3 };

// A pattern search on f(x) from the value of "num.Guess": steps grow by 1.1 while they
// improve, reverse when the other side improves, and halve when neither does.
class TOptimizationFunction : public TSymbolicFunction {
public:
    explicit TOptimizationFunction(TOptimizationMode OptimizationMode) : Mode(OptimizationMode) {}
    std::shared_ptr<TSymbolicFunction> Create() const override { return std::make_shared<TOptimizationFunction>(Mode); }
    long double Evaluate(std::string_view Text, std::size_t& Position, TSymbolTable& Table) override;
    std::string GetParameterNames() const override;
    std::string GetDescription() const override;

    TOptimizationMode Mode;
};

}  // namespace tavrolin
