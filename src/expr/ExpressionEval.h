#pragma once
// The expression language: real-valued arithmetic in 80-bit extended precision, with
// named constants, variables and functions, inline definitions, a lazy conditional and
// numeric optimisers. The text is interpreted directly; a text evaluated again is
// replayed from the parsed form its scan left (ExpressionCache.h) where that gives the
// same result.

#include "expr/SymbolTable.h"
#include "platform/Exceptions.h"

#include <string>
#include <string_view>

namespace tavrolin {

// Position is the 1-based index of the byte at which the error was found in the text
// given to the evaluation that raised it (the same as the character index for ASCII
// text); 0 means no position.
class EExpressionError : public Exception {
public:
    EExpressionError(const std::string& Message, int ErrorPosition) : Exception(Message), Position(ErrorPosition) {}
    int Position;
};

// Raised when an evaluation nests too deeply or does too much work; never taken as a
// failed sample by the optimisers.
class EExpressionTooComplex : public EExpressionError {
public:
    explicit EExpressionTooComplex(int ErrorPosition);
};

// Evaluates Text in Table (GlobalSymbolTable when null). Definitions in the text stay in
// the table, also when the evaluation fails. Without ValueRequired, a text that yields
// no value returns NaN instead of raising "Value expected". Runs in extended precision
// with all floating-point exceptions masked and restores the caller's control words.
long double EvaluateExpression(std::string_view Text, TSymbolTable* Table = nullptr, bool ValueRequired = true);

// The limits that keep any text from running long: nesting depth across parentheses,
// calls and nested evaluations, and a work budget per outermost evaluation, counted in
// operands read plus characters scanned / 16 (a step is about 40 ns in a release build,
// so a spent budget is under a tenth of a second; 20 times that under the sanitizers).
constexpr int MaxExpressionDepth = 256;
constexpr long long MaxExpressionSteps = 2'000'000;

// Starts a fresh nesting depth and work budget while it lives and puts the enclosing
// ones back afterwards. bsShared: every evaluation inside draws on one budget (a plot
// redraw). bsPerEvaluation: each outermost evaluation inside gets its own, as outside
// any evaluation (the windows a running evaluation opens).
enum TBudgetSharing { bsShared, bsPerEvaluation };
class TEvaluationScope {
public:
    explicit TEvaluationScope(TBudgetSharing Sharing);
    ~TEvaluationScope();
    TEvaluationScope(const TEvaluationScope&) = delete;
    TEvaluationScope& operator=(const TEvaluationScope&) = delete;

private:
    int SavedDepth;
    long long SavedSteps;
    bool SavedShared;
};

// Charges scanning work to the running evaluation; raises EExpressionTooComplex at
// Position when the budget is spent.
void ChargeExpressionWork(long long Steps, int Position);

// The symbols of the language's error texts in the program's text table.
namespace ExpressionMessages {
inline constexpr const char* Empty = "SExprEmpty";
inline constexpr const char* Expected = "SExprExpected";
inline constexpr const char* InvalidNumber = "SExprInvalidNumber";
inline constexpr const char* UndefinedSymbol = "SExprUndefinedSymbol";
inline constexpr const char* EqualOrParenthesis = "SExprEqualOrParenthesis";
inline constexpr const char* NameExpected = "SExprNameExpected";
inline constexpr const char* UnexpectedCharacter = "SExprUnexpectedCharacter";
inline constexpr const char* OperatorExpected = "SExprOperatorExpected";
inline constexpr const char* ValueExpected = "SExprValueExpected";
inline constexpr const char* InvalidOperation = "SExprInvalidOperation";
inline constexpr const char* RecursiveReference = "SExprRecursiveReference";
inline constexpr const char* UnableToEvaluateGuess = "SExprUnableToEvaluateGuess";
inline constexpr const char* NoSolution = "SExprNoSolution";
inline constexpr const char* GuessUndefined = "SExprGuessUndefined";
inline constexpr const char* NotFound = "SExprNotFound";
inline constexpr const char* ExtraEqual = "SExprExtraEqual";
inline constexpr const char* TooComplex = "SExprTooComplex";
}  // namespace ExpressionMessages

// a Operator b for the twelve binary operators ("+" for any other character).
long double ApplyExpressionOperator(char Operator, long double A, long double B);
// a ^ Exponent for a whole Exponent other than 0, as "^" computes it.
long double ApplyWholePower(long double A, long long Exponent);

// "<character> expected" / "<character> not found" in the loaded language.
std::string FormatCharacterMessage(const char* Format, char Character);

// The lexical classes of the language.
inline bool IsExpressionBlank(char C) { return C == ' ' || C == '\t' || C == '\r' || C == '\n'; }
inline bool IsNameStart(char C) { return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || C == '_'; }
inline bool IsNameChar(char C) { return IsNameStart(C) || (C >= '0' && C <= '9') || C == '.'; }

}  // namespace tavrolin
