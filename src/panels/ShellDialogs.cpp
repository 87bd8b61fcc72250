#include "panels/ShellDialogs.h"

#include "ui/MessageDialog.h"
#include "ui/ProgramTexts.h"
#include "ui/ProgressIndicator.h"

#include <QLabel>
#include <QProgressBar>

#include <algorithm>
#include <climits>

namespace tavrolin {

namespace {

QString CustomCaption(TAnswer Answer)
{
    switch (Answer) {
    case TAnswer::anYes: return ProgramText("SMsgDlgYes");
    case TAnswer::anNo: return ProgramText("SMsgDlgNo");
    case TAnswer::anYesToAll: return ProgramText("SMsgDlgYesToAll");
    case TAnswer::anNoToAll: return ProgramText("SMsgDlgNoToAll");
    case TAnswer::anRename: return ProgramText("SAnswerRename");
    case TAnswer::anRenameAll: return ProgramText("SAnswerRenameAll");
    case TAnswer::anOK: return ProgramText("SMsgDlgOK");
    case TAnswer::anCancel: break;
    }
    return ProgramText("SCancel");
}

struct TStandardButton {
    TAnswer Answer;
    TMsgDlgBtn Button;
    int Result;
};
constexpr TStandardButton StandardButtons[] = {
    {TAnswer::anYes, mbYes, mrYes},           {TAnswer::anNo, mbNo, mrNo},
    {TAnswer::anYesToAll, mbYesToAll, mrYesToAll}, {TAnswer::anNoToAll, mbNoToAll, mrNoToAll},
    {TAnswer::anOK, mbOK, mrOk},              {TAnswer::anCancel, mbCancel, mrCancel},
};

int Clamped(std::int64_t Value)
{
    return int(std::clamp<std::int64_t>(Value, 0, INT_MAX));
}

}  // namespace

TAnswer TDialogQuestions::Ask(TQuestionStyle Style, const std::string& Message, const std::vector<TAnswer>& Choices)
{
    const QString Text = QString::fromUtf8(Message.data(), qsizetype(Message.size()));
    if (Style == TQuestionStyle::qsCustomButtons) {
        QStringList Captions;
        for (TAnswer Choice : Choices)
            Captions << CustomCaption(Choice);
        const int Pressed = CustomButtonDialog(Text, mtConfirmation, Captions, 10000);
        return Pressed >= 1 && Pressed <= int(Choices.size()) ? Choices[std::size_t(Pressed - 1)] : TAnswer::anCancel;
    }
    TMsgDlgButtons Buttons = 0;
    for (TAnswer Choice : Choices)
        for (const TStandardButton& Standard : StandardButtons)
            if (Standard.Answer == Choice)
                Buttons |= ButtonBit(Standard.Button);
    const int Result = MessageDialog(Text, mtConfirmation, Buttons);
    for (const TStandardButton& Standard : StandardButtons)
        if (Standard.Result == Result)
            return Standard.Answer;
    return TAnswer::anCancel;
}

void TDialogQuestions::Inform(TReportKind Kind, const std::string& Message)
{
    MessageDialog(QString::fromUtf8(Message.data(), qsizetype(Message.size())),
                  Kind == TReportKind::rkError ? mtError : mtInformation, mbOKOnly);
}

void TProgressFormReporter::SetMaximum(std::int64_t Maximum)
{
    Form.ProgressBar->setMaximum(std::max(1, Clamped(Maximum)));
}

void TProgressFormReporter::SetPosition(std::int64_t Position)
{
    Form.ProgressBar->setValue(std::min(Clamped(Position), Form.ProgressBar->maximum()));
}

void TProgressFormReporter::SetLabel(const std::string& Text)
{
    Form.Label1->setText(QString::fromUtf8(Text.data(), qsizetype(Text.size())));
}

void TProgressFormReporter::ShowFileProgress(std::int64_t Maximum)
{
    Form.FileProgress->setMaximum(std::max(1, Clamped(Maximum)));
    Form.FileProgress->setValue(0);
    Form.FileProgress->show();
    Form.ETALabel->setText(QString());
    Form.ETALabel->show();
}

void TProgressFormReporter::SetFileProgress(std::int64_t Position, const std::string& RemainingText)
{
    Form.FileProgress->setValue(std::min(Clamped(Position), Form.FileProgress->maximum()));
    // Before the first block there is nothing to estimate from.
    Form.ETALabel->setText(Position > 0 ? QString::fromStdString(RemainingText) : QString());
}

void TProgressFormReporter::HideFileProgress()
{
    Form.FileProgress->hide();
    Form.ETALabel->hide();
}

bool TProgressFormReporter::CheckAbort()
{
    return Form.CheckAbort();
}

}  // namespace tavrolin
