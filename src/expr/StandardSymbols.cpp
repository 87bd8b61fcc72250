// The built-in constants and functions every new symbol table starts with.
#include "expr/ExpressionEval.h"
#include "expr/SymbolicFunctions.h"
#include "platform/TextTable.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <random>

namespace tavrolin {

namespace {

constexpr long double Infinity = std::numeric_limits<long double>::infinity();

// The largest n whose factorial is finite in extended precision (1755! > 1.19e4932).
constexpr int LargestFiniteFactorial = 1754;

std::mt19937_64& RandomGenerator()
{
    thread_local std::mt19937_64 Generator(std::random_device{}());
    return Generator;
}

// Uniform in [0, 1) with a full 64-bit mantissa.
long double UniformRandom()
{
    return static_cast<long double>(RandomGenerator()() >> 1) * 0x1p-63L;
}

long double Cotangent(long double X) { return 1 / std::tan(X); }
long double Sine(long double X) { return std::sin(X); }
long double Cosine(long double X) { return std::cos(X); }
long double Tangent(long double X) { return std::tan(X); }
long double ArcTangent(long double X) { return std::atan(X); }
long double ArcSine(long double X) { return std::asin(X); }
long double ArcCosine(long double X) { return std::acos(X); }
long double HyperbolicSine(long double X) { return std::sinh(X); }
long double HyperbolicCosine(long double X) { return std::cosh(X); }
long double HyperbolicTangent(long double X) { return std::tanh(X); }
// The library forms of ln(x + sqrt(x^2 + 1)) and its relatives: the formulas cancel
// for large negative x (arcsinh(-1e20) would be -infinity) and lose digits near 0.
long double AreaSine(long double X) { return std::asinh(X); }
long double AreaCosine(long double X) { return std::acosh(X); }

bool EqualToOne(long double X) { return std::fabs(X - 1) <= 1e-16L; }

long double AreaTangent(long double X)
{
    if (EqualToOne(X))
        return Infinity;
    if (EqualToOne(-X))
        return -Infinity;
    return std::atanh(X);
}

long double Log10(long double X) { return std::log10(X); }
long double Log2(long double X) { return std::log2(X); }
long double NaturalLog(long double X) { return std::log(X); }
long double SquareRoot(long double X) { return std::sqrt(X); }
long double Exponential(long double X) { return std::exp(X); }
long double Absolute(long double X) { return std::fabs(X); }
long double Sign(long double X) { return X > 0 ? 1 : X < 0 ? -1 : 0; }
long double Ceiling(long double X) { return std::ceil(X); }
long double Floor(long double X) { return std::floor(X); }
// Ties to even: the evaluation runs with rounding to nearest.
long double Round(long double X) { return std::nearbyint(X); }
long double Fraction(long double X) { return X - std::trunc(X); }
long double Random(long double X) { return X * UniformRandom(); }

// The polar method: a point uniform in the unit disc gives two normal numbers.
long double GaussianRandom(long double X)
{
    long double U, V, S;
    do {
        U = 2 * UniformRandom() - 1;
        V = 2 * UniformRandom() - 1;
        S = U * U + V * V;
    } while (S >= 1 || S == 0);
    return X * U * std::sqrt(-2 * std::log(S) / S);
}

long double Factorial(long double X)
{
    if (X == Infinity)
        return Infinity;
    const long double N = std::nearbyint(X);
    if (!(X >= 0) || !(std::fabs(X - N) <= 1e-6L))
        throw Exception(ProgramMessage("SExprUndefined"));
    if (N > LargestFiniteFactorial)
        return Infinity;
    long double Product = 1;
    for (int I = 2; I <= int(N); ++I)
        Product *= I;
    return Product;
}

// The decimal digits of x, written as a whole number, read as a binary numeral.
long double Binary(long double X)
{
    constexpr int MaxBits = 16;
    const long double Whole = std::nearbyint(X);
    if (!(std::fabs(Whole) < 1e17L))
        throw Exception(ProgramMessage("SExprMaxBits"));
    char Digits[24];
    const auto [End, Error] = std::to_chars(Digits, Digits + sizeof Digits, static_cast<long long>(Whole));
    (void)Error;
    if (End - Digits > MaxBits)
        throw Exception(ProgramMessage("SExprMaxBits"));
    long double Value = 0;
    for (const char* P = Digits; P != End; ++P) {
        if (*P != '0' && *P != '1')
            throw Exception(ProgramMessage("SExprInvalidBinary"));
        Value = Value * 2 + (*P - '0');
    }
    return Value;
}

struct TStandardEntry {
    const char* Name;
    TStandardRoutine Routine;
    const char* Description;  // symbol of the program's text, or empty
};

const TStandardEntry StandardFunctions[] = {
    {"sin", Sine, ""},
    {"cos", Cosine, ""},
    {"tan", Tangent, ""},
    {"cot", Cotangent, ""},
    {"arctan", ArcTangent, ""},
    {"arcsin", ArcSine, ""},
    {"arccos", ArcCosine, ""},
    {"sinh", HyperbolicSine, ""},
    {"cosh", HyperbolicCosine, ""},
    {"tanh", HyperbolicTangent, ""},
    {"arcsinh", AreaSine, ""},
    {"arccosh", AreaCosine, ""},
    {"arctanh", AreaTangent, ""},
    {"log10", Log10, "SFnLog10"},
    {"log2", Log2, "SFnLog2"},
    {"ln", NaturalLog, "SFnLn"},
    {"sqrt", SquareRoot, "SFnSqrt"},
    {"exp", Exponential, "SFnExp"},
    {"fac", Factorial, "SFnFac"},
    {"abs", Absolute, "SFnAbs"},
    {"sign", Sign, ""},
    {"ceil", Ceiling, "SFnCeil"},
    {"floor", Floor, "SFnFloor"},
    {"round", Round, "SFnRound"},
    {"frac", Fraction, "SFnFrac"},
    {"rand", Random, "SFnRand"},
    {"randn", GaussianRandom, "SFnRandn"},
    {"bin", Binary, "SFnBin"},
};

}  // namespace

void AddStandardSymbols(TSymbolTable& Table)
{
    const auto Value = [&](const char* Name, long double V) { Table.Define(Name, std::make_shared<TSymbolValue>(V)); };
    Value("pi", 3.141592653589793238462643383279502884L);
    Value("e", std::exp(1.0L));
    Value("inf", Infinity);
    Value("kb", 1024);
    Value("Mb", 1048576);
    Value("Gb", 1073741824);
    Table.Define("num.Guess", std::make_shared<TParameterValue>(0.500000001L));
    for (const TStandardEntry& Entry : StandardFunctions)
        Table.Define(Entry.Name, std::make_shared<TStandardFunction>(
                                     Entry.Routine, *Entry.Description ? ProgramMessage(Entry.Description) : std::string()));
    Table.Define("num.argmin", std::make_shared<TOptimizationFunction>(omArgMin));
    Table.Define("num.min", std::make_shared<TOptimizationFunction>(omMin));
    Table.Define("num.root", std::make_shared<TOptimizationFunction>(omRoot));
    Table.Define("num.solve", std::make_shared<TOptimizationFunction>(omSolve));
    Table.Define("if", std::make_shared<TIfFunction>());
    AddRegisteredSymbolicFunctions(Table);
}

}  // namespace tavrolin
