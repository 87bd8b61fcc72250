// The evaluator window (result line, caret on errors, symbol list) and the plot window
// with its graph.
#include "expr/ExpressionEval.h"
#include "expr/ExpressionHelp.h"
#include "expr/ExpressionPlot.h"
#include "ui/ValueEdits.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace tavrolin {
namespace {

struct TResultCase {
    long double Value;
    const char* Expected;
};

class ResultLine : public testing::TestWithParam<TResultCase> {};

TEST_P(ResultLine, ShowsHexAndBinaryForWholeValues)
{
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(TExpressionEvalForm::ResultText(GetParam().Value), QString::fromUtf8(GetParam().Expected));
}

INSTANTIATE_TEST_SUITE_P(EvaluatorWindow, ResultLine, testing::Values(
    TResultCase{255, "255     Hex: FF     Bin: 11111111"}, TResultCase{256, "256     Hex: 100"},
    TResultCase{5, "5     Hex: 5     Bin: 00000101"}, TResultCase{0.4L, "0.4"}, TResultCase{2.5L, "2.5"},
    TResultCase{0, "0"}, TResultCase{1e11L, "1.00000000000000E+11"},
    TResultCase{-1, "-1     Hex: FFFFFFFFFFFFFFFF"}, TResultCase{1000000, "1,000,000     Hex: F4240"},
    TResultCase{2147483648.0L, "2,147,483,648"}, TResultCase{3.00000001L, "3.00000001     Hex: 3     Bin: 00000011"}));

TEST(EvaluatorWindow, ErrorPutsTheCaretBeforeTheCharacter)
{
    TSymbolTable Table;
    Table.RaiseOnUndefined = true;
    TExpressionEvalForm Form(Table);
    Form.ExpressionMemo->setPlainText("1+2+3*+4");
    Form.ActionRunExecute();
    EXPECT_EQ(Form.ResultLabel->text(), "Unexpected character: +");
    EXPECT_EQ(Form.ExpressionMemo->textCursor().position(), 6);
    Form.ExpressionMemo->setPlainText(":a=5; a*2");
    Form.ActionRunExecute();
    EXPECT_EQ(Form.LastResult, 10);
    EXPECT_NE(Table.Find("a"), nullptr);
}

TEST(EvaluatorWindow, SymbolListCaptionsAndActions)
{
    RegisterExpressionPlot();
    TSymbolTable Table;
    Table.RaiseOnUndefined = true;
    TExpressionEvalForm Form(Table);
    Form.ExpressionMemo->setPlainText(":f(t)=t*2; :g()=f(3); :v=1234.5; 0");
    Form.ActionRunExecute();
    const auto Row = [&](const char* Name) { return int(Table.LowerBound(Name)); };
    const auto Cell = [&](const char* Name, int Column) {
        return Form.ListView->model()->index(Row(Name), Column).data().toString();
    };
    const struct {
        const char* Name;
        const char* Caption;
        const char* Description;
    } Cases[] = {
        {"f", "f(t)", "t*2"}, {"g", "g", "f(3)"}, {"v", "v", "1,234.5"}, {"sin", "sin(x)", "Standard function"},
        {"sqrt", "sqrt(x)", "Square root"}, {"plot", "plot(expression,x)", "Plot graph of expression in x"},
        {"if", "if(condition,trueVal,falseVal)", "Conditional value"}, {"kb", "kb", "1,024"},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(Cell(Case.Name, 0), Case.Caption);
        EXPECT_EQ(Cell(Case.Name, 1), Case.Description);
    }
    EXPECT_EQ(Form.ListView->model()->rowCount(), int(Table.Count()));

    Form.ExpressionMemo->setPlainText("2*");
    Form.ExpressionMemo->moveCursor(QTextCursor::End);
    Form.ListViewActivate(Row("kb"));
    Form.ListViewActivate(Row("sqrt"));
    EXPECT_EQ(Form.ExpressionMemo->toPlainText(), "2*kbsqrt(");

    QKeyEvent LetterM(QEvent::KeyPress, Qt::Key_M, Qt::ShiftModifier, "M");
    QApplication::sendEvent(Form.ListView, &LetterM);
    EXPECT_EQ(Form.ListView->currentIndex().row(), Row("Mb"));
    QKeyEvent LetterS(QEvent::KeyPress, Qt::Key_S, Qt::NoModifier, "s");
    QApplication::sendEvent(Form.ListView, &LetterS);
    EXPECT_EQ(Form.ListView->currentIndex().row(), Row("sign"));
    QKeyEvent Delete(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(Form.ListView, &Delete);
    EXPECT_EQ(Table.Find("sign"), nullptr);

    Form.ActionResetSymbolsExecute();
    EXPECT_NE(Table.Find("sign"), nullptr);
    EXPECT_EQ(Table.Find("f"), nullptr);
    EXPECT_EQ(Cell("plot", 0), "plot(expression,x)");
}

struct TRangeCase {
    long double Min, Max;
    long double RoundedMin, RoundedMax;
};

class PlotRange : public testing::TestWithParam<TRangeCase> {};

TEST_P(PlotRange, RoundsOutward)
{
    long double Min = GetParam().Min, Max = GetParam().Max;
    RoundPlotRange(Min, Max);
    EXPECT_DOUBLE_EQ(double(Min), double(GetParam().RoundedMin));
    EXPECT_DOUBLE_EQ(double(Max), double(GetParam().RoundedMax));
}

INSTANTIATE_TEST_SUITE_P(Plot, PlotRange, testing::Values(
    TRangeCase{-0.99999, 0.99999, -1, 1}, TRangeCase{0.123, 0.876, 0.12, 0.88}, TRangeCase{5, 5, 5, 5},
    TRangeCase{-13, 987, -20, 990}, TRangeCase{0, 0, 0, 0}, TRangeCase{-1, 99.5, -10, 100}));

// Draws a request onto an image; returns the extent and counts the blue curve pixels.
TPlotExtent DrawOnImage(const char* Expression, long double Min, long double Max, int& BluePixels, int Width = 500)
{
    static TSymbolTable Table;
    const TSymbolBinding Binding(Table, "x", 0);
    TPlotRequest Request;
    Request.Expression = Expression;
    Request.Variable = &const_cast<TSymbolBinding&>(Binding).Variable();
    Request.Table = &Table;
    Request.Min = Min;
    Request.Max = Max;
    QImage Image(Width, 300, QImage::Format_RGB32);
    Image.fill(Qt::white);
    QPainter Painter(&Image);
    const TPlotExtent Extent = DrawPlot(Painter, Image.rect(), Request);
    Painter.end();
    BluePixels = 0;
    for (int Y = 0; Y < Image.height(); ++Y)
        for (int X = 0; X < Image.width(); ++X)
            BluePixels += Image.pixel(X, Y) == qRgb(0, 0, 255);
    return Extent;
}

TEST(Plot, GraphRangesGapsAndEdges)
{
    int Blue = 0;
    TPlotExtent Sine = DrawOnImage("sin(x)", -10, 10, Blue);
    EXPECT_EQ(Sine.YMin, -1);
    EXPECT_EQ(Sine.YMax, 1);
    EXPECT_GT(Blue, Sine.PlotRect.width());

    const TPlotExtent Constant = DrawOnImage("5", -10, 10, Blue);
    EXPECT_EQ(Constant.YMin, 5);
    EXPECT_EQ(Constant.YMax, 5);
    EXPECT_GE(Blue, Constant.PlotRect.width() - 1) << "a line along the bottom edge";

    const TPlotExtent Reciprocal = DrawOnImage("1/x", -1, 1, Blue, 401);
    EXPECT_LT(Reciprocal.YMin, -100);
    EXPECT_GT(Reciprocal.YMax, 100);
    EXPECT_GT(Blue, 0);

    const TPlotExtent Failing = DrawOnImage("sqrt(x)", -10, -1, Blue);
    EXPECT_EQ(Failing.YMin, -1);
    EXPECT_EQ(Failing.YMax, 1);
    EXPECT_EQ(Blue, 0);
}

// Plays a plot from the evaluator window: the window opens with its caption and the
// stored range, and the evaluation ends with "Plot".
TEST(Plot, FromTheEvaluatorWindow)
{
    RegisterExpressionPlot();
    TSymbolTable Table;
    Table.RaiseOnUndefined = true;
    TExpressionEvalForm Form(Table);
    QString Caption, MinText, MaxText;
    bool HasSvg = false, HasImage = false;
    QTimer::singleShot(50, [&] {
        auto* Plot = qobject_cast<TExpressionPlotForm*>(QApplication::activeModalWidget());
        ASSERT_NE(Plot, nullptr);
        Caption = Plot->windowTitle();
        MinText = Plot->MinEdit->text();
        MaxText = Plot->MaxEdit->text();
        Plot->MinEdit->setText("-3");
        std::unique_ptr<QMimeData> Data(Plot->GraphMimeData());
        HasSvg = Data->data("image/svg+xml").contains("<svg");
        HasImage = Data->hasImage();
        Plot->CloseButton->click();
    });
    Form.ExpressionMemo->setPlainText("plot(sin(x),x)");
    Form.ActionRunExecute();
    EXPECT_EQ(Caption, "Plot of sin(x)");
    EXPECT_EQ(MinText, "-10");
    EXPECT_EQ(MaxText, "10");
    EXPECT_TRUE(HasSvg);
    EXPECT_TRUE(HasImage);
    EXPECT_EQ(Form.ResultLabel->text(), "Plot");
    EXPECT_EQ(Table.Find("x"), nullptr);

    // The range is kept; a plot inside a plot is recursive.
    QTimer::singleShot(50, [&] {
        auto* Plot = qobject_cast<TExpressionPlotForm*>(QApplication::activeModalWidget());
        ASSERT_NE(Plot, nullptr);
        MinText = Plot->MinEdit->text();
        Plot->MinEdit->setText("plot(x,x)");
        EXPECT_FALSE(Plot->MinEdit->ValidText());
        Plot->CloseButton->click();
    });
    Form.ActionRunExecute();
    EXPECT_EQ(MinText, "-3");
}

TEST(Plot, NeedsTheUserInterfaceThread)
{
    RegisterExpressionPlot();
    std::string Message;
    std::thread Worker([&] {
        TSymbolTable Table;
        try {
            EvaluateExpression("plot(x,x)", &Table, true);
        } catch (const EExpressionError& Error) {
            Message = Error.what();
        }
    });
    Worker.join();
    EXPECT_EQ(Message, "Plot needs the user interface thread");
}

}  // namespace
}  // namespace tavrolin
