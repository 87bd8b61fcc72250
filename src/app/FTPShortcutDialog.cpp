#include "app/FTPShortcutDialog.h"

#include "ui/Translation.h"
#include "ui/ValueEdits.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavrolin {

TFTPShortcut::TFTPShortcut(QWidget* Owner) : TStyleForm(Owner, bcBuiltInCode)
{
    setWindowTitle(QStringLiteral("Create shortcut"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    HostEdit = new QLineEdit(this);
    PortEdit = new TIntegerEdit(this);
    PortEdit->SetMin(1);
    PortEdit->SetMax(65536);
    PortEdit->SetValue(21);
    PassiveCheckBox = new QCheckBox(QStringLiteral("Passive transfer"), this);
    PassiveCheckBox->setObjectName(QStringLiteral("PassiveCheckBox"));
    PassiveCheckBox->setChecked(true);
    RemoteDirEdit = new QLineEdit(this);
    UserEdit = new QLineEdit(this);
    StorePassBox = new QCheckBox(QStringLiteral("Store password:"), this);
    StorePassBox->setObjectName(QStringLiteral("StorePassBox"));
    PasswordEdit = new QLineEdit(this);
    PasswordEdit->setEchoMode(QLineEdit::Password);
    PasswordEdit->setEnabled(false);
    connect(StorePassBox, &QCheckBox::toggled, PasswordEdit, &QLineEdit::setEnabled);

    auto* Form = new QFormLayout;
    const auto Caption = [this](const char* Name, const QString& Text) {
        auto* Label = new QLabel(Text, this);
        Label->setObjectName(QLatin1String(Name));
        return Label;
    };
    Form->addRow(Caption("HostLabel", QStringLiteral("Host:")), HostEdit);
    Form->addRow(Caption("PortLabel", QStringLiteral("Port:")), PortEdit);
    Form->addRow(QString(), PassiveCheckBox);
    Form->addRow(Caption("DirectoryLabel", QStringLiteral("Directory:")), RemoteDirEdit);
    Form->addRow(Caption("UserLabel", QStringLiteral("User:")), UserEdit);
    Form->addRow(StorePassBox, PasswordEdit);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    SetCancelButton(CancelButton);
    connect(OKButton, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    auto* Buttons = new QHBoxLayout;
    Buttons->addStretch();
    Buttons->addWidget(OKButton);
    Buttons->addWidget(CancelButton);

    auto* Layout = new QVBoxLayout(this);
    Layout->addLayout(Form);
    Layout->addLayout(Buttons);
    TranslateForm(this);
    setMinimumWidth(300 * logicalDpiX() / 96);
    adjustSize();
    setFixedSize(size());
    HostEdit->setFocus();
}

void TFTPShortcut::SetFields(const TFTPShortcutFields& Fields)
{
    HostEdit->setText(QString::fromStdString(Fields.Host));
    PortEdit->SetValue(Fields.Port);
    PassiveCheckBox->setChecked(Fields.Passive);
    RemoteDirEdit->setText(QString::fromStdString(Fields.Directory));
    UserEdit->setText(QString::fromStdString(Fields.User));
    StorePassBox->setChecked(Fields.StorePassword);
    PasswordEdit->setText(QString::fromStdString(Fields.Password));
}

TFTPShortcutFields TFTPShortcut::Fields() const
{
    TFTPShortcutFields Fields;
    Fields.Host = HostEdit->text().trimmed().toStdString();
    Fields.Port = PortEdit->Value();
    Fields.Passive = PassiveCheckBox->isChecked();
    Fields.Directory = RemoteDirEdit->text().trimmed().toStdString();
    Fields.User = UserEdit->text().trimmed().toStdString();
    Fields.StorePassword = StorePassBox->isChecked();
    if (Fields.StorePassword)
        Fields.Password = PasswordEdit->text().toStdString();
    return Fields;
}

}  // namespace tavrolin
