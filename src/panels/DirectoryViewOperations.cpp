// The file operations of a directory panel: the panel collects its rows, asks for the
// destination, runs the operation of FileOperations.h with the program's dialogs and
// progress window, and then brings its rows up to date.
#include "panels/DirectoryView.h"

#include "containers/ArchiveWrapper.h"
#include "panels/ContainerRows.h"
#include "panels/DirectoryViewUtils.h"
#include "panels/FileOperations.h"
#include "panels/NameMask.h"
#include "panels/ShellDialogs.h"
#include "platform/DirectoryListing.h"
#include "platform/FileSystem.h"
#include "platform/TextTable.h"
#include "ui/InputQuery.h"
#include "ui/MessageDialog.h"
#include "ui/ProgramTexts.h"
#include "ui/ProgressIndicator.h"

#include <QLabel>

#include <cerrno>
#include <ctime>
#include <optional>

namespace tavrolin {

namespace {

std::string Utf8(const QString& Text)
{
    const QByteArray Bytes = Text.toUtf8();
    return std::string(Bytes.constData(), std::size_t(Bytes.size()));
}

QString FromUtf8(const std::string& Text)
{
    return QString::fromUtf8(Text.data(), qsizetype(Text.size()));
}

// Marks the focused row for the duration of an operation when nothing is marked, and
// takes the mark away again at the end (if the row is still there), also after an error.
class TTemporaryMark {
public:
    explicit TTemporaryMark(TDirectoryFrame& Panel) : Panel(Panel)
    {
        const std::vector<TPanelItem> Marked = Panel.MarkedItems();
        if (!Marked.empty()) {
            // Checked rows may lie far from the focus: the first of them comes into view.
            if (Panel.FileListView->CheckBoxes() && !Panel.IsRowMarked(Panel.FileListView->FocusedIndex()))
                Panel.FileListView->FocusRow(Panel.FileListView->Model().RowByName(Marked.front().Name, false), false);
            return;
        }
        TPanelItem Focused;
        if (!Panel.FocusedItem(Focused) || Focused.Kind == ekParent)
            return;
        Name = Focused.Name;
        Panel.SetRowMarked(Panel.FileListView->FocusedIndex(), true);
    }
    ~TTemporaryMark()
    {
        if (Name.empty())
            return;
        const int Row = Panel.FileListView->Model().RowByName(Name, false);
        if (Row >= 0)
            Panel.SetRowMarked(Row, false);
    }
    TTemporaryMark(const TTemporaryMark&) = delete;
    TTemporaryMark& operator=(const TTemporaryMark&) = delete;

private:
    TDirectoryFrame& Panel;
    std::string Name;
};

// The progress window of one operation, owned by the main window unless said otherwise.
struct TOperationWindow {
    explicit TOperationWindow(bool ShowLabel, QWidget* Owner = ApplicationMainForm()) : Form(Owner), Reporter(Form)
    {
        Form.StartProgress(1, ShowLabel);
    }
    TProgressForm Form;
    TProgressFormReporter Reporter;
};

TOperationRequest RequestOf(const std::vector<TPanelItem>& Items, const std::string& SourceDirectory,
                            bool FullPaths)
{
    TOperationRequest Request;
    Request.SourceDirectory = FullPaths ? std::string() : WithTrailingSlash(SourceDirectory);
    for (const TPanelItem& Panel : Items) {
        TOperationItem Item;
        Item.Caption = FullPaths ? Panel.FullPath : Panel.Name;
        Item.IsDirectory = Panel.Kind != ekFile;
        Item.Size = Item.IsDirectory ? 0 : Panel.Size;
        Item.FileTime = Panel.Entry ? Panel.Entry->FileTime : 0;
        Request.Items.push_back(Item);
    }
    return Request;
}

TOperationRequest TransferRequest(const std::vector<TPanelItem>& Items, const std::string& SourceDirectory,
                                  bool FullPaths, const TDestination& Target)
{
    TOperationRequest Request = RequestOf(Items, SourceDirectory, FullPaths);
    Request.DestinationDirectory = Target.Directory;
    Request.NameMask = Target.NameMask;
    return Request;
}

// The common start of a copy or a move: the rows (the focused one marked for the while
// when none is) and the destination the user typed, parsed against the panel's folder
// (the working folder inside a container). Ready stays false when there is nothing to
// do: the drive list, a container that cannot, no rows, or the prompt cancelled or empty.
class TTransferStart {
public:
    TTransferStart(TDirectoryFrame& Panel, TContainerCapability Capability, const char* CaptionSymbol,
                   const std::string& Proposal, bool ItemsCarryFullPaths)
    {
        if (Panel.DriveListShown())
            return;
        if (Panel.InContainer() && (!Panel.Archive || !Panel.Archive->Can(Capability)))
            return;
        Mark.emplace(Panel);
        Items = Panel.MarkedItems();
        if (Items.empty())
            return;
        const std::size_t Count = Items.size();
        QString Text = FromUtf8(Proposal);
        const QString Caption =
            ProgramText(CaptionSymbol, {QString::number(Count), QString::fromLatin1(PluralSuffix(std::int64_t(Count)))});
        if (!InputQueryDialog(Caption, ProgramText("SDestination"), Text, {}, false, 260) || Text.isEmpty())
            return;
        const std::string Base = Panel.InContainer() ? CurrentDirectory() : Panel.Directory();
        Target = ParseDestination(Utf8(Text), Base, ItemsCarryFullPaths);
        Ready = true;
    }

