// The scanner and operator-precedence evaluator of the expression language.
//
// Positions: the parser keeps Pos, the 0-based index of the next character. An error
// "at" the character Text[Pos] therefore carries the 1-based position Pos + 1.
#include "expr/ExpressionEval.h"

#include "expr/ExpressionCache.h"
#include "expr/NumberLiterals.h"
#include "platform/FloatingPoint.h"
#include "platform/TextTable.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <limits>
#include <optional>

namespace tavrolin {

namespace {

struct TEvaluationState {
    int Depth = 0;            // nested ParseExpression calls of this thread
    long long StepsLeft = 0;  // work budget of the outermost evaluation
    bool SharedBudget = false;
};
thread_local TEvaluationState State;

// Operator precedence by character, lowest first; 0 for characters that are not
// operators. All operators are binary and associate to the left.
constexpr std::array<std::uint8_t, 256> MakePrecedenceTable()
{
    std::array<std::uint8_t, 256> Table{};
    Table['&'] = Table['|'] = 1;
    Table['='] = Table['#'] = Table['>'] = Table['<'] = 2;
    Table['+'] = Table['-'] = 3;
    Table['*'] = Table['/'] = Table['%'] = 4;
    Table['^'] = 5;
    return Table;
}
constexpr std::array<std::uint8_t, 256> Precedence = MakePrecedenceTable();

int PositionAt(std::size_t Index) { return Index >= std::size_t(INT_MAX) ? INT_MAX : int(Index + 1); }

[[noreturn]] void Fail(const std::string& Message, std::size_t Index) { throw EExpressionError(Message, PositionAt(Index)); }

// a and b are equal when |a - b| <= max(min(|a|, |b|) * 1e-16, 1e-16); an infinity
// equals only itself.
bool EqualWithinTolerance(long double A, long double B)
{
    if (A == B)
        return true;
    if (std::isinf(A) || std::isinf(B))
        return false;
    const long double Epsilon = std::max(std::min(std::fabs(A), std::fabs(B)) * 1e-16L, 1e-16L);
    return std::fabs(A - B) <= Epsilon;
}

// Whole exponents up to 2^31 - 1 by binary exponentiation: at most 31 squarings, and
// one rounding per step instead of one per factor.
long double IntegerPower(long double Base, long long Exponent)
{
    const bool Reciprocal = Exponent < 0;
    unsigned long long Remaining = Reciprocal ? 0ULL - (unsigned long long)Exponent : (unsigned long long)Exponent;
    long double Result = 1;
    while (Remaining) {
        if (Remaining & 1)
            Result *= Base;
        Remaining >>= 1;
        if (Remaining)
            Base *= Base;
    }
    return Reciprocal ? 1 / Result : Result;
}

long double Power(long double A, long double B)
{
    if (B == 0)
        return 1;
    if (std::fabs(B) <= 2147483647.0L && B == std::trunc(B))
        return ApplyWholePower(A, (long long)B);
    if (A == 0 && B > 0)
        return 0;
    if (A < 0)
        return std::numeric_limits<long double>::quiet_NaN();
    return std::pow(A, B);
}

long double ApplyOperator(char Operator, long double A, long double B)
{
    switch (Operator) {
    case '&': return (A != 0 && B != 0) ? 1 : 0;
    case '|': return (A != 0 || B != 0) ? 1 : 0;
    case '=': return EqualWithinTolerance(A, B) ? 1 : 0;
    case '#': return EqualWithinTolerance(A, B) ? 0 : 1;
    case '>': return (A > B && !EqualWithinTolerance(A, B)) ? 1 : 0;
    case '<': return (A < B && !EqualWithinTolerance(A, B)) ? 1 : 0;
    case '-': return A - B;
    case '*': return A * B;
    case '/': return A / B;
    // The remainder with the sign of a, computed exactly (frac(a/b)*b would round:
    // 7 % 3 would be 0.99999999999999999978).
    case '%': return std::isinf(B) ? std::numeric_limits<long double>::quiet_NaN() : std::fmod(A, B);
    case '^': return Power(A, B);
    default: return A + B;  // '+', also the base entry's implicit addition
    }
}

// The length of the UTF-8 sequence starting at Text[Index], for naming the character.
std::size_t CharacterLength(std::string_view Text, std::size_t Index)
{
    std::size_t End = Index + 1;
    while (End < Text.size() && End - Index < 4 && (static_cast<unsigned char>(Text[End]) & 0xC0) == 0x80)
        ++End;
    return End - Index;
}

// The character for a message: the whole UTF-8 sequence, or "#n" for a control
// character (a NUL would end the message text).
std::string CharacterName(std::string_view Text, std::size_t Index)
{
    const unsigned char Byte = static_cast<unsigned char>(Text[Index]);
    if (Byte < 0x20 || Byte == 0x7F)
        return "#" + std::to_string(Byte);
    return std::string(Text.substr(Index, CharacterLength(Text, Index)));
}

class TDepthGuard {
public:
    explicit TDepthGuard(std::size_t Index)
    {
        if (State.Depth >= MaxExpressionDepth)
            throw EExpressionTooComplex(PositionAt(Index));
        ++State.Depth;
    }
    ~TDepthGuard() { --State.Depth; }
    TDepthGuard(const TDepthGuard&) = delete;
    TDepthGuard& operator=(const TDepthGuard&) = delete;
};

class TParser {
public:
    TParser(std::string_view Source, TSymbolTable& SymbolTable, TExpressionRecorder* StepRecorder = nullptr)
        : Text(Source), Table(SymbolTable), Recorder(StepRecorder)
    {
    }

