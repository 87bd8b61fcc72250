#pragma once
// TDirectoryFrame: one panel of the main window. It shows a folder, the drive list or
// (through the container seam) the inside of an archive or FTP server in a
// TFileListView, keeps the path box with its history, follows the keys and the mouse,
// tracks the marked rows and their size, counts folder sizes and opens files with the
// desktop's default program. The file operations add themselves in their own file.

#include "containers/ArchiveWrapper.h"
#include "panels/DirectoryViewUtils.h"
#include "panels/FileListView.h"
#include "panels/OverwritePolicy.h"
#include "panels/ViewerLink.h"

#include <QPointer>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QToolButton;

namespace tavrolin {

class TArchiveWrapper;
class TDirectoryFrame;

// A marked or focused row with everything an operation needs.
struct TPanelItem {
    std::string Name;      // raw bytes
    std::string FullPath;  // Directory + Name (for a container: the path inside it)
    TFileEntryKind Kind = ekFile;
    uint64_t Size = 0;
    uint32_t Attributes = 0;
    double Modified = 0;
    const TFileEntry* Entry = nullptr;  // valid until the list changes
};

// Opens a container location in a panel; the containers install one. Returns whether
// FocusName was found. Without an opener such locations raise a readable error.
using TContainerOpener =
    std::function<bool(TDirectoryFrame& Panel, const TContainerLocation& Location, const std::string& FocusName)>;
// Makes a container for a location ("Add to ZIP" makes a ZIP file this way).
using TContainerFactory = std::function<std::unique_ptr<TArchiveWrapper>(const TContainerLocation& Location)>;

class TDirectoryFrame : public QWidget {
    Q_OBJECT
public:
    explicit TDirectoryFrame(QWidget* Parent = nullptr);
    ~TDirectoryFrame() override;

    // Controls.
    QComboBox* DirectoryEdit;
    QToolButton* ParentDirButton;
    TFileListView* FileListView;
    QLabel* SelectionLabel;
    std::vector<QToolButton*> DriveButtons;  // right of the selection label

    // Navigation. OpenPath raises Exception("Directory not found") for a location that
    // is no folder, container or file; a file path opens its folder with the file focused.
    bool OpenPath(const std::string& Location, const std::string& FocusName = std::string());
    void ShowDriveList(bool SyncOther);
    // The drive list's Backspace and Escape: back to the location it was opened from.
    bool LeaveDriveList();
    void RefreshPanel();
    void OpenFocused(bool Alternative, bool SyncOther);
    void GoToParent();
    // Starts a file with the desktop's default program; raises when that fails.
    void ShellOpen(const std::string& Path);

    // Location.
    const std::string& Directory() const { return FileListView->Directory(); }
    // The path box text: the folder, or the container location.
    std::string CurrentPath() const;
    bool DriveListShown() const { return ShowingDrives; }
    const std::vector<std::string>& History() const { return PathHistory; }
    bool InContainer() const { return ContainerShown; }
    const TContainerLocation& Container() const { return ContainerPlace; }
    static void SetContainerOpener(TContainerOpener Opener);
    static void SetContainerFactory(TContainerFactory Factory);
    // Tells which container a file opens as by its first bytes; the containers install it.
    static void SetContentKind(TContentKind KindOfContent);
    // The program's private folder, where container rows are extracted to be opened.
    static void SetTempFolder(const std::string& Folder);
    static const std::string& TempFolder();
    // A container made by the installed factory; raises without one.
    static std::unique_ptr<TArchiveWrapper> CreateContainer(const TContainerLocation& Location);
    // Called by a container opener once it listed the container's folder (Location
    // without any password); returns whether FocusName was found.
    bool ContainerOpened(const TContainerLocation& Location, const std::string& FocusName = std::string());

    // Marking: check boxes when they are on, otherwise the selection.
    bool IsRowMarked(int Row) const;
    void SetRowMarked(int Row, bool On);
    void MarkAll(bool On);
    void InvertMarks();
    void RecountSelection();
    void UpdateSelectionLabel();
    int64_t SelectedCount() const { return MarkedCount; }
    uint64_t SelectedSize() const { return MarkedSize; }
    std::vector<TPanelItem> MarkedItems() const;
    // The marked rows, or the focused row when none is marked (what an operation acts on).
    std::vector<TPanelItem> OperationItems() const;
    bool FocusedItem(TPanelItem& Item) const;
    void SetCheckBoxes(bool On);

    // Commands of the key map and the menus.
    void MaskSelect(int Mode);  // +1 select, -1 deselect, 0 invert
    void QuickSearch();
    void AskNameFilter(const QString& Caption, const QString& Hint);
    void CountDirectorySizes(bool OnlyMarked);
    bool CountDirectoryContents = false;  // "Count directory contents size"

    // Refresh and watcher, used around file operations.
    void RefreshEntries() { FileListView->RefreshEntries(); }
    void SuspendWatcher() { FileListView->SuspendWatcher(); }
    bool ResumeWatcher() { return FileListView->ResumeWatcher(); }
    void ResumeOrRefresh() { FileListView->ResumeOrRefresh(); }
    // Starts the in-place edit of the focused row's name; CaptionEdited reports the result.
    void EditFocusedCaption() { FileListView->EditCaption(); }

    // Ctrl+Enter runs the command line instead of opening the row when this returns true
    // (the command line had text); set by the main window.
    std::function<bool()> CommandLineRunner;

