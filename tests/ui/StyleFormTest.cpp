#include "ui/StyleForm.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tavrolin;

namespace {

void Activate(QWidget& Window)
{
    Window.show();
    Window.activateWindow();
    QApplication::setActiveWindow(&Window);
    QCoreApplication::processEvents();
}

}  // namespace

TEST(DefaultOwnerWindow, MainWindowOrModalWindowElseNone)
{
    TStyleForm Main(TStyleForm::mwMainWindow);
    SetApplicationMainForm(&Main);
    QApplication::setActiveWindow(nullptr);
    EXPECT_EQ(DefaultOwnerWindow(), nullptr);

    Activate(Main);
    ASSERT_EQ(QApplication::activeWindow(), &Main);
    EXPECT_EQ(DefaultOwnerWindow(), &Main);
    TStyleForm Dialog;
    EXPECT_EQ(Dialog.OwnerWindow(), &Main);

    QWidget Other;
    Activate(Other);
    EXPECT_EQ(DefaultOwnerWindow(), nullptr);

    QWidget* OwnerInModal = &Other;
    TStyleForm Modal(&Main);
    QTimer::singleShot(0, [&] {
        QApplication::setActiveWindow(&Modal);
        OwnerInModal = DefaultOwnerWindow();
        Modal.SetModalResult(mrOk);
    });
    EXPECT_EQ(Modal.ShowModal(), mrOk);
    EXPECT_EQ(OwnerInModal, &Modal);
    SetApplicationMainForm(nullptr);
}

TEST(TStyleForm, EscapePressesOnlyTheCancelButton)
{
    struct TCase {
        bool WithCancel;
        int Expected;
    };
    for (const TCase& Case : {TCase{true, mrAbort}, TCase{false, mrCancel}}) {
        TStyleForm Form;
        auto* Stop = new QPushButton(QStringLiteral("Stop"), &Form);
        QObject::connect(Stop, &QPushButton::clicked, &Form, [&Form] { Form.SetModalResult(mrAbort); });
        if (Case.WithCancel)
            Form.SetCancelButton(Stop);
        QTimer::singleShot(0, [&Form] {
            QKeyEvent Escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&Form, &Escape);
            if (Form.isVisible())
                Form.close();
        });
        EXPECT_EQ(Form.ShowModal(), Case.Expected);
    }
}
