#include "app/MainViewCommands.h"

#include "app/Main.h"
#include "app/ShortcutsMenu.h"
#include "panels/DirectoryView.h"
#include "panels/DirectoryViewUtils.h"
#include "platform/Exceptions.h"
#include "platform/FileManager.h"
#include "platform/TextTable.h"
#include "ui/Settings.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace tavrolin {

namespace {

TDirectoryFrame* PanelOf(TMainForm& Form, int Pane)
{
    return Pane == 1 ? Form.LeftPanel : Pane == 2 ? Form.RightPanel : nullptr;
}

// The folder a panel shows; for a container the folder that holds it.
std::string FolderOf(const TDirectoryFrame& Panel)
{
    if (Panel.InContainer())
        return AddTrailingDelimiter(ExtractFileDir(Panel.Container().ArchivePath));
    return Panel.Directory();
}

void OpenWithDesktop(const std::string& Path)
{
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(Path))))
        throw Exception(ProgramMessage("SCannotOpenPath", {Path}));
}

void ViewSameDirectory(TMainForm& Form)
{
    TDirectoryFrame* Active = Form.ActiveFrame();
    TDirectoryFrame* Other = PanelOf(Form, 3 - Form.ActivePane());
    if (!Active || !Other || Other->DriveListShown())
        return;
    const std::string Folder = FolderOf(*Other);
    if (Folder != Active->Directory() || Active->InContainer())
        Active->OpenPath(Folder);
}

void SwapDirectories(TMainForm& Form)
{
    if (!Form.LeftPanel || !Form.RightPanel)
        return;
    const std::string Left = Form.LeftPanel->DriveListShown() ? std::string() : Form.LeftPanel->CurrentPath();
    const std::string Right = Form.RightPanel->DriveListShown() ? std::string() : Form.RightPanel->CurrentPath();
    for (auto [Panel, Location] : {std::pair{Form.LeftPanel, Right}, std::pair{Form.RightPanel, Left}}) {
        if (Location.empty())
            Panel->ShowDriveList(false);
        else
            Panel->OpenPath(Location);
    }
}

void ChangePaneDrive(TMainForm& Form, int Pane)
{
    if (!PanelOf(Form, Pane) && Form.SplitView && Form.SplitViewer &&
        Form.SplitViewer->parentWidget() == (Pane == 1 ? Form.Panel1 : Form.Panel2)) {
        // The viewer's pane: split view ends and the new panel shows the drive list.
        Form.EndSplitView(false);
        if (TDirectoryFrame* Panel = PanelOf(Form, Pane))
            Panel->FileListView->setFocus();
        return;
    }
    TDirectoryFrame* Panel = PanelOf(Form, Pane);
    if (!Panel)
        return;
    Panel->ShowDriveList(true);
    Panel->FileListView->setFocus();
}

void ExploreDirectory(TMainForm& Form)
{
    TDirectoryFrame* Active = Form.ActiveFrame();
    if (!Active || Active->InContainer() || Active->DriveListShown())
        return;
    TPanelItem Focused;
    if (Active->FocusedItem(Focused) && Focused.Kind != ekParent && ShowInFileManager(Focused.FullPath))
        return;
    OpenWithDesktop(Active->Directory());
}

void EditFocused(TMainForm& Form)
{
    TDirectoryFrame* Active = Form.ActiveFrame();
    TPanelItem Focused;
    if (!Active || Active->InContainer() || Active->DriveListShown() || !Active->FocusedItem(Focused) ||
        Focused.Kind == ekParent)
        return;
    if (EditShortcutIfAny(Form, Focused.FullPath))
        return;
    const QString Editor = ProgramSetup() ? ProgramSetup()->ReadStringDef(QStringLiteral("Editor"), QString()) : QString();
    if (Editor.isEmpty()) {
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(Focused.FullPath))))
            throw Exception(ProgramMessage("SNoEditor", {Focused.FullPath}));
        return;
    }
    const QString Program = ResolveEditorProgram(Editor, Form.ProgramFolder);
    const QString File = QString::fromStdString(Focused.FullPath);
    if (!QProcess::startDetached(Program, {File}, QFileInfo(File).path()))
        throw Exception(ProgramMessage("SEditorFailed", {Program.toStdString(), Focused.FullPath}));
}

void InstallViewCommands(TMainForm& Form, TMainActions& Actions)
{
    auto Bind = [&Actions](const char* Name, std::function<void()> Command) {
        if (!Actions.IsBound(Name))
            Actions.Bind(Name, std::move(Command));
    };
    Bind("ViewSameDirAction", [&Form] { ViewSameDirectory(Form); });
    Bind("SwapDirectoriesAction", [&Form] { SwapDirectories(Form); });
    Bind("ChangeLeftDriveAction", [&Form] { ChangePaneDrive(Form, 1); });
    Bind("ChangeRightDriveAction", [&Form] { ChangePaneDrive(Form, 2); });
    Bind("ExploreDirectoryAction", [&Form] { ExploreDirectory(Form); });
    Bind("EditAction", [&Form] { EditFocused(Form); });
}

const TMainCommandRegistrar ViewCommands(InstallViewCommands);

}  // namespace

QString ResolveEditorProgram(const QString& Editor, const QString& ProgramFolder)
{
    if (Editor.startsWith(u'/') || !Editor.contains(u'/'))
        return Editor;
    return ProgramFolder + Editor;
}

}  // namespace tavrolin