    bool Ready = false;
    std::vector<TPanelItem> Items;
    TDestination Target;

private:
    std::optional<TTemporaryMark> Mark;
};

// Holds the list's updates back while an operation changes its rows.
class TListUpdate {
public:
    explicit TListUpdate(TFileListView& List) : List(List) { List.BeginUpdate(); }
    ~TListUpdate() { List.EndUpdate(); }
    TListUpdate(const TListUpdate&) = delete;
    TListUpdate& operator=(const TListUpdate&) = delete;

private:
    TFileListView& List;
};

// Unmarks the rows the operation finished.
void UnmarkSucceededRows(TDirectoryFrame& Panel, const std::vector<TPanelItem>& Items,
                         const std::vector<bool>& Succeeded)
{
    for (std::size_t Index = 0; Index < Items.size(); ++Index) {
        const int Row = Panel.FileListView->Model().RowByName(Items[Index].Name, false);
        if (Succeeded[Index] && Row >= 0)
            Panel.SetRowMarked(Row, false);
    }
}

// Takes the rows the operation finished off the list, from the last up.
// The cursor of a list before an operation, put back after it: on the same row, or, when
// that row went away, on the row that took its place (the last row when it was the last).
struct TCursorPlace {
    explicit TCursorPlace(const TFileListView& List)
        : Row(List.FocusedIndex()), Name(List.FocusedEntry() ? List.FocusedEntry()->Name : std::string())
    {
    }
    int Row;
    std::string Name;
};

void RemoveSucceededRows(TFileListView& List, const std::vector<TPanelItem>& Items, const std::vector<bool>& Succeeded,
                         const TCursorPlace& Cursor)
{
    int CursorRow = Cursor.Row;
    for (std::size_t Index = Items.size(); Index-- > 0;) {
        const int Row = List.Model().RowByName(Items[Index].Name, false);
        if (!Succeeded[Index] || Row < 0)
            continue;
        if (Row < CursorRow && Items[Index].Name != Cursor.Name)
            --CursorRow;
        List.Model().RemoveRow(Row);
    }
    if (Cursor.Row < 0 || List.Model().Count() == 0)
        return;
    const int Kept = List.Model().RowByName(Cursor.Name, false);
    if (Kept >= 0)
        List.FocusRow(Kept, !List.CheckBoxes());
    else
        List.FocusRow(std::min(CursorRow, List.Model().Count() - 1), false);
}

// Puts the speed of a finished copy behind the selection text.
void ShowSpeedSummary(TDirectoryFrame& Panel, std::uint64_t Bytes, std::int64_t ElapsedMs)
{
    const std::string Summary = SpeedSummary(Bytes, ElapsedMs);
    if (Summary.empty())
        return;
    QLabel& Label = *Panel.SelectionLabel;
    Label.setText(Panel.SelectedCount() > 0 ? Label.text() + " | " + FromUtf8(Summary) : FromUtf8(Summary));
}

std::uint32_t DosTimeNow()
{
    const std::int64_t Now = std::int64_t(std::time(nullptr));
    return LocalSecondsToDosTime(Now + LocalTimeOffsetSeconds(Now));
}

}  // namespace

void TDirectoryFrame::CopyItems(const std::string& Destination, bool ItemsCarryFullPaths)
{
    const TTransferStart Start(*this, caExtract, "SCopyItems", Destination, ItemsCarryFullPaths);
    if (!Start.Ready)
        return;
    const std::vector<TPanelItem>& Items = Start.Items;

    TDialogQuestions Questions;
    LabelUpdates = false;
    struct TLabelBack {
        TDirectoryFrame& Panel;
        ~TLabelBack() { Panel.LabelUpdates = true; }
    } LabelBack{*this};
    TOperationOutcome Outcome;
    bool KnownSize = true;
    {
        TOperationWindow Window(true);
        if (InContainer()) {
            const TOperationRequest Request =
                TransferRequest(Items, WithTrailingSlash(Container().InsidePath), false, Start.Target);
            TContainerOutcome Result =
                TransferOutOfContainer(*Archive, false, Request, Questions, Window.Reporter, OverwriteMode);
            KnownSize = Result.KnownSize;
            Outcome = Result;
        } else {
            const TOperationRequest Request = TransferRequest(Items, Directory(), ItemsCarryFullPaths, Start.Target);
            Outcome = RunLocalTransfer(TCopyJob::jkCopy, Request, Questions, Window.Reporter, OverwriteMode);
        }
    }
    UnmarkSucceededRows(*this, Items, Outcome.Succeeded);
    LabelUpdates = true;
    RecountSelection();
    UpdateSelectionLabel();
    if (KnownSize)
        ShowSpeedSummary(*this, Outcome.BytesCopied, Outcome.ElapsedMs);
}

void TDirectoryFrame::MoveItems(const std::string& Destination, bool ItemsCarryFullPaths)
{
    const TTransferStart Start(*this, caMoveOut, "SMoveItems", Destination, ItemsCarryFullPaths);
    if (!Start.Ready)
        return;
    const TViewerPause ViewerPaused(*this);
    const std::vector<TPanelItem>& Items = Start.Items;

    TDialogQuestions Questions;
    TOperationOutcome Outcome;
    const TCursorPlace Cursor(*FileListView);
    {
        const TListUpdate Update(*FileListView);
        TOperationWindow Window(true);
        const TOperationRequest Request = TransferRequest(
            Items, InContainer() ? WithTrailingSlash(Container().InsidePath) : Directory(), ItemsCarryFullPaths, Start.Target);
        if (InContainer()) {
            TOverwriteMode Unused = owAsk;
            Outcome = TransferOutOfContainer(*Archive, true, Request, Questions, Window.Reporter, Unused);
        } else {
            TOverwriteMode MoveAnswers = owAsk;  // a move keeps its answers to itself
            Outcome = RunLocalTransfer(TCopyJob::jkMove, Request, Questions, Window.Reporter, MoveAnswers);
        }
    }
    RemoveSucceededRows(*FileListView, Items, Outcome.Succeeded, Cursor);
    if (Outcome.MaskedNames && !InContainer())
        RefreshEntries();
    RecountSelection();
    UpdateSelectionLabel();
}

void TDirectoryFrame::DeleteItems(bool Recycle)
{
    if (DriveListShown())
        return;
    if (InContainer() && (!Archive || !Archive->Can(caDelete)))
        return;
    const TViewerPause ViewerPaused(*this);
    const TCursorPlace Cursor(*FileListView);
    TTemporaryMark Mark(*this);
    const std::vector<TPanelItem> Items = MarkedItems();
    if (Items.empty())
        return;
    TDialogQuestions Questions;
    TOperationOutcome Outcome;
    LabelUpdates = false;
    FileListView->BeginUpdate();
    {
        struct TRestore {
            TDirectoryFrame& Panel;
            ~TRestore()
            {
                Panel.FileListView->EndUpdate();
                Panel.LabelUpdates = true;
            }
        } Restore{*this};
        // A panel inside another window (a result list) keeps its progress over that window.
        TOperationWindow Window(false, window() != ApplicationMainForm() ? window() : ApplicationMainForm());
        if (InContainer()) {
            // Containers delete for good; the trash is a local thing.
            TProgressGate Gate(Window.Reporter);
            TContainerBatch Batch(*Archive, [&Gate] { Gate.CheckAbort(); });
            Outcome.Succeeded.assign(Items.size(), false);
            const std::string Inside = WithTrailingSlash(Container().InsidePath);
            for (std::size_t Index = Items.size(); Index-- > 0;) {
                Outcome.Succeeded[Index] =
                    Archive->DeleteEntry(Inside + Items[Index].Name, Items[Index].Kind == ekFile ? ckFile : ckDirectory);
                Gate.CheckAbort();
            }
            Outcome.Failures = Archive->ExecuteOperation([&Gate] { Gate.CheckAbort(); });
            if (Outcome.Failures > 0)
                Questions.Inform(TReportKind::rkInformation,
                                 FailedFilesText(Outcome.Failures, "deleted") + "\n" + Archive->ErrorText);
        } else {
            Outcome = RunDelete(RequestOf(Items, Directory(), false), Recycle, Questions, Window.Reporter);
        }
    }
    RemoveSucceededRows(*FileListView, Items, Outcome.Succeeded, Cursor);
    RecountSelection();
    UpdateSelectionLabel();
}

void TDirectoryFrame::CopyIntoContainer(TArchiveWrapper& Target, const std::string& PathInside, bool Move)
{
    if (DriveListShown())
        return;
    if (InContainer())
        throw Exception(ProgramMessage("SNotSupported"));
    TTemporaryMark Mark(*this);
    const std::vector<TPanelItem> Items = MarkedItems();
    if (Items.empty())
        return;
    TDialogQuestions Questions;
    TContainerOutcome Outcome;
    const TCursorPlace Cursor(*FileListView);
    {
        const TListUpdate Update(*FileListView);
        TOperationWindow Window(true);
        Outcome = TransferIntoContainer(Target, PathInside, Move, RequestOf(Items, Directory(), false), Questions,
                                        Window.Reporter, OverwriteMode);
    }
    if (Move)
        RemoveSucceededRows(*FileListView, Items, Outcome.Succeeded, Cursor);
    else
        UnmarkSucceededRows(*this, Items, Outcome.Succeeded);
    if (Move && Outcome.Failures > 0) {
        ResumeWatcher();
        RefreshPanel();
    }
    RecountSelection();
    UpdateSelectionLabel();
    if (Outcome.KnownSize)
        ShowSpeedSummary(*this, Outcome.BytesCopied, Outcome.ElapsedMs);
}

void TDirectoryFrame::MakeDirectory()
{
    if (DriveListShown())
        return;
    QString Name;
    if (!InputQueryDialog(ProgramText("SMakeDirectory"), ProgramText("SDirectoryName"), Name, {}, false, 180) ||
        Name.isEmpty())
        return;
    const std::string Text = Utf8(Name);
    if (InContainer()) {
        if (!Archive || !Archive->Can(caMakeDir))
            return;
        Archive->MakeDirectory(WithTrailingSlash(Container().InsidePath) + Text);
        OpenPath(CurrentPath(), Text);
        return;
    }
    const std::string Path = WithTrailingSlash(Directory()) + Text;
    try {
        CreateDirectory(Path);
    } catch (const EAbort&) {
        throw;
    } catch (const Exception& Failure) {
        // The system's reason alone ("No such file or directory") names neither folder.
        throw Exception(ProgramMessage("SCannotMakeDirectory", {Path, Failure.what()}));
    }
    // A name with a "/" made a folder further down: the row to show is its first part.
    if (Text.find('/') != std::string::npos) {
        RefreshEntries();
        const int Row = FileListView->Model().RowByName(Text.substr(0, Text.find('/')), false);
        if (Row >= 0)
            FileListView->FocusRow(Row, true);
        return;
    }
    TFindRecord Record;
    Record.Name = Text;
    Record.Attributes = faDirectory;
    Record.DosTime = DosTimeNow();
    TFileEntry* Entry = FileListView->AddEntry(Record, false);
    const int Row = FileListView->Model().RowOf(Entry);
    if (Row >= 0)
        FileListView->FocusRow(Row, true);
}

void TDirectoryFrame::FileListViewEdited(TFileEntry* Entry, const QString& NewName)
{
    if (!Entry || NewName.isEmpty())
        return;
    const TViewerPause ViewerPaused(*this);
    // The question below lets events run: hold the name, not the row, and keep the
    // watcher from changing the list meanwhile.
    const std::string OldName = Entry->Name;
    const std::string NewText = Utf8(NewName);
    if (NewText == OldName)
        return;
    SuspendWatcher();
    struct TResume {
        TDirectoryFrame& Panel;
        ~TResume() { Panel.ResumeOrRefresh(); }
    } Resume{*this};
    bool Renamed = false;
    std::string ErrorText;
    if (InContainer()) {
        const std::string Inside = WithTrailingSlash(Container().InsidePath);
        Renamed = Archive && Archive->Can(caRename) && Archive->RenameEntry(Inside + OldName, Inside + NewText);
        ErrorText = Archive ? Archive->ErrorText : std::string();
    } else if (NewText.find_first_of(std::string("/\0", 2)) != std::string::npos || NewText == "." ||
               NewText == "..") {
        // A new name, not a path: a slash would move the file elsewhere.
        ErrorText = SystemErrorText(EINVAL);
    } else {
        const std::string From = WithTrailingSlash(Directory()) + OldName;
        const std::string To = WithTrailingSlash(Directory()) + NewText;
        try {
            if (ReadFileStatus(To).Exists() && !IsSameFile(From, To)) {
                if (MessageDialog(ProgramText("SOverwriteRenamed", {FromUtf8(To)}),
                                  mtConfirmation, mbYesNo) != mrYes)
                    return;
                RenameReplace(From, To);
            } else {
                // Never replaces a file that appeared meanwhile.
                RenameNoReplace(From, To);
            }
            Renamed = true;
        } catch (const EFileSystem& Error) {
            ErrorText = Error.Message();
        }
    }
    if (!Renamed) {
        MessageDialog(ProgramText("SUnableToRename", {FromUtf8(OldName)}) + QLatin1Char('\n') + FromUtf8(ErrorText),
                      mtInformation, mbOKOnly);
        return;
    }
    TFileListModel& Model = FileListView->Model();
    if (const int Replaced = Model.RowByName(NewText, false); Replaced >= 0)
        Model.RemoveRow(Replaced);
    TFileEntry* Row = Model.Entry(Model.RowByName(OldName, false));
    if (!Row)
        return;
    // Through the model, so the row moves to its place in the order, keeps the focus and
    // is found by the next refresh under its new name.
    Model.SetEntryName(Row, NewText);
    Model.ResetEntry(Row);
}

}  // namespace tavrolin

