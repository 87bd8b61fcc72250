#include "ui/ProgressIndicator.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

using namespace tavrolin;

TEST(ProgressForm, CancelRequestsComeFromTheButtonEscapeAndClose)
{
    const struct {
        const char* Title;
        void (*Request)(TProgressForm& Form);
    } Cases[] = {
        {"button", [](TProgressForm& Form) { Form.AbortButton->click(); }},
        {"escape",
         [](TProgressForm& Form) {
             QKeyEvent Escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(&Form, &Escape);
         }},
        {"close", [](TProgressForm& Form) { Form.close(); }},
        {"main window closed", [](TProgressForm&) { EXPECT_TRUE(RequestAbortOfRunningOperation()); }},
    };
    for (const auto& Case : Cases) {
        TProgressForm Form(nullptr);
        Form.StartProgress(10, true);
        EXPECT_FALSE(Form.CheckAbort()) << Case.Title;
        Case.Request(Form);
        EXPECT_TRUE(Form.CheckAbort()) << Case.Title;
        // The window stays until the operation frees it.
        EXPECT_TRUE(Form.isVisible()) << Case.Title;
        Form.AbortButton->click();
        EXPECT_TRUE(Form.AbortRequested) << Case.Title;
    }
    EXPECT_FALSE(RequestAbortOfRunningOperation());
    EXPECT_EQ(TProgressForm::Running(), nullptr);
}

TEST(ProgressForm, LayoutFollowsTheCountAndTheLabel)
{
    TProgressForm Full(nullptr);
    const int FullHeight = Full.height();
    Full.StartProgress(5, true);
    EXPECT_TRUE(Full.ProgressBar->isVisible());
    EXPECT_TRUE(Full.Label1->isVisible());
    EXPECT_FALSE(Full.FileProgress->isVisible());

    TProgressForm StatusOnly(nullptr);
    StatusOnly.StartProgress(0, true);
    EXPECT_FALSE(StatusOnly.ProgressBar->isVisible());
    EXPECT_EQ(StatusOnly.Label1->y(), 16);
    StatusOnly.SetProgressMax(7);
    EXPECT_TRUE(StatusOnly.ProgressBar->isVisible());
    EXPECT_EQ(StatusOnly.Label1->y(), 24);

    TProgressForm NoLabel(nullptr);
    NoLabel.StartProgress(3, false);
    EXPECT_FALSE(NoLabel.Label1->isVisible());
    EXPECT_LT(NoLabel.height(), FullHeight);
    EXPECT_GE(NoLabel.AbortButton->geometry().bottom(), NoLabel.ProgressBar->geometry().bottom());
}

TEST(ProgressForm, DisablesItsOwnerInsteadOfBlockingIt)
{
    // A window blocked by a modal one never receives the window system's close request,
    // so the owner is disabled instead and its close can still become a cancel.
    QWidget Owner;
    Owner.show();
    int OwnerCloses = 0;
    struct TCloseCounter : QObject {
        int& Count;
        explicit TCloseCounter(int& Count) : Count(Count) {}
        bool eventFilter(QObject*, QEvent* Event) override
        {
            if (Event->type() == QEvent::Close) {
                ++Count;
                EXPECT_TRUE(RequestAbortOfRunningOperation());
                Event->ignore();
                return true;
            }
            return false;
        }
    } Counter(OwnerCloses);
    Owner.installEventFilter(&Counter);
    {
        auto Outer = std::make_unique<TProgressForm>(&Owner);
        Outer->StartProgress(4, true);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_FALSE(Owner.isEnabled());
        EXPECT_TRUE(Outer->isEnabled());
        EXPECT_TRUE(Outer->AbortButton->isEnabled());
        {
            // An operation started inside another leaves the owner to the outer one.
            TProgressForm Inner(&Owner);
            Inner.StartProgress(0, true);
            EXPECT_TRUE(Inner.isEnabled());
        }
        EXPECT_FALSE(Owner.isEnabled());
        EXPECT_FALSE(Outer->CheckAbort());
        EXPECT_FALSE(Owner.close());
        EXPECT_EQ(OwnerCloses, 1);
        EXPECT_TRUE(Outer->CheckAbort());
        EXPECT_TRUE(Owner.isVisible());
    }
    EXPECT_TRUE(Owner.isEnabled());
    Owner.removeEventFilter(&Counter);
}

TEST(ProgressForm, QuestionsDuringTheOperationStayUsable)
{
    // The user may click the disabled main window meanwhile; a box it then owns must
    // still take answers.
    QWidget* SavedMain = ApplicationMainForm();
    QWidget Owner;
    Owner.show();
    SetApplicationMainForm(&Owner);
    TProgressForm Form(&Owner);
    Form.StartProgress(2, true);
    QApplication::setActiveWindow(&Owner);
    TStyleForm Question;
    EXPECT_TRUE(Question.isEnabled());
    SetApplicationMainForm(SavedMain);
}
