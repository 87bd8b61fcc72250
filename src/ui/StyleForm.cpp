#include "ui/StyleForm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QScreen>

namespace tavrolin {

namespace {

QPointer<QWidget> MainForm;
QString Title = QStringLiteral("Tavrolin");

}  // namespace

TStyleForm::TStyleForm(QWidget* OwnerWindow)
    : QDialog(OwnerWindow ? OwnerWindow : DefaultOwnerWindow()), Owner(parentWidget())
{
}

TStyleForm::TStyleForm(TMainWindow) : QDialog(nullptr) {}

TStyleForm::TStyleForm(QWidget* OwnerWindow, TBuiltInCode) : TStyleForm(OwnerWindow)
{
    if (Owner)
        setFont(Owner->font());
    else if (ApplicationMainForm())
        setFont(ApplicationMainForm()->font());
}

int TStyleForm::ShowModal()
{
    Result = mrNone;
    exec();
    return Result;
}

void TStyleForm::SetModalResult(int Value)
{
    Result = Value;
    if (Value != mrNone && isModal())
        done(Value > 0 ? Value : QDialog::Accepted);
}

void TStyleForm::keyPressEvent(QKeyEvent* Event)
{
    if (Event->key() == Qt::Key_Escape && Event->modifiers() == Qt::NoModifier) {
        if (CancelButton && CancelButton->isEnabled())
            CancelButton->click();
        Event->accept();
        return;
    }
    QDialog::keyPressEvent(Event);
}

void TStyleForm::closeEvent(QCloseEvent* Event)
{
    if (Result == mrNone && isModal())
        Result = mrCancel;
    QDialog::closeEvent(Event);
}

QWidget* DefaultOwnerWindow()
{
    QWidget* Active = QApplication::activeWindow();
    if (!Active)
        return nullptr;
    if (Active == MainForm)
        return Active;
    if (Active == QApplication::activeModalWidget())
        return Active;
    return nullptr;
}

QWidget* ApplicationMainForm()
{
    return MainForm;
}

void SetApplicationMainForm(QWidget* Form)
{
    MainForm = Form;
}

QString ApplicationTitle()
{
    return Title;
}

void SetApplicationTitle(const QString& Value)
{
    Title = Value;
}

void CenterOnScreen(QWidget* Window)
{
    QScreen* Screen = nullptr;
    if (QWidget* Owner = Window->parentWidget())
        Screen = Owner->screen();
    if (!Screen)
        Screen = QGuiApplication::primaryScreen();
    if (!Screen)
        return;
    const QRect Area = Screen->geometry();
    const QSize Size = Window->frameGeometry().size().expandedTo(Window->size());
    Window->move(Area.x() + (Area.width() - Size.width()) / 2, Area.y() + (Area.height() - Size.height()) / 2);
}

QString PlainCaption(const QString& Caption)
{
    QString Plain;
    Plain.reserve(Caption.size());
    for (qsizetype Index = 0; Index < Caption.size(); ++Index) {
        if (Caption[Index] == u'&') {
            // "&&" stands for one "&".
            if (Index + 1 < Caption.size() && Caption[Index + 1] == u'&')
                Plain += u'&', ++Index;
            continue;
        }
        Plain += Caption[Index];
    }
    if (Plain.endsWith(QStringLiteral("...")))
        Plain.chop(3);
    return Plain;
}

}  // namespace tavrolin
