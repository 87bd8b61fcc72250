// tavrolin-bench eval EXPR...: evaluates each argument in one symbol table, one line
// each: the formatted result, or "error: MESSAGE at POSITION". Exits 1 after any error.
#include "BenchCommand.h"

#include "expr/ExpressionEval.h"
#include "expr/ExpressionFormat.h"

#include <cstdio>

namespace {

int RunEval(const std::vector<std::string>& Arguments)
{
    tavrolin::TSymbolTable Table;
    Table.RaiseOnUndefined = true;
    const tavrolin::TNumberSeparators Plain;
    int ExitCode = 0;
    for (const std::string& Text : Arguments) {
        try {
            const long double Value = tavrolin::EvaluateExpression(Text, &Table, true);
            std::printf("%s\n", tavrolin::FormatExpressionValue(Value, false, Plain).c_str());
        } catch (const tavrolin::EExpressionError& Error) {
            std::printf("error: %s at %d\n", Error.what(), Error.Position);
            ExitCode = 1;
        }
    }
    return ExitCode;
}

const tavrolin::bench::TBenchCommandRegistrar EvalCommand("eval", "EXPR...", RunEval);

}  // namespace
