#include "ui/ProgressIndicator.h"

#include "ui/ProgramTexts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace tavrolin {

namespace {

TProgressForm* RunningForm = nullptr;

}  // namespace

TProgressForm::TProgressForm(QWidget* Owner) : TStyleForm(Owner, bcBuiltInCode), Previous(RunningForm)
{
    RunningForm = this;
    setWindowTitle(ProgramText("SProgress"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(423, 73);
    QPalette Colours = palette();
    Colours.setColor(QPalette::WindowText, palette().color(QPalette::Active, QPalette::WindowText));
    setPalette(Colours);

    ProgressBar = new QProgressBar(this);
    ProgressBar->setGeometry(4, 4, 415, 16);
    ProgressBar->setTextVisible(false);
    Label1 = new QLabel(this);
    Label1->setGeometry(3, 24, 418, 13);
    Label1->setTextFormat(Qt::PlainText);
    Label1->setMinimumHeight(13);
    FileProgress = new QProgressBar(this);
    FileProgress->setGeometry(4, 48, 249, 16);
    FileProgress->setTextVisible(false);
    FileProgress->hide();
    ETALabel = new QLabel(this);
    ETALabel->setGeometry(260, 49, 77, 13);
    ETALabel->setTextFormat(Qt::PlainText);
    ETALabel->hide();
    AbortButton = new QPushButton(ProgramText("SCancel"), this);
    AbortButton->setGeometry(342, 44, 75, 25);
    AbortButton->setAutoDefault(false);
    SetCancelButton(AbortButton);
    connect(AbortButton, &QPushButton::clicked, this, [this] { AbortButtonClick(); });

    // Labels of the default font are taller than the designed 13 pixels.
    const int LabelHeight = std::max(13, Label1->sizeHint().height());
    Label1->setFixedHeight(LabelHeight);
    ETALabel->setFixedHeight(LabelHeight);
    // Room for "ETA: hh:mm:ss" in the language and font at hand; the file bar gives way.
    const int EtaWidth =
        std::max(77, ETALabel->fontMetrics().horizontalAdvance(ProgramText("SETA") + QStringLiteral("00:00:00")) + 4);
    ETALabel->setGeometry(AbortButton->x() - 5 - EtaWidth, 49, EtaWidth, LabelHeight);
    FileProgress->setFixedWidth(ETALabel->x() - 7 - FileProgress->x());
    if (QWidget* OwnerWidget = OwnerWindow()) {
        const QRect Area = OwnerWidget->frameGeometry();
        move(Area.x() + (Area.width() - width()) / 2, Area.y() + (Area.height() - height()) / 2);
    } else {
        CenterOnScreen(this);
    }
}

TProgressForm::~TProgressForm()
{
    if (RunningForm == this)
        RunningForm = Previous;
    if (CursorSet)
        QApplication::restoreOverrideCursor();
    if (DisabledOwner)
        DisabledOwner->setEnabled(true);
    // Disabling the owner took the keyboard focus from it; the control that had it (the
    // active panel's list) gets it back, not the owner's first control.
    if (FocusBefore && FocusBefore->isEnabled() && FocusBefore->isVisible())
        FocusBefore->setFocus(Qt::OtherFocusReason);
}

void TProgressForm::StartProgress(int Maximum, bool ShowLabel)
{
    if (!CursorSet)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    CursorSet = true;
    if (Maximum > 0) {
        ProgressBar->setMaximum(Maximum);
        ProgressBar->show();
    } else {
        ProgressBar->hide();
    }
    if (!ShowLabel) {
        Label1->hide();
        setFixedSize(width(), height() - Label1->height() - 2);
        AbortButton->move(AbortButton->x(), height() - 29);
        FileProgress->move(FileProgress->x(), height() - 25);
        ETALabel->move(ETALabel->x(), height() - 24);
    } else if (Maximum <= 0) {
        Label1->move(Label1->x(), 16);
        Label1->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    }
    // Not modal: the window system drops close requests for windows a modal window
    // blocks, and closing the main window must reach the operation as a cancel. The
    // disabled owner keeps the user from starting anything else meanwhile.
    QWidget* Owner = OwnerWindow();
    if (Owner && Owner->isEnabled() && !DisabledOwner) {
        FocusBefore = Owner->focusWidget();
        DisabledOwner = Owner;
        Owner->setEnabled(false);
    }
    // A window of its own stays usable under its disabled owner.
    setEnabled(true);
    show();
    CheckAbort();
}

void TProgressForm::SetProgressMax(int Maximum)
{
    ProgressBar->setMaximum(Maximum);
    ProgressBar->show();
    Label1->move(Label1->x(), 24);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

bool TProgressForm::CheckAbort()
{
    repaint();
    QCoreApplication::processEvents();
    return AbortRequested;
}

TProgressForm* TProgressForm::Running()
{
    return RunningForm;
}

void TProgressForm::AbortButtonClick()
{
    AbortRequested = true;
    AbortButton->setEnabled(false);
}

void TProgressForm::closeEvent(QCloseEvent* Event)
{
    // The window stays until the operation notices the request and frees it.
    AbortRequested = true;
    Event->ignore();
}

bool RequestAbortOfRunningOperation()
{
    TProgressForm* Form = TProgressForm::Running();
    if (!Form)
        return false;
    Form->AbortRequested = true;
    return true;
}

}  // namespace tavrolin
