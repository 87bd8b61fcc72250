// The expression language side by side with muparser: a fresh 40-character expression
// parsed and evaluated (muparser: SetExpr plus Eval), the re-evaluation of one formula
// for a new x, and a plot redraw of 1000 columns. bench/bench-expr.sh prints the ratios.
#include "expr/ExpressionEval.h"
#include "expr/PlotGraph.h"
#include "platform/FloatingPoint.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <muParser.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace tavrolin;

// 4096 different texts of 40 characters each, so neither side can reuse a parsed form
// (the evaluator keeps forms of texts it sees twice, but forgets the texts it has seen
// once after 1024 of them).
const std::vector<std::string>& FreshExpressions()
{
    static const std::vector<std::string> Texts = [] {
        std::vector<std::string> Result;
        for (int I = 0; I < 4096; ++I) {
            std::string Text = "2*sin(1.5)+3.25^2-1/7+sqrt(16.5)*exp(-1)";
            Text[8] = char('0' + I % 10);        // the digit after "sin(1."
            Text[13] = char('0' + I / 10 % 10);  // the digits of 3.25
            Text[14] = char('0' + I / 100 % 10);
            Text[28] = char('1' + I / 1000 % 9);  // a digit of 16.5
            Result.push_back(Text);
        }
        return Result;
    }();
    return Texts;
}

void BM_ExprFresh_Tavrolin(benchmark::State& State)
{
    TSymbolTable Table;
    const auto& Texts = FreshExpressions();
    std::size_t I = 0;
    for (auto _ : State)
        benchmark::DoNotOptimize(EvaluateExpression(Texts[I++ & 4095], &Table, true));
}
BENCHMARK(BM_ExprFresh_Tavrolin);

void BM_ExprFresh_muparser(benchmark::State& State)
{
    mu::Parser Parser;
    const auto& Texts = FreshExpressions();
    std::size_t I = 0;
    for (auto _ : State) {
        Parser.SetExpr(Texts[I++ & 4095]);
        benchmark::DoNotOptimize(Parser.Eval());
    }
}
BENCHMARK(BM_ExprFresh_muparser);

const char* const Formula = "2*sin(x)+x^2-1/x+sqrt(x)*exp(-x)";

void BM_ExprReevaluate_Tavrolin(benchmark::State& State)
{
    TSymbolTable Table;
    TSymbolBinding X(Table, "x", 1);
    long double Value = 1;
    for (auto _ : State) {
        Value = Value >= 3 ? 1 : Value + 0.001L;  // a plot-like sweep over [1, 3]
        X.Variable().Value = Value;
        benchmark::DoNotOptimize(EvaluateExpression(Formula, &Table, true));
    }
}
BENCHMARK(BM_ExprReevaluate_Tavrolin);

// The same formula written in C++ with the language's extended precision: what the
// functions alone cost (sin of an 80-bit value reduces its argument in multiple
// precision, about 100 ns), the floor of any re-evaluation with the same results.
void BM_ExprReevaluate_MathAlone(benchmark::State& State)
{
    long double X = 1;
    for (auto _ : State) {
        X = X >= 3 ? 1 : X + 0.001L;
        benchmark::DoNotOptimize(2 * std::sin(X) + X * X - 1 / X + std::sqrt(X) * std::exp(-X));
    }
}
BENCHMARK(BM_ExprReevaluate_MathAlone);

// The fixed cost of any re-evaluation: a kept text with one addition ("x+1"), guard,
// lookup of the form and its set-up included.
void BM_ExprReevaluate_Trivial(benchmark::State& State)
{
    TSymbolTable Table;
    TSymbolBinding X(Table, "x", 1);
    long double Value = 1;
    for (auto _ : State) {
        Value = Value >= 3 ? 1 : Value + 0.001L;
        X.Variable().Value = Value;
        benchmark::DoNotOptimize(EvaluateExpression("x+1", &Table, true));
    }
}
BENCHMARK(BM_ExprReevaluate_Trivial);

// Where the floor goes: sin and exp alone over the same sweep, and the floating-point
// guard every outermost evaluation sets up (around a division in each unit, so that
// both units' flags are raised and put back, as the formula's functions raise them).
void BM_ExprReevaluate_SineAlone(benchmark::State& State)
{
    long double X = 1;
    for (auto _ : State) {
        X = X >= 3 ? 1 : X + 0.001L;
        benchmark::DoNotOptimize(std::sin(X));
    }
}
BENCHMARK(BM_ExprReevaluate_SineAlone);

void BM_ExprReevaluate_ExpAlone(benchmark::State& State)
{
    long double X = 1;
    for (auto _ : State) {
        X = X >= 3 ? 1 : X + 0.001L;
        benchmark::DoNotOptimize(std::exp(-X));
    }
}
BENCHMARK(BM_ExprReevaluate_ExpAlone);

void BM_ExprReevaluate_FloatingPointGuard(benchmark::State& State)
{
    volatile long double Extended = 1;
    volatile double Double = 1;
    for (auto _ : State) {
        const TFloatingPointGuard Guard;
        Extended = 1 / (Extended + 3);  // inexact at every step
        Double = 1 / (Double + 3);
    }
}
BENCHMARK(BM_ExprReevaluate_FloatingPointGuard);

void BM_ExprReevaluate_muparser(benchmark::State& State)
{
    mu::Parser Parser;
    double X = 1;
    Parser.DefineVar("x", &X);
    Parser.SetExpr(Formula);
    for (auto _ : State) {
        X = X >= 3 ? 1 : X + 0.001;
        benchmark::DoNotOptimize(Parser.Eval());
    }
}
BENCHMARK(BM_ExprReevaluate_muparser);

void BM_ExprPlotRedraw1000(benchmark::State& State)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int Argc = 1;
    static char Name[] = "tavrolin-kernels";
    static char* Argv[] = {Name, nullptr};
    static QGuiApplication* Application = QGuiApplication::instance() ? nullptr : new QGuiApplication(Argc, Argv);
    (void)Application;
    TSymbolTable Table;
    TSymbolBinding X(Table, "x", 0);
    TPlotRequest Request;
    Request.Expression = "sin(x)";
    Request.Variable = &X.Variable();
    Request.Table = &Table;
    Request.MinText = "-10";
    Request.MaxText = "10";
    QImage Image(1100, 700, QImage::Format_RGB32);
    int Columns = 0;
    for (auto _ : State) {
        Image.fill(Qt::lightGray);
        QPainter Painter(&Image);
        Columns = DrawPlot(Painter, Image.rect(), Request).PlotRect.width();
    }
    State.counters["columns"] = Columns;
}
BENCHMARK(BM_ExprPlotRedraw1000)->Unit(benchmark::kMillisecond);

}  // namespace
