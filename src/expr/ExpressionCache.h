#pragma once
// Parsed forms of stored texts, so that a text evaluated again and again (a plot, the
// num.* optimisers) is not scanned each time.
//
// The evaluator stays the one definition of the language: a parsed form is what one
// scan of the text did, recorded while it ran (TExpressionRecorder) - the operands and
// operator combinations in their order, each with the scan position it happened at -
// and replaying it (TExpressionProgram::Run) computes the same values in the same
// order and raises the same errors at the same positions. Only texts whose scan cannot
// depend on anything but the kinds of their symbols are kept: numbers, values,
// parentheses, operators and built-in one-argument functions. Definitions, stored
// expressions, user functions and symbolic functions (if, num.*, plot) run the
// evaluator every time.
//
// The recorded steps are then compiled to a flat list of operations on registers
// (TExpressionOperation): numbers and values are registers of their own instead of
// pushes, combinations of two numbers are done once, and "x^2" and the like are the
// multiplications the language's power does for a whole exponent. The operations run
// in the recorded order, so the first one that fails is the step the scan fails at, and
// the error is raised from that step's record.
//
// A form depends on the symbols it names: each must still be there with the same kind
// (a built-in function still a built-in function, an unknown name still unknown), which
// is checked again whenever the table changed since the last check. Values are read at
// each run, so a variable that the plot or an optimiser sets in place needs no check.

#include "expr/SymbolTable.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tavrolin {

// One step of a parsed form, on a stack of values. The evaluator starts each level of
// parentheses with a base value 0 that its first operand is added to (or subtracted
// from, after a sign); the form leaves the base out and does "0 + v" on the operand
// itself (esStart), or at once when the operand is a value (esValue with an Operator)
// or a number (folded), so that most levels cost no step of their own.
struct TExpressionStep {
    enum TKind : std::uint8_t {
        esConstant,      // push Constant (a number, an unknown name's 0)
        esValue,         // push the value of symbol Use; with an Operator, 0 Operator it
        esCall,          // replace the top by built-in function Use of it
        esStart,         // replace the top, or the value below it (Under), v by 0 Operator v
        esCombine,       // replace the two top values a, b by a Operator b
        esCombineUnder,  // the same one place down: the top is an operand read meanwhile
    };
    long double Constant = 0;
    std::size_t Position = 0;  // the evaluator's 0-based scan index when it did this step
    long long Charged = 0;     // operands the evaluator had read by then
    std::uint32_t Use = 0;
    TKind Kind = esConstant;
    char Operator = 0;
    bool InArgument = false;  // inside the argument of a function call
    bool Under = false;       // esStart: on the value below the top
};

// One operation of a compiled form: Out = A Code B. The registers are the form's
// numbers, then the values it reads, then one per operation. Each result is read once,
// mostly by the next operation: it is passed on in a local variable instead (an 80-bit
// value costs a slow store and load through memory) and stored only when read later.
struct TExpressionOperation {
    enum TCode : std::uint8_t {
        ocAdd,         // A + B, and likewise the next three
        ocSubtract,
        ocMultiply,
        ocDivide,
        ocSquare,      // A^2
        ocWholePower,  // A^Exponent, a whole exponent other than 0
        ocPlus,        // 0 + A
        ocMinus,       // 0 - A
        ocCall,        // Routine(A), or Routine(0 ArgumentStart A)
        ocOperator,    // A Operator B for any other operator
    };
    // Where the operands are: both in registers, or A (else B) the last result.
    enum TMode : std::uint8_t { omRegisters, omLastA, omLastB };
    static constexpr std::uint8_t Case(TCode Code, TMode Mode) { return std::uint8_t(Code * 3 + Mode); }

    std::uint8_t Dispatch = 0;  // Case(Code, Mode)
    char Operator = 0;
    bool Stored = false;  // the result goes to Out
    std::uint32_t A = 0, B = 0, Out = 0;
    std::uint32_t Step = 0;  // the recorded step whose error this one raises
    std::uint32_t Use = 0;   // ocCall: the function's symbol
    char ArgumentStart = 0;  // ocCall: '+' or '-' of the argument's level, done here
    std::uint32_t StartStep = 0;  // and its recorded step
    long long Exponent = 0;
    TStandardRoutine Routine = nullptr;  // ocCall: read from the symbol when it is checked
};

// A symbol that a parsed form names, with what it was when the form was made.
struct TSymbolUse {
    std::string Name;
    bool Present = false;
    TSymbolKind Kind = skValue;
    TSymbol* Symbol = nullptr;  // valid while the table's generation is the form's
};

