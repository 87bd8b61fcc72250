// The main window's commands that compare and synchronise the two panels and rename or
// move files in batches: "Compare directories...", "Compare focused files",
// "Synchronize directories...", "Auto rename..." and "Move to sub folders...".
#include "app/CompareDirsSetup.h"
#include "app/ConsoleCommands.h"
#include "app/DirectoryCompare.h"
#include "app/DirectorySync.h"
#include "app/Main.h"
#include "app/MainActions.h"
#include "panels/BatchRenameCommand.h"
#include "panels/DirectoryView.h"
#include "platform/FileCompare.h"
#include "platform/ProcessStart.h"
#include "platform/TextTable.h"
#include "ui/MessageDialog.h"
#include "ui/ProgramTexts.h"
#include "ui/ProgressIndicator.h"
#include "ui/Settings.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace tavrolin {

namespace {

QString FromUtf8(const std::string& Text)
{
    return QString::fromUtf8(Text.data(), qsizetype(Text.size()));
}

bool LocalFolderPanel(const TDirectoryFrame* Panel)
{
    return Panel && !Panel->DriveListShown() && !Panel->InContainer();
}

TDirectoryFrame* OtherPanel(TMainForm& Form)
{
    return Form.ActivePane() == 1 ? Form.RightPanel : Form.ActivePane() == 2 ? Form.LeftPanel : nullptr;
}

// Both panels' change watchers are suspended for the life of this object.
class TWatchersSuspended {
public:
    TWatchersSuspended(TDirectoryFrame& A, TDirectoryFrame& B) : A(A), B(B)
    {
        A.SuspendWatcher();
        B.SuspendWatcher();
    }
    ~TWatchersSuspended()
    {
        A.ResumeOrRefresh();
        B.ResumeOrRefresh();
    }
    TWatchersSuspended(const TWatchersSuspended&) = delete;
    TWatchersSuspended& operator=(const TWatchersSuspended&) = delete;

private:
    TDirectoryFrame& A;
    TDirectoryFrame& B;
};

std::vector<TCompareRow> RowsOf(const TDirectoryFrame& Panel)
{
    std::vector<TCompareRow> Rows;
    const TFileListModel& Model = Panel.FileListView->Model();
    for (int Row = 0; Row < Model.Count(); ++Row) {
        const TFileEntry& Entry = *Model.Entry(Row);
        Rows.push_back({Entry.Name, Entry.Kind, Entry.Modified, Entry.Size});
    }
    return Rows;
}

// Marks the rows of a panel; true when any was marked.
bool ApplyMarks(TDirectoryFrame& Panel, const std::vector<bool>& Marks)
{
    int First = -1;
    for (int Row = 0; Row < int(Marks.size()); ++Row) {
        Panel.SetRowMarked(Row, Marks[std::size_t(Row)]);
        if (Marks[std::size_t(Row)] && First < 0)
            First = Row;
    }
    Panel.RecountSelection();
    Panel.UpdateSelectionLabel();
    if (First >= 0 && Panel.FileListView->CheckBoxes())
        Panel.FileListView->FocusRow(First, false);
    return First >= 0;
}

void CompareDirectories(TMainForm& Form)
{
    TDirectoryFrame* Left = Form.LeftPanel;
    TDirectoryFrame* Right = Form.RightPanel;
    if (!Left || !Right || Left->DriveListShown() || Right->DriveListShown())
        return;
    TCompareViewsSetup& Setup = TCompareViewsSetup::Instance(&Form);
    const bool DataPossible = !Left->InContainer() && !Right->InContainer();
    Setup.DataCheckBox->setEnabled(DataPossible);
    if (!DataPossible)
        Setup.DataCheckBox->setChecked(false);
    CenterOnScreen(&Setup);
    if (Setup.ShowModal() != mrOk)
        return;
    const TCompareOptions Options = Setup.Options();

    std::vector<bool> LeftMarks, RightMarks;
    {
        TProgressForm Progress(&Form);
        Progress.Label1->setText(ProgramText("SComparingDirectories"));
        Progress.StartProgress(0, true);
        if (Progress.CheckAbort())
            throw EAbort();
        const std::vector<TCompareRow> LeftRows = RowsOf(*Left), RightRows = RowsOf(*Right);
        LeftMarks = MarkDifferences(LeftRows, RightRows, Options, [&](const std::string& Name) {
            if (Progress.CheckAbort())
                throw EAbort();
            return FilesEqual(Left->Directory() + Name, Right->Directory() + Name);
        });
        if (Progress.CheckAbort())
            throw EAbort();
        RightMarks = MarkCounterparts(RightRows, LeftRows, LeftMarks);
    }
    const bool LeftMarked = ApplyMarks(*Left, LeftMarks);
    const bool RightMarked = ApplyMarks(*Right, RightMarks);
    if (!LeftMarked && !RightMarked)
        MessageDialog(ProgramText("SNoDifferences"), mtInformation, mbOKOnly);
}

void CompareFocusedFiles(TMainForm& Form)
{
    TDirectoryFrame* Active = Form.ActiveFrame();
    TDirectoryFrame* Other = OtherPanel(Form);
    TPanelItem First, Second;
    if (!LocalFolderPanel(Active) || !LocalFolderPanel(Other) || !Active->FocusedItem(First) ||
        !Other->FocusedItem(Second) || First.Kind != ekFile || Second.Kind != ekFile)
        return;
    const QString Command =
        ProgramSetup() ? ProgramSetup()->ReadStringDef(QStringLiteral("CompareCommand"), QString()) : QString();
    if (!Command.trimmed().isEmpty()) {
        const TToolCommand Tool = CompareToolCommand(Command.trimmed().toStdString(), First.FullPath, Second.FullPath);
        StartDetachedProcess(Tool.Program, Tool.Arguments, Active->Directory());
        return;
    }
    MessageDialog(FromUtf8(CompareFilesMessage(First.FullPath, Second.FullPath)), mtInformation, mbOKOnly);
}

// The log goes to the command-output file; progress and cancel to the progress window.
class TWindowSync : public TSyncEvents {
public:
    TWindowSync(QFile& Log, TProgressForm& Window) : Log(Log), Window(Window) {}
    void LogLine(const std::string& Line) override
    {
        Log.write(Line.data(), qint64(Line.size()));
        Log.write("\n", 1);
    }
    void Progress(const std::string& Label) override
    {
        Window.Label1->setText(FromUtf8(Label));
        CheckAbort();
    }
    void CheckAbort() override
    {
        if (Window.CheckAbort())
            throw EAbort();
    }

private:
    QFile& Log;
    TProgressForm& Window;
};

void SynchronizeDirectories(TMainForm& Form)
{
    TDirectoryFrame* Active = Form.ActiveFrame();
    TDirectoryFrame* Other = OtherPanel(Form);
    if (!LocalFolderPanel(Active) || !LocalFolderPanel(Other))
        return;
    const std::string Source = Active->Directory();
    const std::string Destination = Other->Directory();
    const int Answer = MessageDialog(FromUtf8(SyncQuestion(Source, Destination)), mtConfirmation, mbYesNoCancel);
    if (Answer != mrYes && Answer != mrNo)
        return;
    CheckSyncFolders(Source, Destination);

    TSyncOutcome Outcome;
    {
        TWatchersSuspended Suspended(*Active, *Other);
        TProgressForm Progress(&Form);
        Progress.StartProgress(0, true);
        // Three lines for the folder pair; the window grows to keep them above the button.
        QLabel& Label = *Progress.Label1;
        Label.setWordWrap(true);
        Label.setFixedHeight(Label.height() * 3);
        Label.move(Label.x(), 4);
        const int Grow = std::max(0, Label.y() + Label.height() + 4 - Progress.AbortButton->y());
        Progress.setFixedSize(Progress.width(), Progress.height() + Grow);
        Progress.AbortButton->move(Progress.AbortButton->x(), Progress.AbortButton->y() + Grow);
        Label.setText(ProgramText("SSynchronizeDirectories"));

        const std::string LogPath = PrepareCommandOutput(Form);
        QFile Log(FromUtf8(LogPath));
        if (!Log.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            throw Exception(Log.errorString().toStdString() + "\n" + LogPath);
        TWindowSync Events(Log, Progress);
        Outcome = tavrolin::SynchronizeDirectories(Source, Destination, Answer == mrYes, Events);
    }
    const int Button = CustomButtonDialog(FromUtf8(SyncReport(Outcome)), Outcome.Errors.empty() ? mtInformation : mtError,
                                          {ProgramText("SMsgDlgOK"), ProgramText("SOpenLog")}, 1);
    if (Button == 2)
        ShowCommandOutput(Form);
}

void BatchRename(TMainForm& Form, TBatchMode Mode)
{
    if (TDirectoryFrame* Panel = Form.ActiveFrame())
        RunBatchRenameCommand(*Panel, Mode, &Form, [&Form] { return PrepareCommandOutput(Form); });
}

void InstallCompareCommands(TMainForm& Form, TMainActions& Actions)
{
    Actions.Bind("CompareDirectoriesAction", [&Form] { CompareDirectories(Form); });
    Actions.Bind("CompareFilesAction", [&Form] { CompareFocusedFiles(Form); });
    Actions.Bind("SynchronizeDirectoriesAction", [&Form] { SynchronizeDirectories(Form); });
    Actions.Bind("AutoRenameAction", [&Form] { BatchRename(Form, TBatchMode::bmAutoRename); });
    Actions.Bind("AutoMoveAction", [&Form] { BatchRename(Form, TBatchMode::bmMoveToSubfolders); });
}

const TMainCommandRegistrar CompareCommands(InstallCompareCommands);

}  // namespace

}  // namespace tavrolin
