#include "ui/InputQuery.h"
#include "ui/MessageDialog.h"
#include "ui/ProgressIndicator.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace tavrolin;

namespace {

enum class TAnswer { Enter, Escape, CloseBox, EscapeThenCloseBox };

void PressKey(QWidget* Dialog, int Key)
{
    QWidget* Target = Dialog->focusWidget() ? Dialog->focusWidget() : Dialog;
    QKeyEvent Press(QEvent::KeyPress, Key, Qt::NoModifier);
    QApplication::sendEvent(Target, &Press);
    QKeyEvent Release(QEvent::KeyRelease, Key, Qt::NoModifier);
    QApplication::sendEvent(Target, &Release);
}

// Answers the next modal box as the user would, once it is shown.
void AnswerNextBox(TAnswer Answer, std::function<void(QWidget*)> Before = {})
{
    QTimer::singleShot(0, [Answer, Before] {
        QWidget* Box = QApplication::activeModalWidget();
        ASSERT_NE(Box, nullptr);
        if (Before)
            Before(Box);
        switch (Answer) {
        case TAnswer::Enter: PressKey(Box, Qt::Key_Return); break;
        case TAnswer::Escape: PressKey(Box, Qt::Key_Escape); break;
        case TAnswer::CloseBox: Box->close(); break;
        case TAnswer::EscapeThenCloseBox:
            PressKey(Box, Qt::Key_Escape);
            EXPECT_TRUE(Box->isVisible()) << "Escape closed a box without an Escape button";
            Box->close();
            break;
        }
    });
}

struct TResultCase {
    const char* Name;
    TMsgDlgButtons Buttons;
    TAnswer Answer;
    int Expected;
};

class MessageDialogResult : public testing::TestWithParam<TResultCase> {};

}  // namespace

TEST_P(MessageDialogResult, AnswersAsTheRulesSay)
{
    const TResultCase& Case = GetParam();
    AnswerNextBox(Case.Answer);
    EXPECT_EQ(MessageDialog(QStringLiteral("Message"), mtConfirmation, Case.Buttons), Case.Expected);
}

constexpr TMsgDlgButtons RetryIgnoreAbort = ButtonBit(mbRetry) | ButtonBit(mbIgnore) | ButtonBit(mbAbort);

INSTANTIATE_TEST_SUITE_P(
    Cases, MessageDialogResult,
    testing::Values(TResultCase{"YesNoEnter", mbYesNo, TAnswer::Enter, mrYes},
                    TResultCase{"YesNoEscape", mbYesNo, TAnswer::Escape, mrNo},
                    TResultCase{"YesNoCloseBox", mbYesNo, TAnswer::CloseBox, mrCancel},
                    TResultCase{"OKCancelEnter", mbOKCancel, TAnswer::Enter, mrOk},
                    TResultCase{"OKCancelEscape", mbOKCancel, TAnswer::Escape, mrCancel},
                    TResultCase{"OKEscape", mbOKOnly, TAnswer::Escape, mrOk},
                    TResultCase{"YesNoCancelEscape", mbYesNoCancel, TAnswer::Escape, mrCancel},
                    TResultCase{"YesAllNoAllCancelEnter", mbYesAllNoAllCancel, TAnswer::Enter, mrYes},
                    TResultCase{"RetryIgnoreAbortEnter", RetryIgnoreAbort, TAnswer::Enter, mrRetry},
                    TResultCase{"RetryIgnoreAbortEscapeDoesNothing", RetryIgnoreAbort,
                                TAnswer::EscapeThenCloseBox, mrCancel}),
    [](const testing::TestParamInfo<TResultCase>& Info) { return std::string(Info.param.Name); });

TEST(MessageDialog, ButtonsInTheirOrderWithDefaultAndEscapeRoles)
{
    struct TCase {
        TMsgDlgButtons Buttons;
        QStringList Captions;
        QString Default;  // empty: none
        QString Escape;
    };
    const TCase Cases[] = {
        {mbYesNo, {"&Yes", "&No"}, "&Yes", "&No"},
        {mbOKCancel, {"OK", "Cancel"}, "OK", "Cancel"},
        {RetryIgnoreAbort, {"&Retry", "&Ignore", "&Abort"}, "&Retry", ""},
        {0x7FF,
         {"&Yes", "&No", "Yes to &All", "N&o to All", "&All", "OK", "&Retry", "&Ignore", "&Abort", "Cancel", "&Help"},
         "OK", "Cancel"},
        {ButtonBit(mbIgnore) | ButtonBit(mbAbort), {"&Ignore", "&Abort"}, "", ""},
    };
    for (const TCase& Case : Cases) {
        auto Form = CreateMessageForm(QStringLiteral("Text"), mtWarning, Case.Buttons);
        QStringList Captions;
        int PreviousX = -1;
        for (QPushButton* Button : Form->Buttons) {
            Captions << Button->text();
            EXPECT_GT(Button->x(), PreviousX);
            PreviousX = Button->x();
        }
        EXPECT_EQ(Captions, Case.Captions);
        EXPECT_EQ(Form->DefaultButton ? Form->DefaultButton->text() : QString(), Case.Default);
        EXPECT_EQ(Form->GetCancelButton() ? Form->GetCancelButton()->text() : QString(), Case.Escape);
    }
}

TEST(MessageDialog, CaptionFollowsTheType)
{
    SetApplicationTitle(QStringLiteral("Tavrolin"));
    const std::pair<TMsgDlgType, QString> Cases[] = {
        {mtWarning, "Warning"}, {mtError, "Error"}, {mtInformation, "Information"},
        {mtConfirmation, "Confirm"}, {mtCustom, "Tavrolin"}};
    for (const auto& [Type, Caption] : Cases)
        EXPECT_EQ(CreateMessageForm(QStringLiteral("x"), Type, mbOKOnly)->windowTitle(), Caption);
}

