#include "app/ShiftSpeedbutton.h"

#include "ui/StyleForm.h"

#include <QAction>
#include <QStyleOptionToolButton>
#include <QStylePainter>

#include <algorithm>

namespace tavrolin {

namespace {

constexpr int CaptionMargin = 12;  // room the style's frame takes around a caption
constexpr int RoundingSlack = 2;   // whole-pixel advances may round a caption's width down

}  // namespace

TShiftState ShiftStateOf(Qt::KeyboardModifiers Modifiers)
{
    TShiftState State = 0;
    if (Modifiers & Qt::ShiftModifier)
        State |= ssShift;
    if (Modifiers & Qt::AltModifier)
        State |= ssAlt;
    if (Modifiers & Qt::ControlModifier)
        State |= ssCtrl;
    return State;
}

TShiftState ShiftStateOfKey(int Key)
{
    switch (Key) {
    case Qt::Key_Shift: return ssShift;
    case Qt::Key_Alt: return ssAlt;
    case Qt::Key_Control: return ssCtrl;
    default: return 0;
    }
}

QString ShiftButtonCaption(const QAction& Action)
{
    const QKeySequence Shortcut = Action.shortcut();
    const QString Caption = PlainCaption(Action.text());
    if (Shortcut.isEmpty())
        return Caption;
    const QKeySequence Key(Shortcut[0].key());
    return Key.toString(QKeySequence::PortableText) + QStringLiteral(": ") + Caption;
}

QAction* SelectShiftAction(const std::vector<QAction*>& Actions, TShiftState State)
{
    for (QAction* Action : Actions) {
        const QKeySequence Shortcut = Action->shortcut();
        const TShiftState Held = Shortcut.isEmpty() ? 0 : ShiftStateOf(Shortcut[0].keyboardModifiers());
        if ((Held & State) == State)
            return Action;
    }
    return nullptr;
}

int ShiftButtonWidth(const QWidget* Widget)
{
    return 125 * Widget->logicalDpiX() / 96;
}

TShiftSpeedButton::TShiftSpeedButton(std::vector<QAction*> ButtonActions, QWidget* Parent)
    : QToolButton(Parent), Actions(std::move(ButtonActions))
{
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setFocusPolicy(Qt::NoFocus);
    KnownCaptionWidth = CaptionWidth();
    setFixedSize(NaturalWidth(), 20 * logicalDpiY() / 96);
    for (QAction* Action : Actions)
        connect(Action, &QAction::changed, this, [this, Action] {
            if (Action == Current)
                Refresh();
            // Most changes only enable or disable; a new caption (a language file) may need room.
            if (const int Width = CaptionWidth(); Width != KnownCaptionWidth) {
                KnownCaptionWidth = Width;
                emit CaptionWidthChanged();
            }
        });
    connect(this, &QToolButton::clicked, this, [this] {
        if (Current && Current->isEnabled())
            Current->trigger();
    });
    SetModifierState(0);
}

int TShiftSpeedButton::NaturalWidth() const
{
    return std::max(ShiftButtonWidth(this), CaptionWidth());
}

int TShiftSpeedButton::CaptionWidth() const
{
    int Width = 0;
    for (const QAction* Action : Actions)
        Width = std::max(Width, fontMetrics().horizontalAdvance(ShiftButtonCaption(*Action)) + CaptionMargin +
                                    RoundingSlack);
    return Width;
}

void TShiftSpeedButton::paintEvent(QPaintEvent*)
{
    QStylePainter Painter(this);
    QStyleOptionToolButton Option;
    initStyleOption(&Option);
    Option.text = fontMetrics().elidedText(Option.text, Qt::ElideRight, width() - CaptionMargin);
    Painter.drawComplexControl(QStyle::CC_ToolButton, Option);
}

void TShiftSpeedButton::SetModifierState(TShiftState State)
{
    Current = SelectShiftAction(Actions, State);
    Refresh();
}

void TShiftSpeedButton::Refresh()
{
    setText(Current ? ShiftButtonCaption(*Current) : QString());
    setToolTip(Current ? Current->statusTip() : QString());
    setEnabled(Current && Current->isEnabled());
}

}  // namespace tavrolin
