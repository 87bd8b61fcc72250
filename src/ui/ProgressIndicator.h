#pragma once
// TProgressForm: the small window of every long operation. It has no event loop of its
// own: the operation runs in the user-interface thread, writes the controls directly and
// calls CheckAbort at each step, which repaints the window, lets pending events run and
// tells whether the user asked to stop. While it is shown its owner is disabled, so no
// second operation can start there; closing the owner still reaches the operation.

#include "ui/StyleForm.h"

#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;

namespace tavrolin {

class TProgressForm : public TStyleForm {
    Q_OBJECT
public:
    explicit TProgressForm(QWidget* Owner);
    ~TProgressForm() override;

    QProgressBar* ProgressBar;
    QLabel* Label1;
    QProgressBar* FileProgress;
    QLabel* ETALabel;
    QPushButton* AbortButton;

    bool AbortRequested = false;

    // Shows the window. Maximum 0 hides the bar (a centred status text alone when
    // ShowLabel); ShowLabel false hides the label and shortens the window.
    void StartProgress(int Maximum, bool ShowLabel);
    // For an operation that learns its total after it started.
    void SetProgressMax(int Maximum);
    // Repaints, lets pending events run and gives AbortRequested.
    bool CheckAbort();

    // The window of the operation that runs now, if any.
    static TProgressForm* Running();

protected:
    void closeEvent(QCloseEvent* Event) override;

private:
    void AbortButtonClick();

    TProgressForm* Previous = nullptr;  // an operation started inside another one
    bool CursorSet = false;
    QPointer<QWidget> DisabledOwner;  // enabled again when the window goes
    QPointer<QWidget> FocusBefore;    // the owner's focused control, focused again then
};

// Closing the main window while an operation runs becomes a cancel request: true when
// one was made (the caller then keeps its window open until the operation is over).
bool RequestAbortOfRunningOperation();

}  // namespace tavrolin
