#include "ui/InputQuery.h"

#include "ui/DialogUnits.h"
#include "ui/ProgramTexts.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace tavrolin {

TInputQueryForm::TInputQueryForm(const QString& Caption, const QString& PromptText, const QString& Text,
                                 bool Password, int Width)
    : TStyleForm(DefaultOwnerWindow())
{
    setFont(QApplication::font("QMessageBox"));
    UseThemedBackground = true;
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(Caption);
    const TDialogUnits Units(font());

    Prompt = new QLabel(this);
    Prompt->setTextFormat(Qt::PlainText);
    Prompt->setText(PromptText);
    Prompt->move(Units.X(8), Units.Y(8));
    Prompt->adjustSize();
    // A prompt longer than the designed width (a translation) widens the window.
    const int ClientWidth = std::max(Units.X(Width), Prompt->width() + 2 * Units.X(8));

    Edit = new QLineEdit(this);
    Edit->setObjectName(QStringLiteral("Edit"));
    if (Password)
        Edit->setEchoMode(QLineEdit::Password);
    Edit->setText(Text);
    const int EditTop = Prompt->y() + Prompt->height() + Units.Y(3);
    Edit->setGeometry(Units.X(8), EditTop, ClientWidth - 2 * Units.X(8), Edit->sizeHint().height());
    Edit->selectAll();

    const int ButtonWidth = Units.X(50), ButtonHeight = Units.Y(14);
    const int ButtonTop = Edit->y() + Edit->height() + Units.Y(9);
    const int Centre = ClientWidth / 2;
    OkButton = new QPushButton(ProgramText("SMsgDlgOK"), this);
    OkButton->setGeometry(Centre - Units.X(2) - ButtonWidth, ButtonTop, ButtonWidth, ButtonHeight);
    OkButton->setDefault(true);
    CancelButton = new QPushButton(ProgramText("SCancel"), this);
    CancelButton->setGeometry(Centre + Units.X(2), ButtonTop, ButtonWidth, ButtonHeight);
    SetCancelButton(CancelButton);
    connect(OkButton, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });

    setFixedSize(ClientWidth, ButtonTop + ButtonHeight + Units.Y(8));
    Edit->setFocus();
}

bool InputQueryDialog(const QString& Caption, const QString& Prompt, QString& Text,
                      const TInputChangeHandler& OnChange, bool Password, int Width)
{
    TInputQueryForm Form(Caption, Prompt, Text, Password, Width);
    if (OnChange)
        QObject::connect(Form.Edit, &QLineEdit::textChanged, &Form, [&Form, &OnChange] { OnChange(*Form.Edit); });
    CenterOnScreen(&Form);
    if (Form.ShowModal() != mrOk)
        return false;
    Text = Form.Edit->text();
    return true;
}

}  // namespace tavrolin