class TExpressionProgram {
public:
    // Whether the form still fits the table, checking the symbols again when the table
    // changed since the last check.
    bool FitsTable(const TSymbolTable& Table);
    // Whether a run starting at nesting Depth with StepsLeft of the work budget stays
    // within both limits; if not, the evaluator runs, to fail where it fails.
    bool FitsLimits(int Depth, long long StepsLeft) const;
    // The value, or the evaluator's error; charges the operands read to StepsLeft.
    long double Run(long long& StepsLeft) const;

private:
    friend class TExpressionRecorder;
    // Turns the recorded steps into operations; false when the steps do not fit.
    bool Compile();
    // Points the operations at the symbols found for Uses.
    void Resolve();
    long double RunOperator(const TExpressionOperation& Operation, const long double* Registers, long double Last,
                            long long& StepsLeft) const;
    [[noreturn]] void Fail(std::uint32_t StepIndex, long long& StepsLeft) const;
    [[noreturn]] void FailCall(const TExpressionOperation& Operation, long long& StepsLeft) const;

    std::vector<TExpressionStep> Steps;  // kept for their positions and charges
    std::vector<TSymbolUse> Uses;
    std::vector<TExpressionOperation> Operations;
    std::vector<long double> Constants;           // the first registers
    std::vector<std::uint32_t> ValueUses;         // the next registers: Uses of values read
    std::vector<const long double*> ValueSources;  // where those values are, once resolved
    std::uint32_t Result = 0;                     // the register that holds the value
    bool ResultIsLast = false;                    // or: the last operation's result
    int Levels = 0;         // deepest nesting of parentheses and arguments, the text itself 1
    long long Operands = 0;
    bool RaiseOnUndefined = false;
    std::uint64_t Generation = 0;  // of the table when the symbols were last checked
};

// Builds a parsed form while the evaluator scans a text. The evaluator calls it at each
// step; any construct that the form cannot replay makes the recording useless.
class TExpressionRecorder {
public:
    TExpressionRecorder(const TSymbolTable& Table, int BaseDepth);

    void BeginLevel(int Depth);
    void Number(long double Value);
    // A name that was looked up as an operand (Entry null when absent).
    void Reference(std::string_view Name, const TSymbolPtr* Entry);
    // The argument of the function named last has been read; the call comes next.
    void EndCall(std::size_t Position);
    void Combine(char Operator, std::size_t Position);
    // While set, combinations are of the values below the operand just read, which the
    // evaluator holds apart until they are done.
    void HoldOperand(bool Holding) { OperandHeld = Holding; }
    void Unusable() { Usable = false; }

    // The form, when the scan can be replayed.
    std::optional<TExpressionProgram> Finish();

private:
    std::uint32_t UseOf(std::string_view Name, const TSymbolPtr* Entry);
    void Push(TExpressionStep Step, int StackChange);

    TExpressionProgram Program;
    int BaseDepth;
    int StackDepth = 0;
    std::vector<std::uint32_t> OpenCalls;
    // The evaluator's stack as the form sees it: true for a base 0 the form left out.
    std::vector<bool> Bases;
    bool LastPushedTop = false;  // the last step pushed the value now on top
    bool ArgumentNext = false;   // the next level is the argument of the function named last
    bool Usable = true;
    bool OperandHeld = false;
};

// The parsed forms of one symbol table's texts. A text is recorded when it is evaluated
// the second time, so that texts evaluated once (a number typed into a field) cost
// nothing more; the table is bounded and starts afresh when full.
class TExpressionCache {
public:
    // The form of Text if one is kept and fits the table, else null.
    TExpressionProgram* Find(std::string_view Text, const TSymbolTable& Table);
    // Whether Text should be recorded now (seen before, not kept).
    bool WantsRecording(std::string_view Text);
    void Keep(std::string_view Text, TExpressionProgram Program);

private:
    struct THash {
        using is_transparent = void;
        std::size_t operator()(std::string_view Text) const { return std::hash<std::string_view>()(Text); }
    };
    static constexpr std::size_t MaxForms = 256;
    static constexpr std::size_t MaxSeen = 1024;

    std::unordered_map<std::string, TExpressionProgram, THash, std::equal_to<>> Forms;
    std::unordered_set<std::size_t> Seen;  // hashes of texts evaluated once
    // The form found last, whose text is compared before hashing.
    const std::string* LastText = nullptr;
    TExpressionProgram* LastForm = nullptr;
};

}  // namespace tavrolin
