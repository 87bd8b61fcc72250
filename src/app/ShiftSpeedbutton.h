#pragma once
// TShiftSpeedButton: a flat bottom-bar button with an ordered list of actions. For the
// modifiers held it shows the first action whose shortcut holds all of them, captioned
// "<key>: <caption>" (for example "F5: Copy"); with none fitting it is blank.

#include <QToolButton>

#include <vector>

class QAction;

namespace tavrolin {

// The modifier set shown on the bottom bar.
enum TShiftStateBit : unsigned { ssShift = 1, ssAlt = 2, ssCtrl = 4 };
using TShiftState = unsigned;

TShiftState ShiftStateOf(Qt::KeyboardModifiers Modifiers);
// The modifier bit of a key (Shift, Ctrl or Alt), 0 for other keys.
TShiftState ShiftStateOfKey(int Key);

// "F5: Copy": the key without modifiers, ": " and the caption without "&" and "...".
QString ShiftButtonCaption(const QAction& Action);
// First action whose shortcut holds every modifier of State; null when none does.
QAction* SelectShiftAction(const std::vector<QAction*>& Actions, TShiftState State);

class TShiftSpeedButton : public QToolButton {
    Q_OBJECT
public:
    TShiftSpeedButton(std::vector<QAction*> Actions, QWidget* Parent);

    void SetModifierState(TShiftState State);
    QAction* CurrentAction() const { return Current; }
    // The designed width, or what its longest caption needs where that is more.
    int NaturalWidth() const;
    // What its longest caption needs.
    int CaptionWidth() const;

signals:
    void CaptionWidthChanged();

protected:
    // A caption wider than the button is cut with an ellipsis; the tool tip names the command.
    void paintEvent(QPaintEvent* Event) override;

private:
    void Refresh();

    std::vector<QAction*> Actions;
    QAction* Current = nullptr;
    int KnownCaptionWidth = 0;
};

// Width of a bottom-bar button at the screen's resolution.
int ShiftButtonWidth(const QWidget* Widget);

}  // namespace tavrolin
