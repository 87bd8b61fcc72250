#include "expr/SymbolTable.h"

#include "expr/ExpressionCache.h"
#include "expr/ExpressionEval.h"
#include "platform/TextTable.h"

#include <algorithm>

namespace tavrolin {

namespace {

using TEntry = std::pair<std::string, TSymbolPtr>;

// Ordinal order as std::string compares (bytes as unsigned char), written out: names are
// short, and a call of memcmp per probe cost a third of a formula's evaluation.
struct TNameOrder {
    bool operator()(const TEntry& Entry, std::string_view Name) const
    {
        const std::string& Key = Entry.first;
        const std::size_t Common = std::min(Key.size(), Name.size());
        for (std::size_t I = 0; I < Common; ++I)
            if (Key[I] != Name[I])
                return static_cast<unsigned char>(Key[I]) < static_cast<unsigned char>(Name[I]);
        return Key.size() < Name.size();
    }
};

struct TRegisteredClass {
    std::string Name;
    TSymbolicFunctionClass Class;
};

std::vector<TRegisteredClass>& SymbolicFunctionRegistry()
{
    static std::vector<TRegisteredClass> Registry;
    return Registry;
}

bool GlobalTableExists = false;

// Clears a busy flag when the body ends, also on error.
class TBusyFlag {
public:
    explicit TBusyFlag(bool& FlagToSet) : Flag(FlagToSet) { Flag = true; }
    ~TBusyFlag() { Flag = false; }
    TBusyFlag(const TBusyFlag&) = delete;
    TBusyFlag& operator=(const TBusyFlag&) = delete;

private:
    bool& Flag;
};

}  // namespace

TSymbolTable::TSymbolTable() { AddStandardSymbols(*this); }

TSymbolTable::~TSymbolTable() = default;

TExpressionCache& TSymbolTable::ParsedForms()
{
    if (!Forms)
        Forms = std::make_unique<TExpressionCache>();
    return *Forms;
}

void TSymbolTable::Clear()
{
    Entries.clear();
    ++Changes;
}

std::size_t TSymbolTable::LowerBound(std::string_view Name) const
{
    return std::size_t(std::lower_bound(Entries.begin(), Entries.end(), Name, TNameOrder()) - Entries.begin());
}

const TSymbolPtr* TSymbolTable::FindEntry(std::string_view Name) const
{
    const auto It = std::lower_bound(Entries.begin(), Entries.end(), Name, TNameOrder());
    return It != Entries.end() && It->first == Name ? &It->second : nullptr;
}

TSymbol* TSymbolTable::Find(std::string_view Name) const
{
    const TSymbolPtr* Entry = FindEntry(Name);
    return Entry ? Entry->get() : nullptr;
}

TSymbolPtr TSymbolTable::FindShared(std::string_view Name) const
{
    const TSymbolPtr* Entry = FindEntry(Name);
    return Entry ? *Entry : nullptr;
}

void TSymbolTable::Define(std::string_view Name, TSymbolPtr Symbol)
{
    const auto It = std::lower_bound(Entries.begin(), Entries.end(), Name, TNameOrder());
    if (It != Entries.end() && It->first == Name)
        It->second = std::move(Symbol);
    else
        Entries.insert(It, TEntry(std::string(Name), std::move(Symbol)));
    ++Changes;
}

bool TSymbolTable::Remove(std::string_view Name)
{
    const auto It = std::lower_bound(Entries.begin(), Entries.end(), Name, TNameOrder());
    if (It == Entries.end() || It->first != Name)
        return false;
    Entries.erase(It);
    ++Changes;
    return true;
}

TSymbolPtr DefineSymbol(TSymbolTable& Table, std::string_view Name, TSymbolPtr Symbol)
{
    Table.Define(Name, Symbol);
    return Symbol;
}

TSymbol* FindSymbol(TSymbolTable& Table, std::string_view Name, bool MustExist)
{
    TSymbol* Symbol = Table.Find(Name);
    if (!Symbol && MustExist)
        throw EExpressionError(ProgramMessage(ExpressionMessages::UndefinedSymbol, {std::string(Name)}), 0);
    return Symbol;
}

void RemoveSymbol(TSymbolTable& Table, std::string_view Name)
{
    if (!Table.Remove(Name))
        throw EExpressionError(ProgramMessage(ExpressionMessages::UndefinedSymbol, {std::string(Name)}), 0);
}

void ResetSymbolTable(TSymbolTable& Table)
{
    Table.Clear();
    AddStandardSymbols(Table);
}

TSymbolTable& GlobalSymbolTable()
{
    struct TGlobalTable : TSymbolTable {
        TGlobalTable()
        {
            RaiseOnUndefined = true;
            GlobalTableExists = true;
        }
        ~TGlobalTable() { GlobalTableExists = false; }
    };
    static TGlobalTable Table;
    return Table;
}

void RegisterSymbolicFunction(std::string Name, TSymbolicFunctionClass Class)
{
    SymbolicFunctionRegistry().push_back({Name, Class});
    if (GlobalTableExists)
        GlobalSymbolTable().Define(Name, Class());
}

void AddRegisteredSymbolicFunctions(TSymbolTable& Table)
{
    for (const TRegisteredClass& Registered : SymbolicFunctionRegistry())
        Table.Define(Registered.Name, Registered.Class());
}

TSymbolBinding::TSymbolBinding(TSymbolTable& Table, std::string_view Name, long double Value)
    : BindingTable(Table), BoundName(Name), Saved(Table.FindShared(Name)),
      Bound(std::make_shared<TSymbolValue>(Value))
{
    Table.Define(BoundName, Bound);
}

TSymbolBinding::~TSymbolBinding()
{
    if (Saved)
        BindingTable.Define(BoundName, std::move(Saved));
    else
        BindingTable.Remove(BoundName);
}

long double TExpressionFunction::Evaluate(TSymbolTable& Table, long double X)
{
    if (Busy)
        throw EExpressionError(ProgramMessage(ExpressionMessages::RecursiveReference), 0);
    const TSymbolBinding Parameter(Table, ParameterName, X);
    const TBusyFlag Running(Busy);
    return EvaluateExpression(Body, &Table, true);
}

long double TSymbolExpression::Evaluate(TSymbolTable& Table)
{
    if (Busy)
        throw EExpressionError(ProgramMessage(ExpressionMessages::RecursiveReference), 0);
    const TBusyFlag Running(Busy);
    return EvaluateExpression(Body, &Table, true);
}

}  // namespace tavrolin
