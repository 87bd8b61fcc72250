#include "app/About.h"

#include "app/Main.h"
#include "ui/ProgramTexts.h"
#include "ui/StyleForm.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#ifndef TAVROLIN_VERSION_MAJOR
#define TAVROLIN_VERSION_MAJOR 0
#define TAVROLIN_VERSION_MINOR 0
#define TAVROLIN_VERSION_PATCH 0
#endif

namespace tavrolin {

QString VersionLine(int Major, int Minor, int Release, int Build)
{
    const QString TwoDigitMinor = QStringLiteral("%1").arg(Minor, 2, 10, QChar(u'0'));
    QString Line = ProgramText("SVersion", {QString::number(Major), TwoDigitMinor});
    if (Release != 0)
        Line += QStringLiteral(".%1").arg(Release);
    // A build without a build number shows none rather than a lone "0".
    if (Build > 0)
        Line += QStringLiteral("     %1").arg(Build);
    return Line;
}

void ShowAboutWindow()
{
    TStyleForm Form(nullptr, TStyleForm::bcBuiltInCode);
    Form.setWindowTitle(ProgramText("SAbout"));
    auto* Layout = new QVBoxLayout(&Form);
    auto* Icon = new QLabel(&Form);
    Icon->setPixmap(QApplication::windowIcon().pixmap(32, 32));
    auto* Title = new QLabel(ApplicationTitle(), &Form);
    QFont TitleFont = Title->font();
    TitleFont.setBold(true);
    TitleFont.setPointSizeF(TitleFont.pointSizeF() * 1.5);
    Title->setFont(TitleFont);
    auto* Version = new QLabel(
        VersionLine(TAVROLIN_VERSION_MAJOR, TAVROLIN_VERSION_MINOR, TAVROLIN_VERSION_PATCH, 0), &Form);
    const QString Authors = ProgramText(
        "SThanksAuthors",
        {QStringLiteral("Qt, libjpeg-turbo, Exiv2, giflib, libzip, libarchive, Little CMS"), QStringLiteral("libsodium")});
    auto* Credits = new QLabel(ProgramText("SThanks", {Authors}), &Form);
    Credits->setWordWrap(true);
    auto* Ok = new QPushButton(ProgramText("SMsgDlgOK"), &Form);
    Ok->setDefault(true);
    QObject::connect(Ok, &QPushButton::clicked, &Form, [&Form] { Form.SetModalResult(mrOk); });
    Form.SetCancelButton(Ok);
    for (QWidget* Widget : {static_cast<QWidget*>(Icon), static_cast<QWidget*>(Title), static_cast<QWidget*>(Version),
                            static_cast<QWidget*>(Credits)})
        Layout->addWidget(Widget, 0, Qt::AlignHCenter);
    Layout->addWidget(Ok, 0, Qt::AlignHCenter);
    // The wrapped credits get the height their lines need at the window's width, so
    // nothing is clipped in any font.
    const int Width = 360 * Form.logicalDpiX() / 96;
    const QMargins Margins = Layout->contentsMargins();
    Credits->setFixedWidth(Width - Margins.left() - Margins.right());
    Credits->setFixedHeight(Credits->heightForWidth(Credits->width()));
    Credits->setAlignment(Qt::AlignHCenter);
    Layout->setSizeConstraint(QLayout::SetFixedSize);
    Form.adjustSize();
    CenterOnScreen(&Form);
    Form.ShowModal();
}

void TMainForm::ShowAbout()
{
    SetApplicationTitle(QStringLiteral("Tavrolin"));
    ShowAboutWindow();
    UpdateCaption();
}

}  // namespace tavrolin
