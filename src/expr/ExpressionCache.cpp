#include "expr/ExpressionCache.h"

#include "expr/ExpressionEval.h"
#include "platform/TextTable.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <typeinfo>

namespace tavrolin {

namespace {

int PositionAt(std::size_t Index) { return Index >= std::size_t(INT_MAX) ? INT_MAX : int(Index + 1); }

// Only these functions are replayed: they never touch the table.
bool IsBuiltInFunction(const TSymbol& Symbol) { return typeid(Symbol) == typeid(TStandardFunction); }

// The evaluator's handling of an error raised by a function call's body at scan index
// Position: an expression error passes unless the call sits in another call's argument,
// which puts any error but a spent budget one character before the scan position;
// other errors become expression errors there.
[[noreturn]] void RaiseCallError(const TExpressionStep& Step)
{
    try {
        throw;
    } catch (const EExpressionTooComplex&) {
        throw;
    } catch (const EExpressionError& Error) {
        if (!Step.InArgument)
            throw;
        throw EExpressionError(Error.what(), PositionAt(Step.Position - 1));
    } catch (const std::exception& Error) {
        throw EExpressionError(Error.what(), PositionAt(Step.Position - 1));
    }
}

}  // namespace

bool TExpressionProgram::FitsTable(const TSymbolTable& Table)
{
    if (Table.RaiseOnUndefined != RaiseOnUndefined)
        return false;
    if (Table.Generation() == Generation)
        return true;
    for (TSymbolUse& Use : Uses) {
        const TSymbolPtr* Entry = Table.FindEntry(Use.Name);
        if (bool(Entry) != Use.Present)
            return false;
        if (!Entry)
            continue;
        if ((*Entry)->Kind != Use.Kind || (Use.Kind == skFunction && !IsBuiltInFunction(**Entry)))
            return false;
        Use.Symbol = Entry->get();
    }
    Generation = Table.Generation();
    return true;
}

bool TExpressionProgram::FitsLimits(int Depth, long long StepsLeft) const
{
    return Depth + Levels <= MaxExpressionDepth && StepsLeft >= Operands;
}

long double TExpressionProgram::Start(const TExpressionStep& Step, long double Value, long long& StepsLeft) const
{
    const long double Result = Step.Operator == '-' ? 0 - Value : 0 + Value;
    if (std::isnan(Value) || std::isnan(Result))
        Fail(Step, StepsLeft);
    return Result;
}

void TExpressionProgram::Fail(const TExpressionStep& Step, long long& StepsLeft) const
{
    StepsLeft += Operands - Step.Charged;
    throw EExpressionError(ProgramMessage(ExpressionMessages::InvalidOperation),
                           PositionAt(Step.InArgument ? Step.Position - 1 : Step.Position));
}

long double TExpressionProgram::Run(long long& StepsLeft) const
{
    constexpr int FixedStack = 32;
    long double Fixed[FixedStack];
    Fixed[0] = 0;  // every form pushes first; this only quiets the compiler
    std::vector<long double> Large;
    long double* Stack = Fixed;
    if (StackSize > FixedStack) {
        Large.resize(static_cast<std::size_t>(StackSize));
        Stack = Large.data();
    }
    StepsLeft -= Operands;
    long double* Top = Stack - 1;
    for (const TExpressionStep& Step : Steps) {
        switch (Step.Kind) {
        case TExpressionStep::esConstant:
            *++Top = Step.Constant;
            break;
        case TExpressionStep::esValue:
            *++Top = static_cast<const TSymbolValue*>(Uses[Step.Use].Symbol)->Value;
            if (Step.Operator)
                *Top = Start(Step, *Top, StepsLeft);
            break;
        case TExpressionStep::esStart: {
            long double& Value = Step.Under ? Top[-1] : *Top;
            Value = Start(Step, Value, StepsLeft);
            break;
        }
        case TExpressionStep::esCall:
            try {
                *Top = static_cast<const TStandardFunction*>(Uses[Step.Use].Symbol)->Routine(*Top);
            } catch (...) {
                StepsLeft += Operands - Step.Charged;
                RaiseCallError(Step);
            }
            break;
        case TExpressionStep::esCombine:
        case TExpressionStep::esCombineUnder: {
            const bool Under = Step.Kind == TExpressionStep::esCombineUnder;
            long double* Right = Under ? Top - 1 : Top;
            const long double A = Right[-1], B = Right[0];
            long double Result;
            switch (Step.Operator) {  // the usual ones without a call, as the evaluator does them
            case '+': Result = A + B; break;
            case '-': Result = A - B; break;
            case '*': Result = A * B; break;
            case '/': Result = A / B; break;
            default: Result = ApplyExpressionOperator(Step.Operator, A, B); break;
            }
            if (std::isnan(A) || std::isnan(B) || std::isnan(Result))
                Fail(Step, StepsLeft);
            Right[-1] = Result;
            if (Under)
                Right[0] = *Top;
            --Top;
            break;
        }
        }
    }
    return Stack[0];
}

TExpressionRecorder::TExpressionRecorder(const TSymbolTable& Table, int Depth) : BaseDepth(Depth)
{
    Program.RaiseOnUndefined = Table.RaiseOnUndefined;
    Program.Generation = Table.Generation();
}

void TExpressionRecorder::Push(TExpressionStep Step, int StackChange)
{
    Step.Charged = Program.Operands;
    Step.InArgument = !OpenCalls.empty();
    Program.Steps.push_back(Step);
    StackDepth += StackChange;
    Program.StackSize = std::max(Program.StackSize, StackDepth);
    LastPushedTop = Step.Kind == TExpressionStep::esConstant || Step.Kind == TExpressionStep::esValue;
    if (StackChange > 0)
        Bases.push_back(false);
}

void TExpressionRecorder::BeginLevel(int Depth)
{
    // A level in parentheses is an operand; the text's own level and a call's argument
    // are not (the call's name was).
    if (Program.Levels > 0 && !ArgumentNext)
        ++Program.Operands;
    ArgumentNext = false;
    Program.Levels = std::max(Program.Levels, Depth - BaseDepth);
    Bases.push_back(true);
    LastPushedTop = false;
}

void TExpressionRecorder::Number(long double Value)
{
    ++Program.Operands;
    TExpressionStep Step;
    Step.Constant = Value;
    Push(Step, 1);
}

std::uint32_t TExpressionRecorder::UseOf(std::string_view Name, const TSymbolPtr* Entry)
{
    for (std::size_t I = 0; I < Program.Uses.size(); ++I)
        if (Program.Uses[I].Name == Name)
            return static_cast<std::uint32_t>(I);
    TSymbolUse Use;
    Use.Name = std::string(Name);
    Use.Present = Entry != nullptr;
    if (Entry) {
        Use.Kind = (*Entry)->Kind;
        Use.Symbol = Entry->get();
    }
    Program.Uses.push_back(std::move(Use));
    return static_cast<std::uint32_t>(Program.Uses.size() - 1);
}

void TExpressionRecorder::Reference(std::string_view Name, const TSymbolPtr* Entry)
{
    ++Program.Operands;
    const std::uint32_t Use = UseOf(Name, Entry);
    TExpressionStep Step;
    Step.Use = Use;
    if (!Entry) {
        Push(Step, 1);  // reads as 0 when unknown names do not raise
        return;
    }
    switch ((*Entry)->Kind) {
    case skValue:
        Step.Kind = TExpressionStep::esValue;
        Push(Step, 1);
        return;
    case skFunction:
        if (!IsBuiltInFunction(**Entry))
            Usable = false;
        OpenCalls.push_back(Use);
        ArgumentNext = true;
        return;
    case skExpression:
    case skSymbolicFunction:
        Usable = false;
        return;
    }
}

void TExpressionRecorder::EndCall(std::size_t Position)
{
    if (OpenCalls.empty()) {
        Usable = false;
        return;
    }
    TExpressionStep Step;
    Step.Kind = TExpressionStep::esCall;
    Step.Use = OpenCalls.back();
    Step.Position = Position;
    OpenCalls.pop_back();
    Push(Step, 0);
}

void TExpressionRecorder::Combine(char Operator, std::size_t Position)
{
    const std::size_t Right = Bases.size() - (OperandHeld ? 2 : 1);
    if (Bases.size() < 2 || Right < 1 || Bases[Right]) {
        Usable = false;
        return;
    }
    TExpressionStep Step;
    Step.Operator = Operator;
    Step.Position = Position;
    if (Bases[Right - 1]) {
        // The base 0 of a level and its first operand.
        Bases.erase(Bases.begin() + static_cast<std::ptrdiff_t>(Right - 1));
        TExpressionStep& Last = Program.Steps.back();
        if (!OperandHeld && LastPushedTop && Last.Kind == TExpressionStep::esConstant &&
            !std::isnan(ApplyExpressionOperator(Operator, 0, Last.Constant))) {
            Last.Constant = ApplyExpressionOperator(Operator, 0, Last.Constant);
        } else if (!OperandHeld && LastPushedTop && Last.Kind == TExpressionStep::esValue && !Last.Operator &&
                   (Operator == '+' || Operator == '-')) {
            Last.Operator = Operator;
            Last.Position = Position;
            Last.Charged = Program.Operands;
        } else if (Operator == '+' || Operator == '-') {
            Step.Kind = TExpressionStep::esStart;
            Step.Under = OperandHeld;
            Push(Step, 0);
        } else {
            Usable = false;  // a base is only ever added to or subtracted from
        }
        LastPushedTop = false;
        return;
    }
    Step.Kind = OperandHeld ? TExpressionStep::esCombineUnder : TExpressionStep::esCombine;
    Push(Step, -1);
    Bases.erase(Bases.begin() + static_cast<std::ptrdiff_t>(Right));
    LastPushedTop = false;
}

std::optional<TExpressionProgram> TExpressionRecorder::Finish()
{
    if (!Usable || StackDepth != 1 || !OpenCalls.empty() || Bases.size() != 1 || Bases[0])
        return std::nullopt;
    return std::move(Program);
}

TExpressionProgram* TExpressionCache::Find(std::string_view Text, const TSymbolTable& Table)
{
    TExpressionProgram* Form = nullptr;
    if (LastText && *LastText == Text) {
        Form = LastForm;
    } else {
        const auto Found = Forms.find(Text);
        if (Found == Forms.end())
            return nullptr;
        LastText = &Found->first;
        LastForm = Form = &Found->second;
    }
    if (Form->FitsTable(Table))
        return Form;
    if (LastForm == Form)
        LastText = nullptr, LastForm = nullptr;
    Forms.erase(Forms.find(Text));
    return nullptr;
}

bool TExpressionCache::WantsRecording(std::string_view Text)
{
    if (Seen.size() >= MaxSeen)
        Seen.clear();
    return !Seen.insert(THash()(Text)).second;
}

void TExpressionCache::Keep(std::string_view Text, TExpressionProgram Program)
{
    if (Forms.size() >= MaxForms) {
        Forms.clear();
        LastText = nullptr;
        LastForm = nullptr;
    }
    Forms.insert_or_assign(std::string(Text), std::move(Program));
}

}  // namespace tavrolin
