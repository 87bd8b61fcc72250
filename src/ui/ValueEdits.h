#pragma once
// Numeric input fields: TIntegerEdit (32-bit) and TFloatEdit (extended precision). The
// text may be any expression, so a size field accepts 10*kb. The value stays inside
// [Min, Max]; text that is not a valid value in range is shown in InvalidTextColor and
// leaves the last valid value (or the nearest limit). Optional spin buttons step the
// value by adding or multiplying; the arrow keys and the mouse wheel step it too.

#include <QColor>
#include <QLineEdit>
#include <QPointer>

#include <cstdint>
#include <functional>

class QToolButton;

namespace tavrolin {

class TSymbolTable;

class TValueEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TValueEdit(QWidget* Parent = nullptr);

    // Called when the value or its validity changes; never when code sets Value.
    std::function<void(TValueEdit& Sender)> OnChangeValue;
    // Only plain numbers are accepted, no expressions.
    bool SimpleValue = false;
    QColor InvalidTextColor = QColor(128, 0, 0);
    // Select the whole text on focus when nothing is selected.
    bool AutoSelect = true;
    // The table the text is evaluated in; GlobalSymbolTable when null.
    TSymbolTable* SymbolTable = nullptr;

    void SetAlignment(Qt::Alignment Value);
    Qt::Alignment Alignment() const { return TextAlignment; }
    // The mouse wheel acts on the value edit, list or slider under the pointer of the
    // window, which gets the focus.
    void SetFocusOnMouseWheel(bool Value);
    bool FocusOnMouseWheel() const { return WheelFocus; }

    // The text currently shows a valid value in range.
    bool ValidText() const { return Valid; }
    // The text length at which a right-aligned edit with spin buttons turned to left
    // alignment; 0 when it did not.
    int WrapLength() const { return Wrap; }
    bool HasSpinButton() const { return SpinButton != nullptr; }

    virtual void SpinUp() = 0;
    virtual void SpinDown() = 0;
    // One wheel step: up spins up.
    void WheelStep(bool Up) { Up ? SpinUp() : SpinDown(); }

protected:
    // Evaluates the text: the result, or false when the text is not a valid number.
    bool EvaluateText(long double& Result) const;
    // Sets the text without parsing it and marks it valid.
    void DisplayText(const QString& Text);
    // The outcome of parsing changed text, as the derived edits decide it.
    void MarkValid();
    void MarkInvalid();
    void NotifyChange();
    // Spin steps move the caret to the end and always notify.
    void FinishSpin();
    void SetSpinButtonPresent(bool Present);
    virtual void ParseText() = 0;
    // Shift is held for the step being made: from the key event for an arrow key, else
    // the keyboard's state.
    bool ShiftHeld() const;

    void keyPressEvent(QKeyEvent* Event) override;
    void wheelEvent(QWheelEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void showEvent(QShowEvent* Event) override;
    void changeEvent(QEvent* Event) override;

private:
    void TextChanged();
    void SetTextColor(const QColor& Color);
    void PlaceSpinButton();
    void UpdateWrapAlignment();
    void InstallWheelRouter();

    QWidget* SpinButton = nullptr;
    QToolButton* UpButton = nullptr;
    QToolButton* DownButton = nullptr;
    Qt::Alignment TextAlignment = Qt::AlignLeft;
    bool WheelFocus = true;
    bool Valid = true;
    bool Displaying = false;
    bool KeyStep = false;
    bool KeyStepShift = false;
    int Wrap = 0;
};

class TIntegerEdit : public TValueEdit {
    Q_OBJECT
public:
    explicit TIntegerEdit(QWidget* Parent = nullptr);

    std::int32_t Value() const { return CurrentValue; }
    void SetValue(std::int32_t NewValue);
    std::int32_t Max() const { return MaxValue; }
    void SetMax(std::int32_t NewMax);
    std::int32_t Min() const { return MinValue; }
    void SetMin(std::int32_t NewMin);
    std::int32_t SpinIncrement() const { return Increment; }
    void SetSpinIncrement(std::int32_t NewIncrement);

    void SpinUp() override;
    void SpinDown() override;

protected:
    void ParseText() override;

private:
    void Display();
    std::int32_t CurrentValue = 0;
    std::int32_t MaxValue = 100;
    std::int32_t MinValue = 0;
    std::int32_t Increment = 0;
};

class TFloatEdit : public TValueEdit {
    Q_OBJECT
public:
    explicit TFloatEdit(QWidget* Parent = nullptr);

    long double Value() const { return CurrentValue; }
    void SetValue(long double NewValue);
    long double Max() const { return MaxValue; }
    void SetMax(long double NewMax);
    long double Min() const { return MinValue; }
    void SetMin(long double NewMin);
    long double SpinIncrement() const { return Increment; }
    void SetSpinIncrement(long double NewIncrement);
    const QString& FormatString() const { return Format; }
    void SetFormatString(const QString& NewFormat);
    // The value as the edit displays it.
    QString FormatValue(long double V) const;

    void SpinUp() override;
    void SpinDown() override;

protected:
    void ParseText() override;

private:
    void Display();
    long double CurrentValue = 0;
    long double MaxValue = 100;
    long double MinValue = 0;
    long double Increment = 0;
    QString Format = QStringLiteral("0.##");
};

// Why the text of an edit is not accepted: the evaluation's own message, "Value must be
// integer", or "Value not in allowed range: [min - max]". Empty when it is valid.
QString IntegerEditProblem(const TIntegerEdit& Edit);
QString FloatEditProblem(const TFloatEdit& Edit);

// Modal queries that ask again until the entry is valid or the user cancels. True on
// OK, with Value set; Value is unchanged otherwise. Width is in dialog units.
bool IntegerInputQuery(const QString& Caption, const QString& Prompt, std::int32_t& Value, std::int32_t Minimum,
                       std::int32_t Maximum, std::int32_t SpinIncrement = 0, int Width = 160,
                       const std::function<void(TValueEdit&)>& OnChange = {});
bool FloatInputQuery(const QString& Caption, const QString& Prompt, long double& Value, long double Minimum,
                     long double Maximum, long double SpinIncrement = 0, int Width = 160);

}  // namespace tavrolin