    struct TResult {
        long double Value;
        bool HasValue;
    };
    TResult ParseExpression(bool ValueRequired);

private:
    bool AtEnd() const { return Pos >= Text.size(); }
    char Current() const { return Pos < Text.size() ? Text[Pos] : '\0'; }
    bool AtTerminator() const { return AtEnd() || Text[Pos] == ')' || Text[Pos] == ';'; }
    void SkipBlanks()
    {
        while (Pos < Text.size() && IsExpressionBlank(Text[Pos]))
            ++Pos;
    }
    void Require(char Character)
    {
        if (AtEnd() || Text[Pos] != Character)
            Fail(FormatCharacterMessage(ExpressionMessages::Expected, Character), Pos);
        ++Pos;
    }
    long double Combine(char Operator, long double A, long double B) const
    {
        if (Recorder)
            Recorder->Combine(Operator, Pos);
        const long double Result = ApplyOperator(Operator, A, B);
        if (std::isnan(A) || std::isnan(B) || std::isnan(Result))
            Fail(ProgramMessage(ExpressionMessages::InvalidOperation), Pos);
        return Result;
    }

    long double ReadOperand(bool ValueRequired, bool& HasValue);
    long double ReadNumber();
    long double ReadHexNumber();
    long double ReadNameReference();
    void ReadDefinition();
    std::string_view ReadName();

