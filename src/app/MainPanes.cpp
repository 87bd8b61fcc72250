// What the main window does with its panes. Each pane holds a plain frame until the
// directory panel takes its place in CreatePaneFrames; the functions below are the
// places where the main window talks to the panel.
#include "app/Main.h"

#include "ui/Settings.h"

#include <QFrame>
#include <QLayout>

namespace tavrolin {

void TMainForm::CreatePaneFrames()
{
    for (QWidget* Pane : {Panel1, Panel2}) {
        auto* Frame = new QFrame(Pane);
        Frame->setFrameShape(QFrame::StyledPanel);
        Frame->setAutoFillBackground(true);
        Pane->layout()->addWidget(Frame);
        (Pane == Panel1 ? LeftFrame : RightFrame) = Frame;
    }
    LeftPanel = nullptr;
    RightPanel = nullptr;
}

void TMainForm::SetActiveFrame(TDirectoryFrame* Frame)
{
    if (Frame == CurrentFrame)
        return;
    CurrentFrame = Frame;
    UpdateCaption();
    Splitter->update();
    for (QWidget* Handle : Splitter->findChildren<QSplitterHandle*>())
        Handle->update();
    UpdateActionStates();
}

void TMainForm::RecreateFileViews()
{
}

QString TMainForm::ActiveLocationText() const
{
    return {};
}

QString TMainForm::PaneDirectory(int) const
{
    return {};
}

void TMainForm::OpenPaneDirectory(int, const QString&)
{
}

bool TMainForm::OpenPathArgument(const QString&)
{
    return false;
}

void TMainForm::ApplyPaneViewStyle(int)
{
}

void TMainForm::RestorePaneSettings(int)
{
}

void TMainForm::SavePaneSettings(int Pane)
{
    TDirectoryFrame* Panel = Pane == 1 ? LeftPanel : RightPanel;
    if (!Panel || !ProgramSetup())
        return;
    ProgramSetup()->WriteString(QStringLiteral("Directory%1").arg(Pane), PaneDirectory(Pane));
}

void TMainForm::FocusPane(int Pane)
{
    if (QWidget* Frame = Pane == 1 ? LeftFrame : RightFrame)
        Frame->setFocus();
}

bool TMainForm::ReceiveInActivePanel(const QString&, const QString&)
{
    return false;
}

}  // namespace tavrolin
