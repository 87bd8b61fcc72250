#include "ui/ValueEdits.h"

#include "expr/ExpressionEval.h"
#include "expr/ExpressionFormat.h"
#include "expr/NumberLiterals.h"
#include "platform/TextTable.h"
#include "ui/DialogUnits.h"
#include "ui/MessageDialog.h"
#include "ui/ProgramTexts.h"
#include "ui/StyleForm.h"

#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace tavrolin {

namespace {

constexpr int SpinButtonWidth = 15;

// The wheel router of one window: a turn over a list, a slider or a value edit with spin
// buttons that does not have the focus gives it the focus (and steps a slider or edit)
// instead of scrolling whatever has the focus.
class TWheelRouter : public QObject {
public:
    explicit TWheelRouter(QWidget* RoutedWindow) : QObject(RoutedWindow), Window(RoutedWindow)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* Object, QEvent* Event) override
    {
        if (Event->type() != QEvent::Wheel)
            return false;
        auto* Target = qobject_cast<QWidget*>(Object);
        auto* Wheel = static_cast<QWheelEvent*>(Event);
        // The event climbs the parents when ignored; route only its first delivery.
        if (!Target || Target->window() != Window ||
            QApplication::widgetAt(Wheel->globalPosition().toPoint()) != Target)
            return false;
        return Route(Target, Wheel->angleDelta().y());
    }

private:
    bool Route(QWidget* Target, int Delta)
    {
        for (QWidget* Control = Target; Control && Control != Window; Control = Control->parentWidget()) {
            const bool List = qobject_cast<QAbstractItemView*>(Control) || qobject_cast<QComboBox*>(Control);
            const bool Slider = qobject_cast<QAbstractSlider*>(Control) && !qobject_cast<QScrollBar*>(Control);
            auto* Edit = qobject_cast<TValueEdit*>(Control);
            if (!List && !Slider && !Edit) {
                if (Control->focusPolicy() != Qt::NoFocus)
                    return false;
                continue;
            }
            if (Control->hasFocus() || Window->focusWidget() == Control || Control->focusPolicy() == Qt::NoFocus ||
                !Control->isEnabled() || Delta == 0)
                return false;
            if (Edit && !Edit->HasSpinButton())
                return false;
            Control->setFocus(Qt::MouseFocusReason);
            if (Slider)
                static_cast<QAbstractSlider*>(Control)->triggerAction(
                    Delta > 0 ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd);
            else if (Edit)
                Edit->WheelStep(Delta > 0);
            return true;
        }
        return false;
    }

    QWidget* Window;
};

const char* const WheelRouterProperty = "TavrolinWheelRouter";

QString RangeMessage(const QString& Minimum, const QString& Maximum)
{
    return ProgramText("SValueRange", {Minimum, Maximum});
}

long double RoundToEven(long double Value) { return std::nearbyint(Value); }

// The evaluation's own message for a text that does not evaluate, else empty.
QString EvaluationProblem(const TValueEdit& Edit, long double& Result)
{
    try {
        Result = EvaluateExpression(Edit.text().toStdString(), Edit.SymbolTable, true);
        return {};
    } catch (const std::exception& Error) {
        return QString::fromUtf8(Error.what());
    }
}

}  // namespace

TValueEdit::TValueEdit(QWidget* Parent) : QLineEdit(Parent)
{
    connect(this, &QLineEdit::textChanged, this, &TValueEdit::TextChanged);
}

void TValueEdit::SetAlignment(Qt::Alignment Value)
{
    TextAlignment = Value;
    Wrap = 0;
    setAlignment(Value);
}

void TValueEdit::SetFocusOnMouseWheel(bool Value)
{
    WheelFocus = Value;
    if (Value)
        InstallWheelRouter();
}

void TValueEdit::InstallWheelRouter()
{
    QWidget* Window = window();
    if (!Window || Window->property(WheelRouterProperty).toBool())
        return;
    Window->setProperty(WheelRouterProperty, true);
    new TWheelRouter(Window);
}

