#pragma once
// TStyleForm: the base of every window of the program. It fixes which window owns a
// new one, keeps the modal result of a window shown modally, lets Escape press the
// window's cancel button (and nothing else), and records the application's title and
// main window for the dialogs.

#include <QAbstractButton>
#include <QDialog>
#include <QPointer>



namespace tavrolin {

// Modal results; a custom-button box uses -(k + 1) for its button k.
enum TModalResult : int {
    mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5,
    mrYes = 6, mrNo = 7, mrAll = 8, mrNoToAll = 9, mrYesToAll = 10,
};

class TStyleForm : public QDialog {
    Q_OBJECT
public:
    // OwnerWindow null: owned as DefaultOwnerWindow says.
    explicit TStyleForm(QWidget* OwnerWindow = nullptr);
    // A window built in code: OwnerWindow preset and its font taken over.
    enum TBuiltInCode { bcBuiltInCode };
    TStyleForm(QWidget* OwnerWindow, TBuiltInCode);
    // The application's main window: owned by nobody.
    enum TMainWindow { mwMainWindow };
    explicit TStyleForm(TMainWindow);

    QWidget* OwnerWindow() const { return Owner; }

    // Shows the window modally and gives the modal result. The close box gives mrCancel.
    int ShowModal();
    int ModalResult() const { return Result; }
    // A non-zero result ends a modal show.
    void SetModalResult(int Value);

    // Escape clicks this button; none means Escape does nothing.
    void SetCancelButton(QAbstractButton* Button) { CancelButton = Button; }
    QAbstractButton* GetCancelButton() const { return CancelButton; }

    bool UseThemedBackground = false;

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;

private:
    QPointer<QWidget> Owner;
    QPointer<QAbstractButton> CancelButton;
    int Result = mrNone;
};

// The window that should own a new dialog: the main window when it is active, the
// active window when it is shown modally, otherwise none.
QWidget* DefaultOwnerWindow();

QWidget* ApplicationMainForm();
void SetApplicationMainForm(QWidget* Form);

// The application title ("Tavrolin", or the caption rule's folder title).
QString ApplicationTitle();
void SetApplicationTitle(const QString& Title);

// Centres a top-level window on the screen of its owner (the primary screen without one).
void CenterOnScreen(QWidget* Window);

// A caption without "&" accelerators and without a trailing "...".
QString PlainCaption(const QString& Caption);

}  // namespace tavrolin
