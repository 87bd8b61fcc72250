#include "expr/ExpressionCache.h"

#include "expr/ExpressionEval.h"
#include "platform/TextTable.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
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
    Resolve();
    Generation = Table.Generation();
    return true;
}

void TExpressionProgram::Resolve()
{
    for (std::size_t I = 0; I < ValueUses.size(); ++I)
        ValueSources[I] = &static_cast<const TSymbolValue*>(Uses[ValueUses[I]].Symbol)->Value;
    for (TExpressionOperation& Operation : Operations)
        if (Operation.Dispatch / 3 == TExpressionOperation::ocCall)
            Operation.Routine = static_cast<const TStandardFunction*>(Uses[Operation.Use].Symbol)->Routine;
}

bool TExpressionProgram::FitsLimits(int Depth, long long StepsLeft) const
{
    return Depth + Levels <= MaxExpressionDepth && StepsLeft >= Operands;
}

namespace {

// A register while the form is compiled: numbers, values and results are numbered
// apart and placed one after the other at the end.
struct TOperand {
    enum TBank : std::uint8_t { obConstant, obValue, obResult };
    TBank Bank;
    std::uint32_t Index;
};

// Whole exponents that the language's power raises by multiplication.
bool IsWholeExponent(long double B) { return B != 0 && std::fabs(B) <= 2147483647.0L && B == std::trunc(B); }

}  // namespace

