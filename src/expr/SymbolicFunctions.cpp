#include "expr/SymbolicFunctions.h"

#include "platform/TextTable.h"

#include <climits>
#include <cmath>
#include <limits>

namespace tavrolin {

namespace {

int PositionAt(std::size_t Index) { return Index >= std::size_t(INT_MAX) ? INT_MAX : int(Index + 1); }

[[noreturn]] void Fail(const std::string& Message, std::size_t Index) { throw EExpressionError(Message, PositionAt(Index)); }

// Splitting an argument list costs its length in scanning work.
void ChargeScan(std::size_t Start, std::size_t End) { ChargeExpressionWork(1 + (long long)((End - Start) / 16), PositionAt(Start)); }

// The ")" that closes the call, from Start; a "," at depth 0 or the end of the text
// raises "%s expected" with ")".
std::size_t FindClosingParenthesis(std::string_view Text, std::size_t Start)
{
    int Depth = 0;
    for (std::size_t I = Start; I < Text.size(); ++I) {
        const char C = Text[I];
        if (C == '(') {
            ++Depth;
        } else if (C == ')') {
            if (Depth-- == 0) {
                ChargeScan(Start, I);
                return I;
            }
        } else if (C == ',' && Depth == 0) {
            Fail(FormatCharacterMessage(ExpressionMessages::Expected, ')'), I);
        }
    }
    Fail(FormatCharacterMessage(ExpressionMessages::Expected, ')'), Text.size());
}

long double CleanResult(long double Value)
{
    if (std::fabs(Value) < 1e-100L)
        return 0;
    if (Value > 1e100L)
        return std::numeric_limits<long double>::infinity();
    if (Value < -1e100L)
        return -std::numeric_limits<long double>::infinity();
    return Value;
}

constexpr int OptimizationRounds = 5000;
// A failed sample costs its exception, about as much as 25 operands.
constexpr long long FailedSampleSteps = 25;
constexpr long double RootTolerance = 1e-5L;

}  // namespace

std::size_t FindArgumentComma(std::string_view Text, std::size_t Start)
{
    int Depth = 0;
    for (std::size_t I = Start; I < Text.size(); ++I) {
        const char C = Text[I];
        if (C == '(') {
            ++Depth;
        } else if (C == ')') {
            if (Depth-- == 0)
                Fail(FormatCharacterMessage(ExpressionMessages::Expected, ','), I);
        } else if (C == ',' && Depth == 0) {
            ChargeScan(Start, I);
            return I;
        }
    }
    Fail(FormatCharacterMessage(ExpressionMessages::Expected, ','), Text.size());
}

std::string ReadArgumentName(std::string_view Text, std::size_t& Position)
{
    while (Position < Text.size() && IsExpressionBlank(Text[Position]))
        ++Position;
    if (Position >= Text.size() || !IsNameStart(Text[Position]))
        Fail(ProgramMessage(ExpressionMessages::NameExpected), Position);
    const std::size_t Start = Position;
    while (Position < Text.size() && IsNameChar(Text[Position]))
        ++Position;
    return std::string(Text.substr(Start, Position - Start));
}

long double EvaluateArgument(std::string_view Text, std::size_t Start, std::size_t End, TSymbolTable& Table,
                             const char* Prefix)
{
    if (Start >= End)
        Fail(ProgramMessage(ExpressionMessages::Empty), End);
    try {
        return EvaluateExpression(Text.substr(Start, End - Start), &Table, true);
    } catch (const EExpressionTooComplex&) {
        throw;
    } catch (const EExpressionError& Error) {
        const std::string Message = Prefix ? std::string(Prefix) + " " + Error.what() : std::string(Error.what());
        // The argument's first character is at 1-based position Start + 1.
        throw EExpressionError(Message, Error.Position > 0 ? PositionAt(Start + std::size_t(Error.Position) - 1) : 0);
    }
}

// if "(" condition "," trueVal "," falseVal ")"
long double TIfFunction::Evaluate(std::string_view Text, std::size_t& Position, TSymbolTable& Table)
{
    const std::size_t ConditionStart = Position;
    const std::size_t ConditionEnd = FindArgumentComma(Text, ConditionStart);
    const std::size_t TrueStart = ConditionEnd + 1;
    const std::size_t TrueEnd = FindArgumentComma(Text, TrueStart);
    const std::size_t FalseStart = TrueEnd + 1;
    const std::size_t FalseEnd = FindClosingParenthesis(Text, FalseStart);
    Position = FalseEnd;
    if (EvaluateArgument(Text, ConditionStart, ConditionEnd, Table) != 0)
        return EvaluateArgument(Text, TrueStart, TrueEnd, Table);
    return EvaluateArgument(Text, FalseStart, FalseEnd, Table);
}

std::string TOptimizationFunction::GetParameterNames() const
{
    return Mode == omSolve ? "equation,x" : "expression,x";
}

std::string TOptimizationFunction::GetDescription() const
{
    switch (Mode) {
    case omArgMin: return ProgramMessage("SFnArgMin");
    case omMin: return ProgramMessage("SFnMin");
    case omRoot: return ProgramMessage("SFnRoot");
    case omSolve: return ProgramMessage("SFnSolve");
    }
    return {};
}

// num.* "(" expression "," name ")"; for num.solve the expression is lhs "=" rhs,
// evaluated as "(lhs)-(rhs)".
long double TOptimizationFunction::Evaluate(std::string_view Text, std::size_t& Position, TSymbolTable& Table)
{
    const std::size_t ExpressionStart = Position;
    const std::size_t ExpressionEnd = FindArgumentComma(Text, ExpressionStart);
    Position = ExpressionEnd + 1;
    const std::string Variable = ReadArgumentName(Text, Position);

    const TSymbol* Guess = Table.Find("num.Guess");
    if (!Guess || Guess->Kind != skValue)
        Fail(ProgramMessage(ExpressionMessages::GuessUndefined), Position);
    const long double Start = static_cast<const TSymbolValue*>(Guess)->Value;

    const std::string_view Written = Text.substr(ExpressionStart, ExpressionEnd - ExpressionStart);
    std::string Source(Written);
    std::size_t LeftLength = 0;
    if (Mode == omSolve) {
        const std::size_t Equal = Written.find('=');
        if (Equal == std::string_view::npos)
            Fail(FormatCharacterMessage(ExpressionMessages::NotFound, '='), ExpressionEnd);
        const std::size_t Extra = Written.find('=', Equal + 1);
        if (Extra != std::string_view::npos)
            Fail(ProgramMessage(ExpressionMessages::ExtraEqual), ExpressionStart + Extra);
        LeftLength = Equal;
        Source = "(" + std::string(Written.substr(0, Equal)) + ")-(" + std::string(Written.substr(Equal + 1)) + ")";
    }
    // 1-based position in Source to 1-based position in Text, for num.solve through the
    // rewriting: "(" lhs ")-(" rhs ")".
    const auto MapPosition = [&](int Inner) -> int {
        if (Inner <= 0)
            return 0;
        std::size_t Offset = std::size_t(Inner) - 1;  // 0-based in Source
        if (Mode == omSolve) {
            const std::size_t L = LeftLength;
            // The opening "(" (Offset 0) stands for the first character of lhs.
            if (Offset > 0 && Offset <= L)
                Offset -= 1;
            else if (Offset > L && Offset <= L + 3)
                Offset = L;
            else if (Offset > L + 3 && Offset + 1 < Source.size())
                Offset -= 3;
            else if (Offset > 0)
                Offset = Written.size();
        }
        return PositionAt(ExpressionStart + std::min(Offset, Written.size()));
    };

    TSymbolBinding Binding(Table, Variable, Start);
    const bool Absolute = Mode == omRoot || Mode == omSolve;
    const auto F = [&](long double X) {
        Binding.Variable().Value = X;
        const long double Value = EvaluateExpression(Source, &Table, true);
        return Absolute ? std::fabs(Value) : Value;
    };
    // A failed sample is no improvement; running out of budget ends the search.
    const auto TryF = [&](long double X, long double& Value) {
        try {
            Value = F(X);
            return true;
        } catch (const EExpressionTooComplex&) {
            throw;
        } catch (const EExpressionError&) {
            ChargeExpressionWork(FailedSampleSteps, PositionAt(ExpressionStart));
            return false;
        }
    };

    long double X = Start;
    long double Fx;
    try {
        Fx = F(X);
    } catch (const EExpressionTooComplex&) {
        throw;
    } catch (const EExpressionError& Error) {
        throw EExpressionError(ProgramMessage(ExpressionMessages::UnableToEvaluateGuess, {Error.what()}),
                               MapPosition(Error.Position));
    }
    long double Step = 1;
    for (int Round = 0; Round < OptimizationRounds; ++Round) {
        long double Next = X + Step;
        if (Next == X)
            break;
        long double FNext;
        if (TryF(Next, FNext) && FNext < Fx) {
            X = Next;
            Fx = FNext;
            Step *= 1.1L;
            continue;
        }
        Next = X - Step;
        if (TryF(Next, FNext) && FNext < Fx) {
            X = Next;
            Fx = FNext;
            Step = -1.1L * Step;
            continue;
        }
        Step /= 2;
    }

    switch (Mode) {
    case omArgMin: return CleanResult(X);
    case omMin: return CleanResult(Fx);
    case omRoot:
    case omSolve:
        if (!(Fx <= RootTolerance))
            Fail(ProgramMessage(ExpressionMessages::NoSolution), Position);
        return CleanResult(X);
    }
    return X;
}

}  // namespace tavrolin