    std::string_view Text;
    std::size_t Pos = 0;
    TSymbolTable& Table;
    TExpressionRecorder* Recorder;  // null unless this scan is being recorded
};

// expression = { ":" definition } [ "+" | "-" ] item { operator item } [ ")" | ";" ]
// item       = { ":" definition } operand { ":" definition }
// Each pending entry (operator, value) stands for "value below <operator> value". An
// entry is pushed only after every entry of equal or higher precedence was combined, so
// precedences rise strictly from the base entry up: at most one entry per level.
TParser::TResult TParser::ParseExpression(bool ValueRequired)
{
    const TDepthGuard Nesting(Pos);
    if (Recorder)
        Recorder->BeginLevel(State.Depth);
    struct TPending {
        char Operator;
        long double Value;
    };
    TPending Stack[8];
    int Top = 0;
    Stack[0] = {'\0', 0.0L};

    SkipBlanks();
    while (Current() == ':' && !AtEnd()) {
        ReadDefinition();
        SkipBlanks();
    }
    char Pending = '+';
    bool SignGiven = false;
    if (!AtEnd() && (Text[Pos] == '+' || Text[Pos] == '-')) {
        Pending = Text[Pos++];
        SignGiven = true;
    } else if (AtTerminator()) {
        // Nothing but definitions, or an empty pair of parentheses.
        if (ValueRequired)
            Fail(ProgramMessage(ExpressionMessages::ValueExpected), Pos);
        if (!AtEnd())
            ++Pos;
        return {std::numeric_limits<long double>::quiet_NaN(), false};
    }

    for (;;) {
        SkipBlanks();
        while (Current() == ':' && !AtEnd()) {
            ReadDefinition();
            SkipBlanks();
        }
        bool HasValue = true;
        const long double Value = ReadOperand(ValueRequired, HasValue);
        if (!HasValue) {
            SkipBlanks();
            if (Top == 0 && !SignGiven && AtTerminator()) {
                if (!AtEnd())
                    ++Pos;
                return {Value, false};
            }
            Fail(ProgramMessage(ExpressionMessages::ValueExpected), Pos);
        }
        const std::uint8_t PendingLevel = Precedence[static_cast<unsigned char>(Pending)];
        if (Recorder)
            Recorder->HoldOperand(true);
        while (Top > 0 && Precedence[static_cast<unsigned char>(Stack[Top].Operator)] >= PendingLevel) {
            Stack[Top - 1].Value = Combine(Stack[Top].Operator, Stack[Top - 1].Value, Stack[Top].Value);
            --Top;
        }
        if (Recorder)
            Recorder->HoldOperand(false);
        Stack[++Top] = {Pending, Value};
        SkipBlanks();

        for (;;) {
            if (AtTerminator()) {
                while (Top > 0) {
                    Stack[Top - 1].Value = Combine(Stack[Top].Operator, Stack[Top - 1].Value, Stack[Top].Value);
                    --Top;
                }
                if (!AtEnd())
                    ++Pos;
                return {Stack[0].Value, true};
            }
            const char Next = Text[Pos];
            if (Precedence[static_cast<unsigned char>(Next)]) {
                Pending = Next;
                ++Pos;
                break;
            }
            if (Next != ':')
                Fail(ProgramMessage(ExpressionMessages::OperatorExpected), Pos);
            ReadDefinition();
            SkipBlanks();
        }
    }
}

// operand = number | "$" hexdigits | "(" expression | name-reference
long double TParser::ReadOperand(bool ValueRequired, bool& HasValue)
{
    if (--State.StepsLeft < 0)
        throw EExpressionTooComplex(PositionAt(Pos));
    if (AtEnd())
        Fail(ProgramMessage(ExpressionMessages::ValueExpected), Pos);
    const char C = Text[Pos];
    if ((C >= '0' && C <= '9') || C == '.' || C == ',' || C == '-' || C == '$') {
        const long double Value = C == '$' ? ReadHexNumber() : ReadNumber();
        if (Recorder)
            Recorder->Number(Value);
        return Value;
    }
    if (C == '(') {
        ++Pos;
        const TResult Inner = ParseExpression(ValueRequired);
        HasValue = Inner.HasValue;
        return Inner.Value;
    }
    if (IsNameStart(C))
        return ReadNameReference();
    Fail(ProgramMessage(ExpressionMessages::UnexpectedCharacter, {CharacterName(Text, Pos)}), Pos);
}

// number = ( digit | "." | "," | "-" ) { digit | "." | "," | "E" | "e" | sign after E }
long double TParser::ReadNumber()
{
    const std::size_t Start = Pos++;
    while (Pos < Text.size()) {
        const char C = Text[Pos];
        if ((C >= '0' && C <= '9') || C == '.' || C == ',' || C == 'E' || C == 'e')
            ++Pos;
        else if ((C == '+' || C == '-') && (Text[Pos - 1] == 'E' || Text[Pos - 1] == 'e'))
            ++Pos;
        else
            break;
    }
    long double Value;
    if (!ParseDecimalLiteral(Text.substr(Start, Pos - Start), Value))
        Fail(ProgramMessage(ExpressionMessages::InvalidNumber), Pos);
    return Value;
}

// hex-number = "$" hexdigit { hexdigit }, at most 8 digits, read as a 32-bit
// two's-complement integer.
long double TParser::ReadHexNumber()
{
    const std::size_t Start = ++Pos;
    std::uint32_t Value = 0;
    while (Pos < Text.size()) {
        const char C = Text[Pos];
        const char Lower = char(C | 0x20);
        if (C >= '0' && C <= '9')
            Value = Value * 16 + std::uint32_t(C - '0');
        else if (Lower >= 'a' && Lower <= 'f')
            Value = Value * 16 + std::uint32_t(Lower - 'a' + 10);
        else
            break;
        ++Pos;
    }
    if (Pos == Start || Pos - Start > 8)
        Fail(ProgramMessage(ExpressionMessages::InvalidNumber), Pos);
    return static_cast<std::int32_t>(Value);
}

// name = ( letter | "_" ) { letter | digit | "_" | "." }
std::string_view TParser::ReadName()
{
    const std::size_t Start = Pos;
    while (Pos < Text.size() && IsNameChar(Text[Pos]))
        ++Pos;
    return Text.substr(Start, Pos - Start);
}

// name-reference = value-name | expression-name | function-name "(" expression
//                | symbolic-name "(" arguments ")"
// No blank may stand between a function name and its "(".
long double TParser::ReadNameReference()
{
    const std::string_view Name = ReadName();
    const TSymbolPtr* Entry = Table.FindEntry(Name);
    if (Recorder)
        Recorder->Reference(Name, Entry);
    if (!Entry) {
        if (Table.RaiseOnUndefined)
            Fail(ProgramMessage(ExpressionMessages::UndefinedSymbol, {std::string(Name)}), Pos);
        return 0;
    }
    switch ((*Entry)->Kind) {
    case skValue:
        return static_cast<const TSymbolValue&>(**Entry).Value;
    case skExpression: {
        const TSymbolPtr Running = *Entry;
        // A stored expression is defined as "name()" and may be called so: "g()".
        if (Current() == '(' && !AtEnd()) {
            ++Pos;
            SkipBlanks();
            Require(')');
        }
        return static_cast<TSymbolExpression&>(*Running).Evaluate(Table);
    }
    case skFunction: {
        const TSymbolPtr Running = *Entry;
        Require('(');
        // Failures point one character before the scan position: for an error in the
        // argument the last character read, after the call the argument's closing ")".
        // Expression errors of a user function's body keep their body positions.
        long double Argument;
        try {
            Argument = ParseExpression(true).Value;
        } catch (const EExpressionTooComplex&) {
            throw;
        } catch (const std::exception& Error) {
            throw EExpressionError(Error.what(), PositionAt(Pos - 1));
        }
        if (Recorder)
            Recorder->EndCall(Pos);
        try {
            return static_cast<TSymbolFunction&>(*Running).Evaluate(Table, Argument);
        } catch (const EExpressionError&) {
            throw;
        } catch (const std::exception& Error) {
            throw EExpressionError(Error.what(), PositionAt(Pos - 1));
        }
    }
    case skSymbolicFunction: {
        const TSymbolPtr Running = *Entry;
        Require('(');
        SkipBlanks();
        long double Value;
        try {
            Value = static_cast<TSymbolicFunction&>(*Running).Evaluate(Text, Pos, Table);
        } catch (const EExpressionError&) {
            throw;
        } catch (const std::exception& Error) {
            throw EExpressionError(Error.what(), PositionAt(Pos - 1));
        }
        SkipBlanks();
        Require(')');
        return Value;
    }
    }
    return 0;
}

// definition = ":" name "=" expression                 (value, evaluated at once)
//            | ":" name "(" ")" "=" body [ ";" ]        (stored expression)
//            | ":" name "(" name ")" "=" body [ ";" ]   (function of one parameter)
// A body runs to the next ";" or the end of the text.
void TParser::ReadDefinition()
{
    if (Recorder)
        Recorder->Unusable();
    ++Pos;
    SkipBlanks();
    if (AtEnd() || !IsNameStart(Text[Pos]))
        Fail(ProgramMessage(ExpressionMessages::NameExpected), Pos);
    const std::string Name(ReadName());
    SkipBlanks();
    if (Current() == '=' && !AtEnd()) {
        ++Pos;
        const long double Value = ParseExpression(true).Value;
        Table.Define(Name, std::make_shared<TSymbolValue>(Value));
        return;
    }
    if (AtEnd() || Text[Pos] != '(')
        Fail(ProgramMessage(ExpressionMessages::EqualOrParenthesis), Pos);
    ++Pos;
    SkipBlanks();
    std::string Parameter;
    if (Current() != ')' || AtEnd()) {
        if (AtEnd() || !IsNameStart(Text[Pos]))
            Fail(ProgramMessage(ExpressionMessages::NameExpected), Pos);
        Parameter = ReadName();
        SkipBlanks();
    }
    Require(')');
    SkipBlanks();
    Require('=');

    const std::size_t BodyStart = Pos;
    const std::size_t Semicolon = Text.find(';', Pos);
    Pos = Semicolon == std::string_view::npos ? Text.size() : Semicolon + 1;
    std::size_t First = BodyStart;
    std::size_t Last = Pos;
    while (First < Last && IsExpressionBlank(Text[First]))
        ++First;
    while (Last > First && IsExpressionBlank(Text[Last - 1]))
        --Last;
    if (First == Last)
        Fail(ProgramMessage(ExpressionMessages::Empty), BodyStart);
    std::string Body(Text.substr(First, Last - First));
    if (Body.back() == ';')
        Body.pop_back();
    for (char& C : Body)
        if (IsExpressionBlank(C))
            C = ' ';
    if (Parameter.empty())
        Table.Define(Name, std::make_shared<TSymbolExpression>(std::move(Body), PositionAt(First)));
    else
        Table.Define(Name, std::make_shared<TExpressionFunction>(std::move(Body), std::move(Parameter), PositionAt(First)));
}

// The scan of a text not replayed, recorded when its form is wanted. Apart from the
// replay, so that a replay does not set up the recorder's storage.
[[gnu::noinline]] long double ScanExpression(std::string_view Text, TSymbolTable& Symbols, bool ValueRequired)
{
    std::optional<TExpressionRecorder> Recorder;
    if (Symbols.KeepParsedForms && Symbols.ParsedForms().WantsRecording(Text))
        Recorder.emplace(Symbols, State.Depth);
    TParser Parser(Text, Symbols, Recorder ? &*Recorder : nullptr);
    const auto Result = Parser.ParseExpression(ValueRequired);
    if (Recorder && Result.HasValue)
        if (std::optional<TExpressionProgram> Form = Recorder->Finish())
            Symbols.ParsedForms().Keep(Text, std::move(*Form));
    return Result.HasValue ? Result.Value : std::numeric_limits<long double>::quiet_NaN();
}


}  // namespace

long double ApplyExpressionOperator(char Operator, long double A, long double B) { return ApplyOperator(Operator, A, B); }

long double ApplyWholePower(long double A, long long Exponent) { return Exponent > 0 && A == 0 ? 0 : IntegerPower(A, Exponent); }

EExpressionTooComplex::EExpressionTooComplex(int ErrorPosition)
    : EExpressionError(ProgramMessage(ExpressionMessages::TooComplex), ErrorPosition)
{
}

std::string FormatCharacterMessage(const char* Format, char Character)
{
    return ProgramMessage(Format, {std::string(1, Character)});
}

void ChargeExpressionWork(long long Steps, int Position)
{
    State.StepsLeft -= Steps;
    if (State.StepsLeft < 0)
        throw EExpressionTooComplex(Position);
}

TEvaluationScope::TEvaluationScope(TBudgetSharing Sharing)
    : SavedDepth(State.Depth), SavedSteps(State.StepsLeft), SavedShared(State.SharedBudget)
{
    State.Depth = 0;
    State.StepsLeft = MaxExpressionSteps;
    State.SharedBudget = Sharing == bsShared;
}

TEvaluationScope::~TEvaluationScope()
{
    State.Depth = SavedDepth;
    State.StepsLeft = SavedSteps;
    State.SharedBudget = SavedShared;
}

long double EvaluateExpression(std::string_view Text, TSymbolTable* Table, bool ValueRequired)
{
    if (Text.empty())
        throw EExpressionError(ProgramMessage(ExpressionMessages::Empty), 0);
    TSymbolTable& Symbols = Table ? *Table : GlobalSymbolTable();
    std::optional<TFloatingPointGuard> FloatingPoint;
    if (State.Depth == 0) {
        FloatingPoint.emplace();
        if (!State.SharedBudget)
            State.StepsLeft = MaxExpressionSteps;
    }
    ChargeExpressionWork(1 + (long long)(Text.size() / 16), 1);
    if (Symbols.KeepParsedForms)
        if (const TExpressionProgram* Form = Symbols.ParsedForms().Find(Text, Symbols))
            if (Form->FitsLimits(State.Depth, State.StepsLeft))
                return Form->Run(State.StepsLeft);
    return ScanExpression(Text, Symbols, ValueRequired);
}

}  // namespace tavrolin
