#include "viewer/FindDialog.h"

#include "ui/Translation.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tavrolin {

TFindDialog::TFindDialog(QWidget* Owner)
    : TStyleForm(Owner, bcBuiltInCode), TextEdit(new QLineEdit(this)),
      MatchCaseBox(new QCheckBox(QStringLiteral("Match &case"), this)),
      WholeWordBox(new QCheckBox(QStringLiteral("Match &whole word only"), this))
{
    setWindowTitle(QStringLiteral("Find"));
    MatchCaseBox->setObjectName(QStringLiteral("MatchCaseBox"));
    WholeWordBox->setObjectName(QStringLiteral("WholeWordBox"));
    setModal(false);
    auto* FindButton = new QPushButton(QStringLiteral("&Find Next"), this);
    FindButton->setObjectName(QStringLiteral("FindButton"));
    auto* CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    FindButton->setDefault(true);
    auto* Label = new QLabel(QStringLiteral("Fi&nd what:"), this);
    Label->setObjectName(QStringLiteral("Label"));
    Label->setBuddy(TextEdit);
    auto* Layout = new QGridLayout(this);
    Layout->addWidget(Label, 0, 0);
    Layout->addWidget(TextEdit, 0, 1);
    Layout->addWidget(FindButton, 0, 2);
    Layout->addWidget(WholeWordBox, 1, 0, 1, 2);
    Layout->addWidget(CancelButton, 1, 2);
    Layout->addWidget(MatchCaseBox, 2, 0, 1, 2);
    SetCancelButton(CancelButton);
    connect(CancelButton, &QPushButton::clicked, this, &QWidget::close);
    connect(FindButton, &QPushButton::clicked, this, [this] {
        if (!TextEdit->text().isEmpty())
            emit FindNext();
    });
    TextEdit->setMinimumWidth(TextEdit->fontMetrics().horizontalAdvance(u'x') * 30);
    TranslateForm(this);
}

QString TFindDialog::FindText() const
{
    return TextEdit->text();
}

void TFindDialog::SetFindText(const QString& Text)
{
    TextEdit->setText(Text);
    TextEdit->selectAll();
}

bool TFindDialog::MatchCase() const
{
    return MatchCaseBox->isChecked();
}

bool TFindDialog::WholeWord() const
{
    return WholeWordBox->isEnabled() && WholeWordBox->isChecked();
}

void TFindDialog::SetWholeWordEnabled(bool Enabled)
{
    WholeWordBox->setEnabled(Enabled);
}

}  // namespace tavrolin