TEST(MessageDialog, LongTextWrapsAtHalfTheScreenAndShowsAmpersands)
{
    const QString Long = QStringLiteral("word & ").repeated(400);
    auto Form = CreateMessageForm(Long, mtInformation, mbOKOnly);
    auto* Label = Form->findChild<QLabel*>(QStringLiteral("Message"));
    ASSERT_NE(Label, nullptr);
    EXPECT_EQ(Label->text(), Long);
    EXPECT_EQ(Label->textFormat(), Qt::PlainText);
    EXPECT_LE(Label->width(), QGuiApplication::primaryScreen()->geometry().width() / 2 + 1);
    EXPECT_GT(Label->height(), Label->fontMetrics().height() * 3);
}

struct TCustomCase {
    const char* Name;
    int CancelNumber;
    TAnswer Answer;
    int Expected;
};

class CustomButtonResult : public testing::TestWithParam<TCustomCase> {};

TEST_P(CustomButtonResult, GivesTheButtonNumber)
{
    const TCustomCase& Case = GetParam();
    AnswerNextBox(Case.Answer);
    EXPECT_EQ(CustomButtonDialog(QStringLiteral("Which?"), mtConfirmation, {"&First", "&Second", "&Third"},
                                 Case.CancelNumber),
              Case.Expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, CustomButtonResult,
                         testing::Values(TCustomCase{"EnterPressesTheFirst", 10000, TAnswer::Enter, 1},
                                         TCustomCase{"EscapeWithCancelNumber10000", 10000, TAnswer::Escape, 3},
                                         TCustomCase{"EscapeWithCancelNumber2", 2, TAnswer::Escape, 2},
                                         TCustomCase{"EscapeWithCancelNumber0", 0, TAnswer::Escape, 1},
                                         TCustomCase{"CloseBoxGivesZero", 10000, TAnswer::CloseBox, 0}),
                         [](const testing::TestParamInfo<TCustomCase>& Info) { return std::string(Info.param.Name); });

TEST(CustomButtonDialog, ClickingAButtonGivesItsNumber)
{
    QTimer::singleShot(0, [] {
        auto* Box = static_cast<TMessageForm*>(QApplication::activeModalWidget());
        Box->Buttons[1]->click();
    });
    EXPECT_EQ(CustomButtonDialog(QStringLiteral("Which?"), mtCustom, {"A", "B"}, 1), 2);
}

TEST(InputQueryDialog, OkTakesTheTextOthersKeepIt)
{
    struct TCase {
        TAnswer Answer;
        bool Result;
        QString Text;
    };
    for (const TCase& Case : {TCase{TAnswer::Enter, true, "typed"}, TCase{TAnswer::Escape, false, "start"},
                              TCase{TAnswer::CloseBox, false, "start"}}) {
        QString Text = QStringLiteral("start");
        int Changes = 0;
        AnswerNextBox(Case.Answer, [](QWidget* Box) {
            auto* Edit = Box->findChild<QLineEdit*>(QStringLiteral("Edit"));
            EXPECT_EQ(Edit->selectedText(), QStringLiteral("start"));
            Edit->setText(QStringLiteral("typed"));
        });
        EXPECT_EQ(InputQueryDialog(QStringLiteral("Caption"), QStringLiteral("&Prompt:"), Text,
                                   [&Changes](QLineEdit&) { ++Changes; }),
                  Case.Result);
        EXPECT_EQ(Text, Case.Text);
        EXPECT_EQ(Changes, 1);
    }
}

TEST(InputQueryDialog, PasswordModeHidesTheTextAndReturnsIt)
{
    QString Text;
    AnswerNextBox(TAnswer::Enter, [](QWidget* Box) {
        auto* Edit = Box->findChild<QLineEdit*>(QStringLiteral("Edit"));
        EXPECT_EQ(Edit->echoMode(), QLineEdit::Password);
        Edit->setText(QStringLiteral("secret"));
        EXPECT_NE(Edit->displayText(), QStringLiteral("secret"));
    });
    EXPECT_TRUE(InputQueryDialog(QStringLiteral("Password"), QStringLiteral("Password:"), Text, {}, true, 160));
    EXPECT_EQ(Text, QStringLiteral("secret"));
}

// A question during an operation opens over its progress window and belongs to it; with
// no operation running it is centred on the screen.
TEST(MessageDialog, QuestionsOfAnOperationOpenOverItsProgressWindow)
{
    const QRect Screen = QGuiApplication::primaryScreen()->geometry();
    for (const bool Running : {true, false}) {
        SCOPED_TRACE(Running ? "during an operation" : "alone");
        std::unique_ptr<TProgressForm> Progress;
        if (Running) {
            Progress = std::make_unique<TProgressForm>(nullptr);
            Progress->move(Screen.x() + 40, Screen.y() + 30);
            Progress->StartProgress(10, true);
        }
        QPoint Centre;
        QWidget* Owner = nullptr;
        AnswerNextBox(TAnswer::Enter, [&](QWidget* Box) {
            Centre = Box->frameGeometry().center();
            Owner = Box->parentWidget();
        });
        MessageDialog(QStringLiteral("Overwrite \"a.txt\"?"), mtConfirmation, mbYesNoCancel);
        const QPoint Expected = Running ? Progress->frameGeometry().center() : Screen.center();
        EXPECT_LE(std::abs(Centre.x() - Expected.x()), 60);
        EXPECT_LE(std::abs(Centre.y() - Expected.y()), 60);
        if (Running) {
            EXPECT_EQ(Owner, Progress.get());
        }
    }
}