bool TExpressionProgram::Compile()
{
    std::vector<TOperand> Stack;
    std::uint32_t Results = 0;
    std::vector<std::uint32_t> ValueOfUse(Uses.size(), UINT32_MAX);
    const auto Constant = [&](long double Value) {
        Constants.push_back(Value);
        return TOperand{TOperand::obConstant, std::uint32_t(Constants.size() - 1)};
    };
    std::vector<std::pair<TOperand, TOperand>> Sources;  // A and B of each operation
    std::vector<TExpressionOperation::TCode> Codes;
    const auto Emit = [&](TExpressionOperation::TCode Code, TExpressionOperation Operation, TOperand A, TOperand B) {
        Operations.push_back(Operation);
        Codes.push_back(Code);
        Sources.emplace_back(A, B);
        return TOperand{TOperand::obResult, Results++};
    };
    // 0 Operator A, or A Operator B, done now when both are numbers and the result is
    // not the error that running it would raise.
    const auto Start = [&](char Operator, TOperand A, std::uint32_t Step) {
        if (A.Bank == TOperand::obConstant) {
            const long double Value = ApplyExpressionOperator(Operator, 0, Constants[A.Index]);
            if (!std::isnan(Value))
                return Constant(Value);
        }
        TExpressionOperation Operation;
        Operation.Step = Step;
        return Emit(Operator == '-' ? TExpressionOperation::ocMinus : TExpressionOperation::ocPlus, Operation, A, A);
    };
    const auto Combine = [&](char Operator, TOperand A, TOperand B, std::uint32_t Step) {
        if (A.Bank == TOperand::obConstant && B.Bank == TOperand::obConstant) {
            const long double Left = Constants[A.Index], Right = Constants[B.Index];
            const long double Value = ApplyExpressionOperator(Operator, Left, Right);
            if (!std::isnan(Left) && !std::isnan(Right) && !std::isnan(Value))
                return Constant(Value);
        }
        TExpressionOperation Operation;
        Operation.Operator = Operator;
        Operation.Step = Step;
        switch (Operator) {
        case '+': return Emit(TExpressionOperation::ocAdd, Operation, A, B);
        case '-': return Emit(TExpressionOperation::ocSubtract, Operation, A, B);
        case '*': return Emit(TExpressionOperation::ocMultiply, Operation, A, B);
        case '/': return Emit(TExpressionOperation::ocDivide, Operation, A, B);
        case '^':
            if (B.Bank == TOperand::obConstant && IsWholeExponent(Constants[B.Index])) {
                // Its one operand is A.
                Operation.Exponent = (long long)Constants[B.Index];
                return Emit(Operation.Exponent == 2 ? TExpressionOperation::ocSquare : TExpressionOperation::ocWholePower,
                            Operation, A, A);
            }
            break;
        }
        return Emit(TExpressionOperation::ocOperator, Operation, A, B);
    };

    for (std::uint32_t I = 0; I < Steps.size(); ++I) {
        const TExpressionStep& Step = Steps[I];
        switch (Step.Kind) {
        case TExpressionStep::esConstant:
            Stack.push_back(Constant(Step.Constant));
            break;
        case TExpressionStep::esValue: {
            std::uint32_t& Value = ValueOfUse[Step.Use];
            if (Value == UINT32_MAX) {
                Value = std::uint32_t(ValueUses.size());
                ValueUses.push_back(Step.Use);
            }
            const TOperand Read{TOperand::obValue, Value};
            Stack.push_back(Step.Operator ? Start(Step.Operator, Read, I) : Read);
            break;
        }
        case TExpressionStep::esStart: {
            if (Stack.size() < (Step.Under ? 2u : 1u))
                return false;
            TOperand& Target = Stack[Stack.size() - (Step.Under ? 2 : 1)];
            Target = Start(Step.Operator, Target, I);
            break;
        }
        case TExpressionStep::esCall: {
            if (Stack.empty())
                return false;
            TExpressionOperation Operation;
            Operation.Step = I;
            Operation.Use = Step.Use;
            TOperand Argument = Stack.back();
            // The argument's level started on a value just before: the call does both.
            if (Argument.Bank == TOperand::obResult && Argument.Index + 1 == Results &&
                (Codes.back() == TExpressionOperation::ocPlus || Codes.back() == TExpressionOperation::ocMinus)) {
                Operation.ArgumentStart = Codes.back() == TExpressionOperation::ocMinus ? '-' : '+';
                Operation.StartStep = Operations.back().Step;
                Argument = Sources.back().first;
                Operations.pop_back();
                Sources.pop_back();
                Codes.pop_back();
                --Results;
            }
            Stack.back() = Emit(TExpressionOperation::ocCall, Operation, Argument, Argument);
            break;
        }
        case TExpressionStep::esCombine:
        case TExpressionStep::esCombineUnder: {
            const bool Under = Step.Kind == TExpressionStep::esCombineUnder;
            if (Stack.size() < (Under ? 3u : 2u))
                return false;
            const TOperand Held = Stack.back();
            if (Under)
                Stack.pop_back();
            const TOperand B = Stack.back();
            Stack.pop_back();
            Stack.back() = Combine(Step.Operator, Stack.back(), B, I);
            if (Under)
                Stack.push_back(Held);
            break;
        }
        }
    }
    if (Stack.size() != 1)
        return false;

    const auto Register = [&](TOperand Operand) {
        switch (Operand.Bank) {
        case TOperand::obConstant: return Operand.Index;
        case TOperand::obValue: return std::uint32_t(Constants.size()) + Operand.Index;
        case TOperand::obResult: break;
        }
        return std::uint32_t(Constants.size() + ValueUses.size()) + Operand.Index;
    };
    const auto IsResultOf = [](TOperand Operand, std::size_t Operation) {
        return Operand.Bank == TOperand::obResult && Operand.Index == Operation;
    };
    for (std::size_t I = 0; I < Operations.size(); ++I) {
        TExpressionOperation& Operation = Operations[I];
        Operation.A = Register(Sources[I].first);
        Operation.B = Register(Sources[I].second);
        Operation.Out = Register({TOperand::obResult, std::uint32_t(I)});
        const bool AIsLast = I > 0 && IsResultOf(Sources[I].first, I - 1);
        const bool BIsLast = I > 0 && IsResultOf(Sources[I].second, I - 1);
        Operation.Dispatch = TExpressionOperation::Case(Codes[I], AIsLast   ? TExpressionOperation::omLastA
                                                                  : BIsLast ? TExpressionOperation::omLastB
                                                                            : TExpressionOperation::omRegisters);
        // Stored when read later than by the next operation.
        if (I + 1 < Operations.size())
            Operation.Stored = !IsResultOf(Sources[I + 1].first, I) && !IsResultOf(Sources[I + 1].second, I);
        else
            Operation.Stored = !IsResultOf(Stack.back(), I);
    }
    Result = Register(Stack.back());
    ResultIsLast = !Operations.empty() && IsResultOf(Stack.back(), Operations.size() - 1);
    ValueSources.resize(ValueUses.size());
    Resolve();
    return true;
}

void TExpressionProgram::Fail(std::uint32_t StepIndex, long long& StepsLeft) const
{
    const TExpressionStep& Step = Steps[StepIndex];
    StepsLeft += Operands - Step.Charged;
    throw EExpressionError(ProgramMessage(ExpressionMessages::InvalidOperation),
                           PositionAt(Step.InArgument ? Step.Position - 1 : Step.Position));
}

void TExpressionProgram::FailCall(const TExpressionOperation& Operation, long long& StepsLeft) const
{
    const TExpressionStep& Step = Steps[Operation.Step];
    StepsLeft += Operands - Step.Charged;
    RaiseCallError(Step);
}

