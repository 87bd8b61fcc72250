// The viewer commands of the main window: "View..." (F3) opens a viewer window on the
// focused file, "Split file view" (Ctrl+Q) puts a viewer in place of the other pane's
// panel, following the active panel's cursor.
#include "app/Main.h"

#include "panels/DirectoryView.h"
#include "platform/FileSystem.h"
#include "ui/Settings.h"
#include "viewer/FileView.h"

#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>

namespace tavrolin {

namespace {

QMenu* ViewMenuOf(TMainForm& Form)
{
    if (!Form.MainMenu)
        return nullptr;
    for (QAction* Item : Form.MainMenu->actions())
        if (Item->menu() && PlainCaption(Item->text()) == u"View")
            return Item->menu();
    return nullptr;
}

// The location a pane's panel goes back to when split view ends.
QString SplitLocationOf(const TDirectoryFrame& Panel)
{
    if (Panel.DriveListShown())
        return {};
    if (Panel.InContainer()) {
        const TContainerLocation& Place = Panel.Container();
        if (Place.ArchivePath.rfind("ftp://", 0) == 0)
            return QString::fromStdString(Panel.CurrentPath());
        return QString::fromStdString(ExtractFileDir(Place.ArchivePath));
    }
    return QString::fromStdString(Panel.Directory());
}

void ViewFile(TMainForm& Form)
{
    TDirectoryFrame* Active = Form.ActiveFrame();
    TPanelItem Focused;
    if (!Active || !Active->FocusedItem(Focused) || Focused.Kind != ekFile)
        return;
    auto* Form2 = new TFileViewForm(&Form);
    Form2->Frame->ViewStack->setPalette(Active->palette());
    Form2->setGeometry(Form.geometry());
    Form2->show();
    if (Active->Viewer()) {
        Form2->Frame->ShowFile(Focused.FullPath);
    } else {
        Active->AttachViewer(Form2->Frame);
    }
    Form2->raise();
    Form2->activateWindow();
}

void InstallViewerCommands(TMainForm& Form, TMainActions& Actions)
{
    TMainForm* Main = &Form;
    Actions.Bind("ViewFileAction", [Main] { ViewFile(*Main); });
    Actions.Bind("ViewFileSplitAction", [Main] {
        if (Main->SplitView)
            Main->EndSplitView(true);
        else
            Main->StartSplitView();
    });
}

const TMainCommandRegistrar ViewerCommands(InstallViewerCommands);

}  // namespace

void TMainForm::StartSplitView()
{
    TDirectoryFrame* Active = ActiveFrame();
    QAction& Toggle = MainActions->Get("ViewFileSplitAction");
    const int OtherPane = 3 - ActivePane();
    TDirectoryFrame* Other = OtherPane == 1 ? LeftPanel : OtherPane == 2 ? RightPanel : nullptr;
    if (SplitView || !Active || !Other) {
        Toggle.setChecked(SplitView);
        return;
    }
    SplitViewDirectory = SplitLocationOf(*Other);
    Other->WritePaneSettings(OtherPane);
    Active->SyncPartner = nullptr;
    Active->SynchronizeBrowsing = false;
    MainActions->Get("SyncModeAction").setChecked(false);
    delete Other;
    (OtherPane == 1 ? LeftPanel : RightPanel) = nullptr;
    SplitView = true;
    Toggle.setChecked(true);
    for (const char* Name : {"CompareDirectoriesAction", "CompareFilesAction"})
        if (QAction* Compare = MainActions->Find(Name))
            Compare->setEnabled(false);

    QWidget* Pane = OtherPane == 1 ? Panel1 : Panel2;
    auto* Viewer = new TFileViewFrame(Pane, false);
    Viewer->ViewStack->setPalette(Active->palette());
    Pane->layout()->addWidget(Viewer);
    (OtherPane == 1 ? LeftFrame : RightFrame) = Viewer;
    SplitViewer = Viewer;
    if (QMenu* View = ViewMenuOf(*this))
        View->addMenu(Viewer->FileMenu);
    Active->AttachViewer(Viewer);
    Active->FileListView->setFocus();
}

void TMainForm::EndSplitView(bool KeepDirectory)
{
    QAction& Toggle = MainActions->Get("ViewFileSplitAction");
    auto* Viewer = qobject_cast<TFileViewFrame*>(SplitViewer);
    if (!SplitView || !Viewer) {
        Toggle.setChecked(SplitView);
        return;
    }
    const int Pane = Viewer->parentWidget() == Panel1 ? 1 : 2;
    if (TDirectoryFrame* Followed = Viewer->FollowedPanel())
        Followed->AttachViewer(nullptr);
    delete Viewer;
    SplitViewer = nullptr;
    SplitView = false;
    Toggle.setChecked(false);
    for (const char* Name : {"CompareDirectoriesAction", "CompareFilesAction"})
        if (QAction* Compare = MainActions->Find(Name))
            Compare->setEnabled(MainActions->IsBound(Name));

    TDirectoryFrame* Panel = CreateDirectoryPane(Pane);
    LeftPanel->SyncPartner = RightPanel;
    RightPanel->SyncPartner = LeftPanel;
    RecreateFileViews();
    Panel->ReadPaneSettings(Pane);
    const std::string Location = SplitViewDirectory.toStdString();
    bool Opened = false;
    if (KeepDirectory && !Location.empty()) {
        try {
            Opened = Location.rfind("ftp://", 0) == 0 || ReadFileStatus(Location).IsDirectory()
                         ? (Panel->OpenPath(Location), true)
                         : false;
        } catch (const std::exception&) {
            Opened = false;
        }
    }
    if (!Opened)
        Panel->ShowDriveList(false);
    SplitViewDirectory.clear();
    Panel->show();
}

}  // namespace tavrolin
