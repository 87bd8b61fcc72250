// The integer and real edits: parsing as the user types, range handling, the invalid
// colour, spin steps, and the query dialogs that ask again until the entry is valid.
#include "ui/ValueEdits.h"

#include "expr/ExpressionEval.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QKeyEvent>
#include <QTimer>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace tavrolin {
namespace {

void PressKey(QWidget& Widget, int Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier)
{
    QKeyEvent Press(QEvent::KeyPress, Key, Modifiers);
    QApplication::sendEvent(&Widget, &Press);
}

struct TIntegerTextCase {
    const char* Text;
    std::int32_t Min, Max;
    bool Valid;
    std::int32_t Value;
    int Notifications;
    bool SimpleValue = false;
};

class IntegerEditText : public testing::TestWithParam<TIntegerTextCase> {};

TEST_P(IntegerEditText, ParsesAsTyped)
{
    const TIntegerTextCase& Case = GetParam();
    TIntegerEdit Edit;
    Edit.SimpleValue = Case.SimpleValue;
    Edit.SetMax(Case.Max);
    Edit.SetMin(Case.Min);
    Edit.SetValue(7 < Case.Min ? Case.Min : 7);
    int Notifications = 0;
    Edit.OnChangeValue = [&](TValueEdit&) { ++Notifications; };
    Edit.setText(QString::fromUtf8(Case.Text));
    EXPECT_EQ(Edit.ValidText(), Case.Valid) << Case.Text;
    EXPECT_EQ(Edit.Value(), Case.Value) << Case.Text;
    EXPECT_EQ(Notifications, Case.Notifications) << Case.Text;
    EXPECT_EQ(Edit.text(), QString::fromUtf8(Case.Text)) << "the text stays as typed";
    EXPECT_EQ(Edit.palette().color(QPalette::Text) == Edit.InvalidTextColor, !Case.Valid) << Case.Text;
}

INSTANTIATE_TEST_SUITE_P(ValueEdits, IntegerEditText, testing::Values(
    TIntegerTextCase{"2.5", 0, 100, false, 7, 1},
    TIntegerTextCase{"3.00001", 0, 100, true, 3, 1},
    TIntegerTextCase{"10*kb", 0, 2147483647, true, 10240, 1},
    TIntegerTextCase{"500", 0, 100, false, 100, 1},
    TIntegerTextCase{"-5", 0, 100, false, 0, 1},
    TIntegerTextCase{"8", 0, 100, true, 8, 1},
    TIntegerTextCase{"", 0, 100, false, 7, 1},
    TIntegerTextCase{"2+", 0, 100, false, 7, 1},
    TIntegerTextCase{"1e30", 0, 100, false, 100, 1},
    TIntegerTextCase{"12", 0, 100, true, 12, 1, true},
    TIntegerTextCase{"2*3", 0, 100, false, 7, 1, true}));

TEST(ValueEdits, OutOfRangeNotifiesOnlyWhenTheValueChanges)
{
    TIntegerEdit Edit;
    int Notifications = 0;
    Edit.OnChangeValue = [&](TValueEdit&) { ++Notifications; };
    Edit.setText("500");
    Edit.setText("600");
    EXPECT_EQ(Edit.Value(), 100);
    EXPECT_EQ(Notifications, 1);
    Edit.setText("50");
    EXPECT_TRUE(Edit.ValidText());
    Edit.setText("50 ");
    EXPECT_EQ(Notifications, 3) << "every valid change notifies, also with the same value";
    Edit.SetValue(20);
    EXPECT_EQ(Notifications, 3) << "setting the value in code never notifies";
    EXPECT_EQ(Edit.text(), "20");
}

TEST(ValueEdits, InvalidColourClearedByDisplay)
{
    TIntegerEdit Edit;
    Edit.setText("x+");
    EXPECT_FALSE(Edit.ValidText());
    Edit.SetValue(5);
    EXPECT_TRUE(Edit.ValidText());
    EXPECT_NE(Edit.palette().color(QPalette::Text), Edit.InvalidTextColor);
}

TEST(ValueEdits, LimitsClampTheValue)
{
    TIntegerEdit Edit;
    Edit.SetValue(1000);
    EXPECT_EQ(Edit.Value(), 100);
    Edit.SetMax(50);
    EXPECT_EQ(Edit.Value(), 50);
    EXPECT_EQ(Edit.text(), "50");
    Edit.SetMin(60);
    EXPECT_EQ(Edit.Value(), 60);
    TFloatEdit Real;
    Real.SetValue(std::numeric_limits<long double>::quiet_NaN());
    EXPECT_EQ(Real.Value(), 100);
    Real.SetValue(-1);
    EXPECT_EQ(Real.Value(), 0);
}

struct TSpinCase {
    std::int32_t Increment;
    std::int32_t Start;
    bool Up;
    std::int32_t Expected;
};

class IntegerSpin : public testing::TestWithParam<TSpinCase> {};

TEST_P(IntegerSpin, Steps)
{
    TIntegerEdit Edit;
    Edit.SetMin(-1000);
    Edit.SetMax(1000);
    Edit.SetSpinIncrement(GetParam().Increment);
    Edit.SetValue(GetParam().Start);
    int Notifications = 0;
    Edit.OnChangeValue = [&](TValueEdit&) { ++Notifications; };
    GetParam().Up ? Edit.SpinUp() : Edit.SpinDown();
    EXPECT_EQ(Edit.Value(), GetParam().Expected);
    EXPECT_EQ(Notifications, 1) << "a spin step always notifies";
    EXPECT_EQ(Edit.cursorPosition(), Edit.text().size());
}

INSTANTIATE_TEST_SUITE_P(ValueEdits, IntegerSpin, testing::Values(
    TSpinCase{-2, 7, true, 14}, TSpinCase{-2, 7, false, 3}, TSpinCase{-2, -7, false, -3},
    TSpinCase{5, 7, true, 12}, TSpinCase{5, 7, false, 2}, TSpinCase{5, 998, true, 1000},
    TSpinCase{-10, 500, true, 1000}, TSpinCase{1, 1000, true, 1000}));

TEST(ValueEdits, SpinButtonExistsWhileIncrementIsSet)
{
    TIntegerEdit Edit;
    EXPECT_FALSE(Edit.HasSpinButton());
    Edit.SetSpinIncrement(3);
    EXPECT_TRUE(Edit.HasSpinButton());
    Edit.setFocus();
    PressKey(Edit, Qt::Key_Up);
    EXPECT_EQ(Edit.Value(), 3);
    PressKey(Edit, Qt::Key_Down);
    PressKey(Edit, Qt::Key_Down);
    EXPECT_EQ(Edit.Value(), 0);
    QWheelEvent Wheel(QPointF(5, 5), Edit.mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&Edit, &Wheel);
    EXPECT_EQ(Edit.Value(), 3);
    Edit.SetSpinIncrement(0);
    EXPECT_FALSE(Edit.HasSpinButton());
}

// A wheel turn over an unfocused value edit with spin buttons focuses and steps it
// instead of scrolling the control that has the focus.
TEST(ValueEdits, WheelRouterFocusesTheEditUnderThePointer)
{
    QWidget Window;
    Window.resize(300, 100);
    auto* Other = new QLineEdit(&Window);
    Other->setGeometry(10, 10, 100, 24);
    auto* Edit = new TIntegerEdit(&Window);
    Edit->setGeometry(10, 50, 100, 24);
    Edit->SetSpinIncrement(5);
    Window.show();
    Window.activateWindow();
    Other->setFocus();
    QApplication::processEvents();
    const QPoint Local(20, 10);
    const QPoint Global = Edit->mapToGlobal(Local);
    if (QApplication::widgetAt(Global) != Edit)
        GTEST_SKIP() << "the platform does not locate widgets under a point";
    QWheelEvent Wheel(Local, Global, QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Edit, &Wheel);
    EXPECT_EQ(Edit->Value(), 5);
    EXPECT_TRUE(Edit->hasFocus() || QApplication::focusWidget() == Edit);
}

TEST(ValueEdits, RightAlignedSpinEditTurnsLeftWhileTextDoesNotFit)
{
    TIntegerEdit Edit;
    Edit.resize(70, 24);
    Edit.SetMax(2147483647);
    Edit.SetSpinIncrement(1);
    Edit.SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const QString Long = "1+1+1+1+1+1+1+1+1+1+1+1+1+1+1";
    Edit.setText(Long);
    EXPECT_EQ(Edit.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    EXPECT_EQ(Edit.WrapLength(), Long.size());
    Edit.setText("15");
    EXPECT_EQ(Edit.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(Edit.WrapLength(), 0);
}

TEST(ValueEdits, FloatSpinAndShift)
{
    TFloatEdit Edit;
    Edit.SetSpinIncrement(1);
    Edit.SetValue(5);
    Edit.SpinUp();
    EXPECT_EQ(Edit.Value(), 6);
    Edit.SetSpinIncrement(-2);
    Edit.SpinDown();
    EXPECT_EQ(Edit.Value(), 3);
    Edit.SpinUp();
    EXPECT_EQ(Edit.Value(), 6);
}

// The arrow keys step a real edit, by a tenth of the increment with Shift, also on the
// keypad; the value starts at 5 with increment 1.
TEST(ValueEdits, FloatArrowKeysWithShiftAndKeypad)
{
    struct TKeyCase {
        int Key;
        Qt::KeyboardModifiers Modifiers;
        long double Value;
    } const Cases[] = {
        {Qt::Key_Up, Qt::NoModifier, 6},
        {Qt::Key_Up, Qt::ShiftModifier, 5.1L},
        {Qt::Key_Down, Qt::ShiftModifier, 4.9L},
        {Qt::Key_Down, Qt::KeypadModifier, 4},
        {Qt::Key_Up, Qt::ShiftModifier | Qt::KeypadModifier, 5.1L},
    };
    for (const TKeyCase& Case : Cases) {
        TFloatEdit Edit;
        Edit.SetSpinIncrement(1);
        Edit.SetValue(5);
        int Notifications = 0;
        Edit.OnChangeValue = [&](TValueEdit&) { ++Notifications; };
        PressKey(Edit, Case.Key, Case.Modifiers);
        EXPECT_EQ(Edit.Value(), Case.Value) << Case.Key << " " << Case.Modifiers;
        EXPECT_EQ(Notifications, 1);
    }
}

struct TFloatTextCase {
    const char* Text;
    bool SimpleValue;
    bool Valid;
    long double Value;
};

class FloatEditText : public testing::TestWithParam<TFloatTextCase> {};

TEST_P(FloatEditText, ParsesAsTyped)
{
    TFloatEdit Edit;
    Edit.SetMin(-1.1e1000L);
    Edit.SetMax(1.1e1000L);
    Edit.SetValue(7);
    Edit.SimpleValue = GetParam().SimpleValue;
    Edit.setText(GetParam().Text);
    EXPECT_EQ(Edit.ValidText(), GetParam().Valid) << GetParam().Text;
    EXPECT_EQ(Edit.Value(), GetParam().Value) << GetParam().Text;
}

INSTANTIATE_TEST_SUITE_P(ValueEdits, FloatEditText, testing::Values(
    TFloatTextCase{"1,5", true, true, 1.5L}, TFloatTextCase{"2*3", true, false, 7},
    TFloatTextCase{"2*3", false, true, 6}, TFloatTextCase{"1.1e1000", false, true, 1.1e1000L},
    TFloatTextCase{"1.2e1000", false, false, 1.1e1000L}, TFloatTextCase{"-1.1e1000", true, true, -1.1e1000L},
    TFloatTextCase{"0.1", false, true, 0.1L}, TFloatTextCase{"1/0", false, false, 1.1e1000L},
    TFloatTextCase{"0/0", false, false, 7}));

TEST(ValueEdits, FloatDisplayUsesTheFormat)
{
    TFloatEdit Edit;
    Edit.SetMin(-1.1e1000L);
    Edit.SetMax(1.1e1000L);
    Edit.SetValue(2.555L);
    EXPECT_EQ(Edit.text(), "2.56");
    Edit.SetFormatString("0.########");
    EXPECT_EQ(Edit.text(), "2.555");
    Edit.SetValue(1.1e1000L);
    EXPECT_EQ(Edit.text(), "1.1E1000");
}

// Drives a modal query: answers each shown form or error box in turn.
void AnswerModals(std::vector<std::function<void(QWidget&)>> Answers)
{
    auto Remaining = std::make_shared<std::vector<std::function<void(QWidget&)>>>(std::move(Answers));
    auto* Timer = new QTimer;
    QObject::connect(Timer, &QTimer::timeout, [Timer, Remaining, Last = std::make_shared<QWidget*>(nullptr)] {
        QWidget* Modal = QApplication::activeModalWidget();
        if (!Modal || Modal == *Last || !Modal->isVisible())
            return;
        *Last = Modal;
        if (Remaining->empty()) {
            Timer->deleteLater();
            return;
        }
        auto Answer = Remaining->front();
        Remaining->erase(Remaining->begin());
        Answer(*Modal);
        if (Remaining->empty())
            Timer->deleteLater();
    });
    Timer->start(10);
}

void Click(QWidget& Form, const char* Caption)
{
    for (QPushButton* Button : Form.findChildren<QPushButton*>())
        if (Button->text().remove('&') == Caption) {
            Button->click();
            return;
        }
    ADD_FAILURE() << "no button " << Caption;
}

TEST(ValueEdits, IntegerQueryAsksAgainUntilValid)
{
    QString Shown;
    AnswerModals({
        [](QWidget& Form) {
            Form.findChild<TIntegerEdit*>()->setText("300");
            Click(Form, "OK");
        },
        [&](QWidget& Box) {
            for (QLabel* Label : Box.findChildren<QLabel*>())
                if (!Label->text().isEmpty())
                    Shown = Label->text();
            Click(Box, "OK");
        },
        [](QWidget& Form) {
            Form.findChild<TIntegerEdit*>()->setText("64*2");
            Click(Form, "OK");
        },
    });
    std::int32_t Value = 100;
    EXPECT_TRUE(IntegerInputQuery("Thumbnail size", "Size:", Value, 32, 256, 0, 120));
    EXPECT_EQ(Shown, "Value not in allowed range: [32 - 256]");
    EXPECT_EQ(Value, 128);
}

TEST(ValueEdits, FloatQueryCancelKeepsTheValue)
{
    AnswerModals({[](QWidget& Form) {
        Form.findChild<TFloatEdit*>()->setText("5");
        Click(Form, "Cancel");
    }});
    long double Value = 2.5L;
    EXPECT_FALSE(FloatInputQuery("Ratio", "Ratio:", Value, 0, 1000, 0, 200));
    EXPECT_EQ(Value, 2.5L);
}

struct TProblemCase {
    const char* Text;
    const char* Problem;
};

class IntegerProblem : public testing::TestWithParam<TProblemCase> {};

TEST_P(IntegerProblem, ExplainsWhy)
{
    TIntegerEdit Edit;
    Edit.SetMin(32);
    Edit.SetMax(256);
    Edit.setText(GetParam().Text);
    EXPECT_EQ(IntegerEditProblem(Edit), QString::fromUtf8(GetParam().Problem));
}

INSTANTIATE_TEST_SUITE_P(ValueEdits, IntegerProblem, testing::Values(
    TProblemCase{"64", ""}, TProblemCase{"300", "Value not in allowed range: [32 - 256]"},
    TProblemCase{"40.5", "Value must be integer"}, TProblemCase{"", "Expression is empty"},
    TProblemCase{"0/0", "Invalid floating point operation"}, TProblemCase{"4+", "Value expected"}));

TEST(ValueEdits, FloatProblemUsesTheFormat)
{
    TFloatEdit Edit;
    Edit.SetMin(0.01L);
    Edit.SetMax(1e100L);
    Edit.setText("0");
    EXPECT_EQ(FloatEditProblem(Edit), "Value not in allowed range: [0.01 - 1E100]");
}

}  // namespace
}  // namespace tavrolin
