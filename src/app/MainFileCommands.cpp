// The main window's file commands: copy, move, new directory, recycle, delete and rename
// of the active panel, with both panels' change watchers suspended around each one.
#include "app/Main.h"
#include "app/MainActions.h"

#include "containers/ArchiveWrapper.h"
#include "panels/DirectoryView.h"
#include "ui/ProgressIndicator.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>

namespace tavrolin {

namespace {

// Suspends the watchers of both panels and resumes them (or refreshes the lists) on
// every way out, an error or a cancel included. A panel that went away meanwhile is
// left alone.
class TWatchersSuspended {
public:
    explicit TWatchersSuspended(TMainForm& Form) : Left(Form.LeftPanel), Right(Form.RightPanel)
    {
        for (TDirectoryFrame* Panel : {Left.data(), Right.data()})
            if (Panel)
                Panel->SuspendWatcher();
    }
    ~TWatchersSuspended()
    {
        for (TDirectoryFrame* Panel : {Left.data(), Right.data()})
            if (Panel)
                Panel->ResumeOrRefresh();
    }
    TWatchersSuspended(const TWatchersSuspended&) = delete;
    TWatchersSuspended& operator=(const TWatchersSuspended&) = delete;

private:
    QPointer<TDirectoryFrame> Left, Right;
};

// The panel an operation started from keeps the keyboard focus when it ends, however it
// ends: the windows of the operation must not hand it to the other panel.
class TKeepsFocus {
public:
    explicit TKeepsFocus(TDirectoryFrame* Active) : Active(Active) {}
    ~TKeepsFocus()
    {
        if (Active && Active->isVisible())
            Active->FileListView->setFocus(Qt::OtherFocusReason);
    }
    TKeepsFocus(const TKeepsFocus&) = delete;
    TKeepsFocus& operator=(const TKeepsFocus&) = delete;

private:
    QPointer<TDirectoryFrame> Active;
};

TDirectoryFrame* OtherPanel(TMainForm& Form, TDirectoryFrame* Active)
{
    return Active == Form.LeftPanel ? Form.RightPanel : Form.LeftPanel;
}

// Copy (F5) and Move (F6): the proposal is the other panel's folder, or, in split view,
// this panel's folder (with the focused unmarked folder row when rows are marked).
void CopyOrMove(TMainForm& Form, bool Move)
{
    TDirectoryFrame* Active = Form.ActiveFrame();
    if (!Active)
        return;
    const TKeepsFocus Focus(Active);
    std::string Proposal;
    TDirectoryFrame* Other = OtherPanel(Form, Active);
    if (Form.SplitView || !Other) {
        Proposal = Active->Directory();
        TPanelItem Focused;
        if (Active->SelectedCount() > 0 && Active->FocusedItem(Focused) && Focused.Kind != ekFile &&
            !Active->IsRowMarked(Active->FileListView->FocusedIndex()))
            Proposal = Focused.FullPath;
    } else if (Other->InContainer() && Other->Archive && Other->Archive->Can(caPut)) {
        QPointer<TDirectoryFrame> Target(Other);
        {
            TWatchersSuspended Suspended(Form);
            Active->CopyIntoContainer(*Other->Archive, Other->Container().InsidePath, Move);
        }
        if (Target)
            Target->RefreshPanel();
        return;
    } else {
        Proposal = Other->Directory();
    }
    TWatchersSuspended Suspended(Form);
    if (Move)
        Active->MoveItems(Proposal, false);
    else
        Active->CopyItems(Proposal, false);
}

void DeleteOrRecycle(TMainForm& Form, bool Recycle)
{
    TDirectoryFrame* Active = Form.ActiveFrame();
    if (!Active)
        return;
    const TKeepsFocus Focus(Active);
    TWatchersSuspended Suspended(Form);
    Active->DeleteItems(Recycle);
}

// Connects the keys and edits of each panel the main window creates, once, and turns a
// close of the main window during an operation into a cancel, so the panels the
// operation works on stay alive until it has unwound.
class TPanelWiring : public QObject {
public:
    explicit TPanelWiring(TMainForm& Form) : QObject(&Form), Form(Form) { qApp->installEventFilter(this); }
    ~TPanelWiring() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::Polish) {
            if (auto* Panel = qobject_cast<TDirectoryFrame*>(Watched); Panel && !Panel->property(WiredKey).toBool())
                Wire(*Panel);
        } else if (Event->type() == QEvent::Close && Watched == &Form && RequestAbortOfRunningOperation()) {
            Event->ignore();
            return true;
        }
        return false;
    }

private:
    static constexpr const char* WiredKey = "tavrolinFileCommands";

    void Wire(TDirectoryFrame& Panel)
    {
        Panel.setProperty(WiredKey, true);
        TMainForm* MainForm = &Form;
        connect(&Panel, &TDirectoryFrame::DeleteRequested, this, [MainForm](bool Permanently) {
            RunGuarded([MainForm, Permanently] { DeleteOrRecycle(*MainForm, !Permanently); });
        });
        TDirectoryFrame* Target = &Panel;
        connect(&Panel, &TDirectoryFrame::CaptionEdited, this, [Target](TFileEntry* Entry, const QString& NewName) {
            RunGuarded([Target, Entry, &NewName] { Target->FileListViewEdited(Entry, NewName); });
        });
    }

    TMainForm& Form;
};

void InstallFileCommands(TMainForm& Form, TMainActions& Actions)
{
    new TPanelWiring(Form);
    TMainForm* MainForm = &Form;
    Actions.Bind("CopyAction", [MainForm] { CopyOrMove(*MainForm, false); });
    Actions.Bind("MoveAction", [MainForm] { CopyOrMove(*MainForm, true); });
    Actions.Bind("RecycleAction", [MainForm] { DeleteOrRecycle(*MainForm, true); });
    Actions.Bind("DeleteAction", [MainForm] { DeleteOrRecycle(*MainForm, false); });
    Actions.Bind("MakeDirAction", [MainForm] {
        if (TDirectoryFrame* Active = MainForm->ActiveFrame()) {
            const TKeepsFocus Focus(Active);
            Active->MakeDirectory();
        }
    });
    Actions.Bind("AddToZIPAction", [MainForm] {
        if (TDirectoryFrame* Active = MainForm->ActiveFrame()) {
            TWatchersSuspended Suspended(*MainForm);
            Active->AddToZip();
        }
    });
    Actions.Bind("RenameAction", [MainForm] {
        if (TDirectoryFrame* Active = MainForm->ActiveFrame())
            Active->EditFocusedCaption();
    });
}

const TMainCommandRegistrar FileCommands(InstallFileCommands);

}  // namespace

}  // namespace tavrolin
