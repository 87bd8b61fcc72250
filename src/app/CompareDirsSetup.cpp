#include "app/CompareDirsSetup.h"

#include "ui/Translation.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavrolin {

TCompareViewsSetup::TCompareViewsSetup(QWidget* Owner) : TStyleForm(Owner, bcBuiltInCode)
{
    setWindowTitle(QStringLiteral("Compare directories"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    CompareGroupBox = new QGroupBox(QStringLiteral("Compare files by"), this);
    CompareGroupBox->setObjectName(QStringLiteral("CompareGroupBox"));
    ModifiedCheckBox = new QCheckBox(QStringLiteral("&Modified timestamp"), CompareGroupBox);
    ModifiedCheckBox->setObjectName(QStringLiteral("ModifiedCheckBox"));
    SizeCheckBox = new QCheckBox(QStringLiteral("&Size"), CompareGroupBox);
    SizeCheckBox->setObjectName(QStringLiteral("SizeCheckBox"));
    DataCheckBox = new QCheckBox(QStringLiteral("&Data"), CompareGroupBox);
    DataCheckBox->setObjectName(QStringLiteral("DataCheckBox"));
    SizeCheckBox->setChecked(true);
    DataCheckBox->setChecked(true);
    auto* Boxes = new QVBoxLayout(CompareGroupBox);
    for (QCheckBox* Box : {ModifiedCheckBox, SizeCheckBox, DataCheckBox})
        Boxes->addWidget(Box);

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    SetCancelButton(CancelBtn);
    auto* Buttons = new QVBoxLayout;
    Buttons->addWidget(OKBtn);
    Buttons->addWidget(CancelBtn);
    Buttons->addStretch();
    auto* Layout = new QHBoxLayout(this);
    Layout->addWidget(CompareGroupBox, 1);
    Layout->addLayout(Buttons);

    connect(OKBtn, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    connect(DataCheckBox, &QCheckBox::clicked, this, [this] { DataCheckBoxClick(); });
    connect(SizeCheckBox, &QCheckBox::clicked, this, [this] { SizeCheckBoxClick(); });
    TranslateForm(this);
    const int Width = 283 * logicalDpiX() / 96, Height = 105 * logicalDpiY() / 96;
    setMinimumSize(Width, Height);
    adjustSize();
    setFixedSize(size());
}

void TCompareViewsSetup::DataCheckBoxClick()
{
    if (DataCheckBox->isChecked())
        SizeCheckBox->setChecked(true);
}

void TCompareViewsSetup::SizeCheckBoxClick()
{
    if (!SizeCheckBox->isChecked())
        DataCheckBox->setChecked(false);
}

TCompareOptions TCompareViewsSetup::Options() const
{
    return {ModifiedCheckBox->isChecked(), SizeCheckBox->isChecked(), DataCheckBox->isChecked() && DataCheckBox->isEnabled()};
}

TCompareViewsSetup& TCompareViewsSetup::Instance(QWidget* Owner)
{
    static QPointer<TCompareViewsSetup> Form;
    if (!Form)
        Form = new TCompareViewsSetup(Owner);
    return *Form;
}

}  // namespace tavrolin
