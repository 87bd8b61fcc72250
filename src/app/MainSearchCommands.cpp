// The main window's search commands: "Find or compare files..." and "Explorer file
// search" (this desktop has no shell search of its own, so both open the program's
// window on the active folder).
#include "app/Main.h"
#include "app/MainActions.h"
#include "app/MainViewCommands.h"

#include "panels/DirectoryView.h"
#include "platform/Exceptions.h"
#include "platform/TextTable.h"
#include "search/SearchDirectoriesForm.h"
#include "ui/Settings.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QListWidget>
#include <QPointer>
#include <QProcess>
#include <QUrl>

namespace tavrolin {

namespace {

void OpenWithDesktop(const std::string& Path)
{
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(Path))))
        throw Exception(ProgramMessage("SCannotOpenPath", {Path}));
}

void EditWithEditor(const TMainForm& Form, const std::string& Path)
{
    const QString Editor = ProgramSetup() ? ProgramSetup()->ReadStringDef(QStringLiteral("Editor"), QString()) : QString();
    if (Editor.isEmpty()) {
        OpenWithDesktop(Path);
        return;
    }
    const QString Program = ResolveEditorProgram(Editor, Form.ProgramFolder);
    const QString File = QString::fromStdString(Path);
    if (!QProcess::startDetached(Program, {File}, QFileInfo(File).path()))
        throw Exception(ProgramMessage("SCannotStartProgram", {Program.toStdString()}));
}

void ShowSearchWindow(TMainForm& Form)
{
    static QPointer<TSearchDirectoriesForm> Window;
    if (!Window) {
        Window = new TSearchDirectoriesForm(&Form);
        Window->ViewFile = OpenWithDesktop;
        Window->EditFile = [&Form](const std::string& Path) { EditWithEditor(Form, Path); };
    }
    TDirectoryFrame* Active = Form.ActiveFrame();
    if (Active && !Active->InContainer() && !Active->DriveListShown() && !Active->Directory().empty()) {
        std::string Folder = Active->Directory();
        while (Folder.size() > 1 && Folder.back() == '/')
            Folder.pop_back();
        Window->AddDirectory(Folder);
    }
    if (Active) {
        TFileListView& Results = *Window->ResultFrame->FileListView;
        Results.SetSortBy(Active->FileListView->Model().SortBy());
        if (Active->FileListView->CheckBoxes())
            Results.SetCheckBoxes(true);
    }
    const int Result = Window->ShowModal();
    const std::string Selected = Result == mrSelectFile ? Window->FocusedPath() : std::string();
    Window->ClearResults();
    Window->DirListBox->clear();
    if (Active) {
        if (!Selected.empty())
            Active->OpenPath(Selected);
        Active->FileListView->setFocus();
    }
}

void InstallSearchCommands(TMainForm& Form, TMainActions& Actions)
{
    for (const char* Name : {"CompareSearchAction", "FindFileAction"})
        if (!Actions.IsBound(Name))
            Actions.Bind(Name, [&Form] { ShowSearchWindow(Form); });
}

const TMainCommandRegistrar SearchCommands(InstallSearchCommands);

}  // namespace

}  // namespace tavrolin