namespace tavrolin {

void TDirectoryFrame::AddToZip()
{
    if (DriveListShown() || InContainer())
        throw Exception(ProgramMessage("SNotSupported"));
    const std::string Folder = RemoveTrailingDelimiter(Directory());
    QString Answer = FromUtf8(WithTrailingSlash(Directory()) + ExtractFileName(Folder) + ".zip");
    if (!InputQueryDialog(ProgramText("SAddToZIP"), ProgramText("SDestination"), Answer, {}, false, 260) ||
        Answer.isEmpty())
        return;
    std::string Path = AbsolutePath(Utf8(Answer), WithTrailingSlash(Directory()));
    if (ExtractFileName(Path).find('.') == std::string::npos)
        Path += ".zip";
    TContainerLocation Location;
    Location.Kind = TContainerKind::ZIP;
    Location.ArchivePath = Path;
    SuspendWatcher();
    struct TResume {
        TDirectoryFrame& Panel;
        ~TResume() { Panel.ResumeOrRefresh(); }
    } Resume{*this};
    std::unique_ptr<TArchiveWrapper> Zip = CreateContainer(Location);
    CopyIntoContainer(*Zip, std::string(), false);
    Zip.reset();
    const std::string Name = ExtractFileName(Path);
    FileListView->RefreshEntries();
    const int Row = FileListView->Model().RowByName(Name, false);
    if (Row >= 0)
        FileListView->FocusRow(Row, true);
}

void TDirectoryFrame::OpenItemFromContainer(const std::string& Caption)
{
    if (!Archive)
        return;
    ShellOpen(ExtractContainerItem(Caption));
}

std::string TDirectoryFrame::ExtractContainerItem(const std::string& Caption)
{
    if (!Archive)
        throw Exception(ProgramMessage("SNoContainerOpen"));
    std::string File;
    {
        TProgressForm Form(ApplicationMainForm());
        Form.StartProgress(0, true);
        Form.Label1->setText(ProgramText("SExtractingFile"));
        const TProgressCallback KeepAlive = [&Form] {
            if (Form.CheckAbort())
                throw EAbort();
        };
        File = ExtractContainerRow(*Archive, WithTrailingSlash(Container().InsidePath) + Caption, TempFolder(),
                                   LastExtractedFile, KeepAlive);
    }
    return File;
}

}  // namespace tavrolin