bool TValueEdit::EvaluateText(long double& Result) const
{
    try {
        Result = EvaluateExpression(text().toStdString(), SymbolTable, true);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TValueEdit::DisplayText(const QString& Text)
{
    Displaying = true;
    setText(Text);
    Displaying = false;
    if (!Valid) {
        SetTextColor(QApplication::palette(this).color(QPalette::Text));
        Valid = true;
    }
    UpdateWrapAlignment();
}

void TValueEdit::MarkValid()
{
    if (Valid)
        return;
    SetTextColor(QApplication::palette(this).color(QPalette::Text));
    Valid = true;
}

void TValueEdit::MarkInvalid()
{
    if (!Valid)
        return;
    SetTextColor(InvalidTextColor);
    Valid = false;
}

void TValueEdit::NotifyChange()
{
    if (OnChangeValue)
        OnChangeValue(*this);
}

void TValueEdit::FinishSpin()
{
    setCursorPosition(int(text().size()));
    NotifyChange();
}

void TValueEdit::TextChanged()
{
    if (Displaying)
        return;
    ParseText();
    UpdateWrapAlignment();
}

void TValueEdit::SetTextColor(const QColor& Color)
{
    QPalette Palette = palette();
    Palette.setColor(QPalette::Text, Color);
    setPalette(Palette);
}

void TValueEdit::SetSpinButtonPresent(bool Present)
{
    if (Present == (SpinButton != nullptr))
        return;
    if (!Present) {
        delete SpinButton;
        SpinButton = UpButton = DownButton = nullptr;
        setTextMargins(0, 0, 0, 0);
        return;
    }
    SpinButton = new QWidget(this);
    SpinButton->setCursor(Qt::ArrowCursor);
    UpButton = new QToolButton(SpinButton);
    DownButton = new QToolButton(SpinButton);
    UpButton->setArrowType(Qt::UpArrow);
    DownButton->setArrowType(Qt::DownArrow);
    for (QToolButton* Button : {UpButton, DownButton}) {
        Button->setAutoRepeat(true);
        Button->setFocusPolicy(Qt::NoFocus);
        Button->setIconSize(QSize(7, 4));
    }
    connect(UpButton, &QToolButton::clicked, this, [this] { SpinUp(); });
    connect(DownButton, &QToolButton::clicked, this, [this] { SpinDown(); });
    setTextMargins(0, 0, SpinButtonWidth + 1, 0);
    PlaceSpinButton();
    SpinButton->show();
    if (WheelFocus && isVisible())
        InstallWheelRouter();
}

// At the right inside the frame; the upper half is (h + 1) / 2 high, the lower half
// starts one pixel above its bottom and fills the rest.
void TValueEdit::PlaceSpinButton()
{
    if (!SpinButton)
        return;
    const int Height = std::max(4, height() - 4);
    SpinButton->setGeometry(width() - 2 - SpinButtonWidth, 2, SpinButtonWidth, Height);
    const int UpperHeight = (Height + 1) / 2;
    UpButton->setGeometry(0, 0, SpinButtonWidth, UpperHeight);
    DownButton->setGeometry(0, UpperHeight - 1, SpinButtonWidth, Height - UpperHeight + 1);
}

// A right-aligned edit with spin buttons turns to left alignment while its text does not
// fit, so the caret stays visible beside the buttons.
void TValueEdit::UpdateWrapAlignment()
{
    if (!SpinButton || !(TextAlignment & Qt::AlignRight))
        return;
    const int Available = contentsRect().width() - SpinButtonWidth - 1 - 6;
    const bool Fits = fontMetrics().horizontalAdvance(text()) <= Available;
    if (!Fits && Wrap == 0) {
        const int Caret = cursorPosition();
        const bool Selection = hasSelectedText();
        setAlignment((TextAlignment & ~Qt::AlignHorizontal_Mask) | Qt::AlignLeft);
        if (!Selection)
            setCursorPosition(Caret);
        Wrap = int(text().size());
    } else if (Wrap != 0 && Fits && text().size() < Wrap) {
        setAlignment(TextAlignment);
        Wrap = 0;
    }
}

// The arrow keys step also with Shift (the fine step of a real edit) and on the keypad.
void TValueEdit::keyPressEvent(QKeyEvent* Event)
{
    const Qt::KeyboardModifiers Modifiers = Event->modifiers() & ~Qt::KeypadModifier;
    if (SpinButton && (Modifiers == Qt::NoModifier || Modifiers == Qt::ShiftModifier) &&
        (Event->key() == Qt::Key_Up || Event->key() == Qt::Key_Down)) {
        KeyStep = true;
        KeyStepShift = Modifiers == Qt::ShiftModifier;
        Event->key() == Qt::Key_Up ? SpinUp() : SpinDown();
        KeyStep = false;
        Event->accept();
        return;
    }
    QLineEdit::keyPressEvent(Event);
}

bool TValueEdit::ShiftHeld() const
{
    if (KeyStep)
        return KeyStepShift;
    return QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
}

void TValueEdit::wheelEvent(QWheelEvent* Event)
{
    const int Delta = Event->angleDelta().y();
    if (SpinButton && Delta != 0) {
        WheelStep(Delta > 0);
        Event->accept();
        return;
    }
    QLineEdit::wheelEvent(Event);
}

void TValueEdit::focusInEvent(QFocusEvent* Event)
{
    QLineEdit::focusInEvent(Event);
    if (!AutoSelect || hasSelectedText())
        return;
    // A mouse press would clear a selection made now; select after it.
    if (Event->reason() == Qt::MouseFocusReason)
        QTimer::singleShot(0, this, [this] {
            if (!hasSelectedText())
                selectAll();
        });
    else
        selectAll();
}

void TValueEdit::resizeEvent(QResizeEvent* Event)
{
    QLineEdit::resizeEvent(Event);
    PlaceSpinButton();
}

void TValueEdit::showEvent(QShowEvent* Event)
{
    QLineEdit::showEvent(Event);
    if (SpinButton && WheelFocus)
        InstallWheelRouter();
}

void TValueEdit::changeEvent(QEvent* Event)
{
    QLineEdit::changeEvent(Event);
    if (Event->type() == QEvent::FontChange)
        UpdateWrapAlignment();
}

// --- TIntegerEdit

TIntegerEdit::TIntegerEdit(QWidget* Parent) : TValueEdit(Parent) { Display(); }

void TIntegerEdit::Display() { DisplayText(QString::number(CurrentValue)); }

void TIntegerEdit::SetValue(std::int32_t NewValue)
{
    if (NewValue > MaxValue)
        NewValue = MaxValue;
    else if (NewValue < MinValue)
        NewValue = MinValue;
    CurrentValue = NewValue;
    Display();
}

void TIntegerEdit::SetMax(std::int32_t NewMax)
{
    MaxValue = NewMax;
    if (CurrentValue > MaxValue) {
        CurrentValue = MaxValue;
        Display();
    }
}

void TIntegerEdit::SetMin(std::int32_t NewMin)
{
    MinValue = NewMin;
    if (CurrentValue < MinValue) {
        CurrentValue = MinValue;
        Display();
    }
}

void TIntegerEdit::SetSpinIncrement(std::int32_t NewIncrement)
{
    Increment = NewIncrement;
    SetSpinButtonPresent(Increment != 0);
}

namespace {

std::int32_t Saturate(long long Value)
{
    return std::int32_t(std::clamp<long long>(Value, INT32_MIN, INT32_MAX));
}

}  // namespace

void TIntegerEdit::SpinUp()
{
    if (Increment == 0)
        return;
    const long long Step = std::llabs(Increment);
    SetValue(Saturate(Increment > 0 ? (long long)CurrentValue + Step : (long long)CurrentValue * Step));
    FinishSpin();
}

void TIntegerEdit::SpinDown()
{
    if (Increment == 0)
        return;
    const long long Step = std::llabs(Increment);
    SetValue(Saturate(Increment > 0 ? (long long)CurrentValue - Step : (long long)CurrentValue / Step));
    FinishSpin();
}

void TIntegerEdit::ParseText()
{
    long double Result = 0;
    bool Ok;
    if (SimpleValue) {
        Result = text().trimmed().toInt(&Ok);
    } else {
        Ok = EvaluateText(Result);
        if (Ok) {
            const long double Whole = RoundToEven(Result);
            Ok = std::fabs(Result - Whole) <= 0.0001L;
            Result = Whole;
        }
    }
    if (!Ok) {
        if (ValidText()) {
            MarkInvalid();
            NotifyChange();
        }
        return;
    }
    if (Result >= MinValue && Result <= MaxValue) {
        MarkValid();
        CurrentValue = std::int32_t(Result);
        NotifyChange();
        return;
    }
    MarkInvalid();
    const std::int32_t Limited = Result < MinValue ? MinValue : MaxValue;
    if (Limited != CurrentValue) {
        CurrentValue = Limited;
        NotifyChange();
    }
}

QString IntegerEditProblem(const TIntegerEdit& Edit)
{
    if (Edit.ValidText())
        return {};
    long double Result = 0;
    if (Edit.SimpleValue) {
        bool Ok;
        Result = Edit.text().trimmed().toInt(&Ok);
        if (!Ok)
            return ProgramText("SValueInteger");
    } else {
        const QString Problem = EvaluationProblem(Edit, Result);
        if (!Problem.isEmpty())
            return Problem;
        if (std::fabs(Result - RoundToEven(Result)) > 0.0001L)
            return ProgramText("SValueInteger");
    }
    return RangeMessage(QString::number(Edit.Min()), QString::number(Edit.Max()));
}

// --- TFloatEdit

TFloatEdit::TFloatEdit(QWidget* Parent) : TValueEdit(Parent) { Display(); }

QString TFloatEdit::FormatValue(long double V) const
{
    return QString::fromStdString(FormatFloat(V, Format.toStdString(), UserNumberSeparators()));
}

void TFloatEdit::Display() { DisplayText(FormatValue(CurrentValue)); }

void TFloatEdit::SetValue(long double NewValue)
{
    if (std::isnan(NewValue) || NewValue > MaxValue)
        NewValue = MaxValue;
    else if (NewValue < MinValue)
        NewValue = MinValue;
    if (NewValue == CurrentValue && ValidText())
        return;
    CurrentValue = NewValue;
    Display();
}

void TFloatEdit::SetMax(long double NewMax)
{
    MaxValue = NewMax;
    if (CurrentValue > MaxValue) {
        CurrentValue = MaxValue;
        Display();
    }
}

void TFloatEdit::SetMin(long double NewMin)
{
    MinValue = NewMin;
    if (CurrentValue < MinValue) {
        CurrentValue = MinValue;
        Display();
    }
}

void TFloatEdit::SetSpinIncrement(long double NewIncrement)
{
    Increment = NewIncrement;
    SetSpinButtonPresent(Increment != 0);
}

void TFloatEdit::SetFormatString(const QString& NewFormat)
{
    Format = NewFormat;
    Display();
}

void TFloatEdit::SpinUp()
{
    if (Increment == 0)
        return;
    const bool Fine = ShiftHeld();
    SetValue(Increment > 0 ? CurrentValue + (Fine ? Increment / 10 : Increment) : CurrentValue * -Increment);
    FinishSpin();
}

void TFloatEdit::SpinDown()
{
    if (Increment == 0)
        return;
    const bool Fine = ShiftHeld();
    SetValue(Increment > 0 ? CurrentValue - (Fine ? Increment / 10 : Increment) : CurrentValue / -Increment);
    FinishSpin();
}

void TFloatEdit::ParseText()
{
    long double Result = 0;
    bool Ok;
    if (SimpleValue)
        Ok = ParseDecimalLiteral(text().trimmed().toStdString(), Result);
    else
        Ok = EvaluateText(Result);
    if (!Ok) {
        if (ValidText()) {
            MarkInvalid();
            NotifyChange();
        }
        return;
    }
    if (Result >= MinValue && Result <= MaxValue) {
        MarkValid();
        CurrentValue = Result;
        NotifyChange();
        return;
    }
    MarkInvalid();
    const long double Limited = Result < MinValue ? MinValue : MaxValue;
    if (Limited != CurrentValue) {
        CurrentValue = Limited;
        NotifyChange();
    }
}

QString FloatEditProblem(const TFloatEdit& Edit)
{
    if (Edit.ValidText())
        return {};
    long double Result = 0;
    if (Edit.SimpleValue) {
        if (!ParseDecimalLiteral(Edit.text().trimmed().toStdString(), Result))
            return ProgramText(ExpressionMessages::InvalidNumber);
    } else {
        const QString Problem = EvaluationProblem(Edit, Result);
        if (!Problem.isEmpty())
            return Problem;
    }
    return RangeMessage(Edit.FormatValue(Edit.Min()), Edit.FormatValue(Edit.Max()));
}

// --- Query dialogs

namespace {

// The input query's layout with a value edit in place of the line edit.
class TValueQueryForm : public TStyleForm {
public:
    TValueQueryForm(const QString& Caption, const QString& PromptText, TValueEdit* ValueEdit, int Width)
        : TStyleForm(DefaultOwnerWindow(), bcBuiltInCode), Edit(ValueEdit)
    {
        setFont(QApplication::font("QMessageBox"));
        UseThemedBackground = true;
        setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                       Qt::WindowCloseButtonHint);
        setWindowTitle(Caption);
        const TDialogUnits Units(font());
        auto* Prompt = new QLabel(this);
        Prompt->setTextFormat(Qt::PlainText);
        Prompt->setText(PromptText);
        Prompt->move(Units.X(8), Units.Y(8));
        Prompt->adjustSize();
        // A prompt longer than the designed width (a translation) widens the window.
        const int ClientWidth = std::max(Units.X(Width), Prompt->width() + 2 * Units.X(8));
        Edit->setParent(this);
        Edit->setObjectName(QStringLiteral("Edit"));
        const int EditTop = Prompt->y() + Prompt->height() + Units.Y(3);
        Edit->setGeometry(Units.X(8), EditTop, ClientWidth - 2 * Units.X(8), Edit->sizeHint().height());
        const int ButtonWidth = Units.X(50), ButtonHeight = Units.Y(14);
        const int ButtonTop = Edit->y() + Edit->height() + Units.Y(9);
        const int Centre = ClientWidth / 2;
        auto* OkButton = new QPushButton(ProgramText("SMsgDlgOK"), this);
        OkButton->setObjectName(QStringLiteral("OkButton"));
        OkButton->setGeometry(Centre - Units.X(2) - ButtonWidth, ButtonTop, ButtonWidth, ButtonHeight);
        OkButton->setDefault(true);
        auto* CancelButton = new QPushButton(ProgramText("SCancel"), this);
        CancelButton->setObjectName(QStringLiteral("CancelButton"));
        CancelButton->setGeometry(Centre + Units.X(2), ButtonTop, ButtonWidth, ButtonHeight);
        SetCancelButton(CancelButton);
        connect(OkButton, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
        connect(CancelButton, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
        setFixedSize(ClientWidth, ButtonTop + ButtonHeight + Units.Y(8));
    }

    // Shows the form until the entry is valid (true) or the user cancels (false); every
    // invalid OK explains why in an error box.
    bool AskUntilValid(const std::function<QString()>& Problem)
    {
        CenterOnScreen(this);
        for (;;) {
            Edit->selectAll();
            Edit->setFocus();
            if (ShowModal() != mrOk)
                return false;
            const QString Message = Problem();
            if (Message.isEmpty())
                return true;
            MessageDialog(Message, mtError, mbOKOnly);
        }
    }

private:
    TValueEdit* Edit;
};

}  // namespace

bool IntegerInputQuery(const QString& Caption, const QString& Prompt, std::int32_t& Value, std::int32_t Minimum,
                       std::int32_t Maximum, std::int32_t SpinIncrement, int Width,
                       const std::function<void(TValueEdit&)>& OnChange)
{
    auto* Edit = new TIntegerEdit;
    TValueQueryForm Form(Caption, Prompt, Edit, Width);
    Edit->SetMin(Minimum);
    Edit->SetMax(Maximum);
    Edit->SetValue(Value);
    Edit->SetSpinIncrement(SpinIncrement);
    Edit->OnChangeValue = OnChange;
    if (!Form.AskUntilValid([Edit] { return IntegerEditProblem(*Edit); }))
        return false;
    Value = Edit->Value();
    return true;
}

bool FloatInputQuery(const QString& Caption, const QString& Prompt, long double& Value, long double Minimum,
                     long double Maximum, long double SpinIncrement, int Width)
{
    auto* Edit = new TFloatEdit;
    TValueQueryForm Form(Caption, Prompt, Edit, Width);
    Edit->SetMin(Minimum);
    Edit->SetMax(Maximum);
    Edit->SetValue(Value);
    Edit->SetSpinIncrement(SpinIncrement);
    if (!Form.AskUntilValid([Edit] { return FloatEditProblem(*Edit); }))
        return false;
    Value = Edit->Value();
    return true;
}

}  // namespace tavrolin
