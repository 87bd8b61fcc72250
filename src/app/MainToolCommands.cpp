// The main window's tool commands that live in other subsystems: the expression evaluator.
#include "app/Main.h"
#include "app/MainActions.h"

#include "expr/ExpressionHelp.h"
#include "expr/ExpressionPlot.h"

namespace tavrolin {

namespace {

void InstallToolCommands(TMainForm&, TMainActions& Actions)
{
    // "plot" belongs in the global symbol table from the start, so any numeric field
    // and the evaluator know it before the evaluator window first opens.
    RegisterExpressionPlot();
    Actions.Bind("ExpressionEvaluatorAction", [] { ShowExpressionEvaluator(); });
}

const TMainCommandRegistrar ToolCommands(InstallToolCommands);

}  // namespace

}  // namespace tavrolin
