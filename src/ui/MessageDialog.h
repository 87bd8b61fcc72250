#pragma once
// The program's message boxes: standard buttons or caller-given captions, laid out in
// dialog units of the box's font, with the default and Escape buttons fixed by rule.

#include "ui/StyleForm.h"

#include <QStringList>

#include <cstdint>
#include <memory>

class QPushButton;

namespace tavrolin {

enum TMsgDlgType : int { mtWarning = 0, mtError = 1, mtInformation = 2, mtConfirmation = 3, mtCustom = 4 };

// The standard buttons, in their order left to right; a set is a bit mask of them.
enum TMsgDlgBtn : int {
    mbYes = 0, mbNo, mbYesToAll, mbNoToAll, mbAll, mbOK, mbRetry, mbIgnore, mbAbort, mbCancel, mbHelp,
};
constexpr int MsgDlgButtonCount = 11;
using TMsgDlgButtons = std::uint16_t;

constexpr TMsgDlgButtons ButtonBit(TMsgDlgBtn Button) { return TMsgDlgButtons(1u << Button); }
constexpr TMsgDlgButtons mbOKOnly = 32;
constexpr TMsgDlgButtons mbYesNo = 3;
constexpr TMsgDlgButtons mbOKCancel = 544;
constexpr TMsgDlgButtons mbYesNoCancel = 515;
constexpr TMsgDlgButtons mbYesNoYesToAllCancel = 519;
constexpr TMsgDlgButtons mbYesAllNoAllCancel = 527;

class TMessageForm : public TStyleForm {
    Q_OBJECT
public:
    explicit TMessageForm(QWidget* Owner);

    QPushButton* DefaultButton = nullptr;
    std::vector<QPushButton*> Buttons;
    QString Message;
};

// The box of MessageDialog, built but not shown.
std::unique_ptr<TMessageForm> CreateMessageForm(const QString& Message, TMsgDlgType Type, TMsgDlgButtons Buttons);
// The box of CustomButtonDialog, built but not shown.
std::unique_ptr<TMessageForm> CreateCustomButtonForm(const QString& Message, TMsgDlgType Type,
                                                     const QStringList& Captions, int CancelNumber);

// Shows a box and gives its modal result (mrYes, mrNo, ...); the close box gives mrCancel.
int MessageDialog(const QString& Message, TMsgDlgType Type, TMsgDlgButtons Buttons, int HelpContext = 0);
// As MessageDialog; X and Y place the box when not negative, else it is centred.
int MessageDialogPos(const QString& Message, TMsgDlgType Type, TMsgDlgButtons Buttons, int HelpContext,
                     int X, int Y);
// The 1-based number of the button pressed, 0 when the box was closed otherwise.
// Escape presses button clamp(CancelNumber, 1, count); pass 10000 for the last one.
int CustomButtonDialog(const QString& Message, TMsgDlgType Type, const QStringList& Captions, int CancelNumber);
void ShowMessageBox(const QString& Message);

}  // namespace tavrolin
