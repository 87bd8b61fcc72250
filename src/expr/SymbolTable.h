#pragma once
// Symbols of the expression language and the table that names them.
//
// The table holds its symbols through shared pointers. A running stored expression, a
// called user function and a variable bound by a parameter or an optimiser keep their
// own reference, so a definition made while they run replaces the table entry without
// freeing the object in use; bindings are restored by name afterwards.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavrolin {

enum TSymbolKind : std::uint8_t {
    skFunction = 0,          // one-argument function, called as name(expr)
    skValue = 1,             // constant value
    skExpression = 2,        // stored expression text, re-evaluated on every use
    skSymbolicFunction = 3,  // receives the raw argument text and parses it itself
};

class TSymbolTable;
class TExpressionCache;

class TSymbol {
public:
    explicit TSymbol(TSymbolKind SymbolKind) : Kind(SymbolKind) {}
    virtual ~TSymbol() = default;
    TSymbol(const TSymbol&) = delete;
    TSymbol& operator=(const TSymbol&) = delete;

    const TSymbolKind Kind;
};
using TSymbolPtr = std::shared_ptr<TSymbol>;

class TSymbolValue : public TSymbol {
public:
    explicit TSymbolValue(long double InitialValue) : TSymbol(skValue), Value(InitialValue) {}
    long double Value;
};

// A value the user may change in the evaluator window.
class TParameterValue : public TSymbolValue {
public:
    using TSymbolValue::TSymbolValue;
};

class TSymbolFunction : public TSymbol {
public:
    TSymbolFunction() : TSymbol(skFunction) {}
    virtual long double Evaluate(TSymbolTable& Table, long double X) = 0;
};

class TSymbolFunctionWithDescription : public TSymbolFunction {
public:
    explicit TSymbolFunctionWithDescription(std::string FunctionDescription)
        : Description(std::move(FunctionDescription)) {}
    std::string Description;  // may be empty
};

using TStandardRoutine = long double (*)(long double);

class TStandardFunction : public TSymbolFunctionWithDescription {
public:
    TStandardFunction(TStandardRoutine FunctionRoutine, std::string FunctionDescription)
        : TSymbolFunctionWithDescription(std::move(FunctionDescription)), Routine(FunctionRoutine) {}
    long double Evaluate(TSymbolTable&, long double X) override { return Routine(X); }
    TStandardRoutine Routine;
};

// :name(param) = body;  The body is kept as text and scanned again on every call.
class TExpressionFunction : public TSymbolFunction {
public:
    TExpressionFunction(std::string FunctionBody, std::string Parameter, int Position)
        : Body(std::move(FunctionBody)), ParameterName(std::move(Parameter)), BodyPosition(Position) {}
    long double Evaluate(TSymbolTable& Table, long double X) override;

    std::string Body;
    std::string ParameterName;
    int BodyPosition;   // 1-based position of the body in the text that defined it
    bool Busy = false;  // set while the body runs
};

// :name() = body;
class TSymbolExpression : public TSymbol {
public:
    TSymbolExpression(std::string ExpressionBody, int Position)
        : TSymbol(skExpression), Body(std::move(ExpressionBody)), BodyPosition(Position) {}
    virtual long double Evaluate(TSymbolTable& Table);

    std::string Body;
    int BodyPosition;
    bool Busy = false;
};

class TSymbolicFunction : public TSymbol {
public:
    TSymbolicFunction() : TSymbol(skSymbolicFunction) {}
    // A fresh instance of the same class.
    virtual std::shared_ptr<TSymbolicFunction> Create() const = 0;
    // Text is the whole text being evaluated; Position (0-based) is the first character
    // of the arguments. It consumes the arguments and leaves Position on the closing ")".
    virtual long double Evaluate(std::string_view Text, std::size_t& Position, TSymbolTable& Table) = 0;
    // The argument names for display, such as "expression,x".
    virtual std::string GetParameterNames() const = 0;
    virtual std::string GetDescription() const = 0;
};

// Names to symbols, kept sorted by ordinal (case-sensitive) comparison; a name occurs
// at most once. A new table holds the built-ins.
class TSymbolTable {
public:
    TSymbolTable();
    ~TSymbolTable();
    TSymbolTable(const TSymbolTable&) = delete;
    TSymbolTable& operator=(const TSymbolTable&) = delete;

    // When set, an unknown name is an error; when clear, it reads as 0.
    bool RaiseOnUndefined = false;
    // When clear, texts are scanned on every evaluation (tests compare the two ways).
    bool KeepParsedForms = true;

    std::size_t Count() const { return Entries.size(); }
    const std::string& Name(std::size_t Index) const { return Entries[Index].first; }
    const TSymbolPtr& Symbol(std::size_t Index) const { return Entries[Index].second; }
    // Index of the first name that sorts at or after Name.
    std::size_t LowerBound(std::string_view Name) const;

    TSymbol* Find(std::string_view Name) const;
    TSymbolPtr FindShared(std::string_view Name) const;
    // The table's own pointer of a present name, for callers that copy it only when needed.
    const TSymbolPtr* FindEntry(std::string_view Name) const;
    // Replaces the symbol of a present name, else adds the name.
    void Define(std::string_view Name, TSymbolPtr Symbol);
    // Takes the name out; false when it was absent.
    bool Remove(std::string_view Name);
    void Clear();
    // Changes with every Define, Remove and Clear.
    std::uint64_t Generation() const { return Changes; }
    // The parsed forms of texts evaluated in this table.
    TExpressionCache& ParsedForms();

private:
    std::vector<std::pair<std::string, TSymbolPtr>> Entries;
    std::uint64_t Changes = 0;
    std::unique_ptr<TExpressionCache> Forms;
};

TSymbolPtr DefineSymbol(TSymbolTable& Table, std::string_view Name, TSymbolPtr Symbol);
// Nothing when absent, unless MustExist: then "Undefined symbol: name" with position 0.
TSymbol* FindSymbol(TSymbolTable& Table, std::string_view Name, bool MustExist);
void RemoveSymbol(TSymbolTable& Table, std::string_view Name);
void AddStandardSymbols(TSymbolTable& Table);
void ResetSymbolTable(TSymbolTable& Table);

// The one table of the process, with RaiseOnUndefined set. It belongs to the
// user-interface thread.
TSymbolTable& GlobalSymbolTable();

// The registry of symbolic functions: each registered name gets a fresh instance in
// every table filled by AddStandardSymbols, in registration order, and at once in
// GlobalSymbolTable when that exists.
using TSymbolicFunctionClass = std::function<std::shared_ptr<TSymbolicFunction>()>;
void RegisterSymbolicFunction(std::string Name, TSymbolicFunctionClass Class);
void AddRegisteredSymbolicFunctions(TSymbolTable& Table);

// Binds Name to a new value for the life of the object, hiding any symbol of that name,
// and restores the name afterwards, also when an error passes.
class TSymbolBinding {
public:
    TSymbolBinding(TSymbolTable& Table, std::string_view Name, long double Value);
    ~TSymbolBinding();
    TSymbolBinding(const TSymbolBinding&) = delete;
    TSymbolBinding& operator=(const TSymbolBinding&) = delete;

    TSymbolValue& Variable() { return *Bound; }

private:
    TSymbolTable& BindingTable;
    std::string BoundName;
    TSymbolPtr Saved;
    std::shared_ptr<TSymbolValue> Bound;
};

}  // namespace tavrolin