    // Synchronised browsing with the other pane.
    TDirectoryFrame* SyncPartner = nullptr;
    bool SynchronizeBrowsing = false;
    void SetActiveLook(bool Active);

    // Settings of this pane ("Sort1", "Widths1", ... with the pane's digit).
    void ReadPaneSettings(int Pane);
    void WritePaneSettings(int Pane) const;

    // ---- Viewer link (DirectoryViewViewer.cpp) ----
    // Binds a viewer (or none); the previous one is unbound and a new one shows the
    // focused row at once. The viewer is never owned by the panel.
    void AttachViewer(TViewerLink* NewViewer);
    TViewerLink* Viewer() const { return AttachedViewer; }
    // Shows the focused row in the attached viewer when it is not the row shown last.
    void UpdateViewer();
    // Moves the focus by Step rows (clamped; Wrap goes round to the first row instead),
    // making that row the only selected one; the viewer follows through UpdateViewer.
    void FocusStep(int Step, bool Wrap);
    // Detaches the viewer (which closes any file it holds) for its lifetime and attaches
    // it again afterwards, so no shown file is held open while it is moved, deleted or
    // renamed.
    class TViewerPause {
    public:
        explicit TViewerPause(TDirectoryFrame& Panel);
        ~TViewerPause();
        TViewerPause(const TViewerPause&) = delete;
        TViewerPause& operator=(const TViewerPause&) = delete;

    private:
        TDirectoryFrame& Panel;
        TViewerLink* Paused;
        QPointer<QObject> Alive;
    };
    // ---- end of viewer link ----

    // ---- File operations (DirectoryViewOperations.cpp) ----
    // Each asks its questions, shows the progress window and reports failures once; a
    // cancel raises EAbort, other failures raise Exception (the caller shows them).
    void DeleteItems(bool Recycle);
    void CopyItems(const std::string& Destination, bool ItemsCarryFullPaths);
    void MoveItems(const std::string& Destination, bool ItemsCarryFullPaths);
    void CopyIntoContainer(TArchiveWrapper& Target, const std::string& PathInside, bool Move);
    // "Add to ZIP": asks for the ZIP file and copies the marked rows into its root.
    void AddToZip();
    // Extracts a container row into the private folder and runs it with its program.
    void OpenItemFromContainer(const std::string& Caption);
    // Extracts a container row into the private folder (the viewer link shows that copy);
    // gives the extracted file's path.
    std::string ExtractContainerItem(const std::string& Caption);
    void MakeDirectory();
    // The list's in-place edit finished with NewName: rename the row's file.
    void FileListViewEdited(TFileEntry* Entry, const QString& NewName);
    // The container shown, owned by the panel and freed when it shows anything else;
    // set by the container opener; null for a folder.
    std::unique_ptr<TArchiveWrapper> Archive;
    // The file of the row last extracted for opening or viewing (replaced by the next).
    std::string LastExtractedFile;
    TOverwriteMode OverwriteMode = owAsk;
    // ---- end of file operations ----

signals:
    void LocationChanged();
    void FocusReceived();
    void CaptionEdited(tavrolin::TFileEntry* Entry, const QString& NewName);
    // Keys whose commands live elsewhere (file operations, clipboard, command line, viewer).
    void DeleteRequested(bool Permanently);
    void ClipboardRequested(int Command);  // 0 copy, 1 cut, 2 paste
    void CommandLineTextRequested(const QString& Text);
    // Shift+Enter: run the focused path, in double quotes, as a console command.
    void RunCommandRequested(bool WithFocusedPath);
    // Ctrl+Tab in the path box.
    void CommandLineFocusRequested();
    void FocusedRowChanged();
    // Synchronised browsing was switched off; the main window shows Message.
    void SyncBrowsingStopped(const QString& Message);
    void ErrorRaised(const QString& Message);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void LoadFolder(const std::string& Folder);
    void FinishLocationChange(const std::string& Location, const std::string& FocusName, bool& Found);
    bool HandleListKey(QKeyEvent* Key);
    void OpenPathBoxText();
    void ShowHistory();
    void RestorePathBox();
    void AddDriveButtons(QHBoxLayout& Row);
    std::string FullPathOf(const TFileEntry& Entry) const;
    void SyncOtherOpen(const std::string& Caption);
    void StopSync(const QString& Message);
    TPanelItem ItemOf(const TFileEntry& Entry) const;
    void MarkRange(int From, int To);
    void ReportError(const std::exception& Error);

    TViewerLink* AttachedViewer = nullptr;
    std::string ViewerRow;  // full path of the row shown last in the viewer
    int ViewerIndex = -1;

    std::vector<std::string> PathHistory;
    std::string PreviousDirectory;
    std::string DriveListOpenedFrom;  // where Backspace and Escape in the drive list return
    QElapsedTimer SinceFocus;         // since the list last received the focus
    QTimer SlowClickTimer;            // a slow second click waits out the double-click time
    int SlowClickRow = -1;
    TContainerLocation ContainerPlace;
    bool ContainerShown = false;
    bool ShowingDrives = false;
    bool LabelUpdates = true;
    int64_t MarkedCount = 0;
    uint64_t MarkedSize = 0;
    int RangeAnchor = -1;
    int PreviousFocusedIndex = -1;
};

}  // namespace tavrolin