long double TExpressionProgram::RunOperator(const TExpressionOperation& Operation, const long double* Registers,
                                            long double Last, long long& StepsLeft) const
{
    const long double A = Operation.Dispatch % 3 == TExpressionOperation::omLastA ? Last : Registers[Operation.A];
    const long double B = Operation.Dispatch % 3 == TExpressionOperation::omLastB ? Last : Registers[Operation.B];
    const long double Value = ApplyExpressionOperator(Operation.Operator, A, B);
    if (std::isnan(A) || std::isnan(B) || std::isnan(Value))
        Fail(Operation.Step, StepsLeft);
    return Value;
}

long double TExpressionProgram::Run(long long& StepsLeft) const
{
    constexpr std::size_t FixedRegisters = 128;
    long double Fixed[FixedRegisters];
    std::vector<long double> Large;
    long double* Registers = Fixed;
    const std::size_t Count = Constants.size() + ValueSources.size() + Operations.size();
    if (Count > FixedRegisters) {
        Large.resize(Count);
        Registers = Large.data();
    }
    // Copied as bytes: moving 80-bit values through the floating-point unit is slow.
    if (!Constants.empty())
        std::memcpy(Registers, Constants.data(), Constants.size() * sizeof(long double));
    long double* Values = Registers + Constants.size();
    for (std::size_t I = 0; I < ValueSources.size(); ++I)
        std::memcpy(Values + I, ValueSources[I], sizeof(long double));
    StepsLeft -= Operands;

    using O = TExpressionOperation;
    long double Last = 0;
    for (const TExpressionOperation& Operation : Operations) {
        long double Value;
        // Each operation with its operands in registers loads A as the last result and
        // goes on as the form that takes A from there. As the evaluator checks a
        // combination, but where a NaN operand always gives a NaN result the result tells.
        switch (Operation.Dispatch) {
        case O::Case(O::ocAdd, O::omRegisters): Last = Registers[Operation.A]; [[fallthrough]];
        case O::Case(O::ocAdd, O::omLastA): Value = Last + Registers[Operation.B]; break;
        case O::Case(O::ocAdd, O::omLastB): Value = Registers[Operation.A] + Last; break;
        case O::Case(O::ocSubtract, O::omRegisters): Last = Registers[Operation.A]; [[fallthrough]];
        case O::Case(O::ocSubtract, O::omLastA): Value = Last - Registers[Operation.B]; break;
        case O::Case(O::ocSubtract, O::omLastB): Value = Registers[Operation.A] - Last; break;
        case O::Case(O::ocMultiply, O::omRegisters): Last = Registers[Operation.A]; [[fallthrough]];
        case O::Case(O::ocMultiply, O::omLastA): Value = Last * Registers[Operation.B]; break;
        case O::Case(O::ocMultiply, O::omLastB): Value = Registers[Operation.A] * Last; break;
        case O::Case(O::ocDivide, O::omRegisters): Last = Registers[Operation.A]; [[fallthrough]];
        case O::Case(O::ocDivide, O::omLastA): Value = Last / Registers[Operation.B]; break;
        case O::Case(O::ocDivide, O::omLastB): Value = Registers[Operation.A] / Last; break;
        case O::Case(O::ocSquare, O::omRegisters): Last = Registers[Operation.A]; [[fallthrough]];
        case O::Case(O::ocSquare, O::omLastA): Value = Last * Last; break;
        case O::Case(O::ocWholePower, O::omRegisters): Last = Registers[Operation.A]; [[fallthrough]];
        case O::Case(O::ocWholePower, O::omLastA): Value = ApplyWholePower(Last, Operation.Exponent); break;
        case O::Case(O::ocPlus, O::omRegisters): Last = Registers[Operation.A]; [[fallthrough]];
        case O::Case(O::ocPlus, O::omLastA): Value = 0 + Last; break;
        case O::Case(O::ocMinus, O::omRegisters): Last = Registers[Operation.A]; [[fallthrough]];
        case O::Case(O::ocMinus, O::omLastA): Value = 0 - Last; break;
        case O::Case(O::ocCall, O::omRegisters): Last = Registers[Operation.A]; [[fallthrough]];
        case O::Case(O::ocCall, O::omLastA):
            if (Operation.ArgumentStart) {
                Last = Operation.ArgumentStart == '-' ? 0 - Last : 0 + Last;
                if (std::isnan(Last))
                    Fail(Operation.StartStep, StepsLeft);
            }
            try {
                Last = Operation.Routine(Last);
            } catch (...) {
                FailCall(Operation, StepsLeft);
            }
            if (Operation.Stored)
                Registers[Operation.Out] = Last;
            continue;
        default: Value = RunOperator(Operation, Registers, Last, StepsLeft); break;
        }
        if (std::isnan(Value))
            Fail(Operation.Step, StepsLeft);
        if (Operation.Stored)
            Registers[Operation.Out] = Value;
        Last = Value;
    }
    return ResultIsLast ? Last : Registers[Result];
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
    if (!Program.Compile())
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
