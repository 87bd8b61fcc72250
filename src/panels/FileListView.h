#pragma once
// TFileListView: the list control of every directory panel. One TFileListModel feeds a
// details view (a tree view with columns) and a list/icon view; both share one
// selection model, so switching the view style keeps selection and focus. The list
// owns the change watcher of the folder it shows and merges changes incrementally.

#include "panels/FileListModel.h"

#include <QColor>
#include <QIcon>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAbstractItemView;
class QItemSelectionModel;
class QListView;
class QStackedLayout;
class QTreeView;

namespace tavrolin {

class TDirChangeNotify;
class TListThumbnails;
class TFileListDelegate;
class TProgramSetup;

// List view styles with the values the settings keep.
enum class TListViewStyle : int { Icon = 0, List = 2, Report = 3 };

class TFileListView : public QWidget {
    Q_OBJECT
public:
    explicit TFileListView(QWidget* Parent = nullptr);
    ~TFileListView() override;

    TFileListModel& Model() const { return *ListModel; }
    QItemSelectionModel& Selection() const { return *SelectionModel; }
    // The view that is shown now; key and mouse handling of the panel hook into it.
    QAbstractItemView* ActiveView() const;
    QTreeView* ReportView() const { return Report; }
    QListView* IconListView() const { return Icons; }

    // Folder shown. Setting an empty directory clears the rows and stops the watcher.
    const std::string& Directory() const { return ListModel->Directory(); }
    void ClearDirectory();
    // Starts the watcher (before listing, so nothing that happens between is missed),
    // then lists Path. Raises the listing failure; the watcher then stays off.
    void LoadDirectory(const std::string& Path, bool IncludeParent);
    // Merges a new listing at once, in this thread.
    void RefreshEntries();
    void SuspendWatcher();
    bool ResumeWatcher();   // false when there is no watcher
    void ResumeOrRefresh();
    bool HasWatcher() const { return Watcher != nullptr; }
    bool IsEditingCaption() const { return EditingCaption; }
    void EditCaption();     // starts the in-place edit of the focused row

    // Rows added by containers and result lists (see TFileListModel::AddEntry).
    TFileEntry* AddEntry(const TFindRecord& Record, bool Defer = true) { return ListModel->AddEntry(Record, Defer); }
    void BeginUpdate() { ListModel->BeginUpdate(); }
    void EndUpdate() { ListModel->EndUpdate(); }
    bool IncludeHiddenFiles() const { return ListModel->IncludeHiddenFiles; }

    // Rows and focus.
    int FocusedIndex() const;
    TFileEntry* FocusedEntry() const { return ListModel->Entry(FocusedIndex()); }
    // Makes Row the focused one; with Select it becomes the only selected row.
    void FocusRow(int Row, bool Select, bool ScrollTo = true);
    bool IsSelected(int Row) const;
    void SetSelected(int Row, bool On);

    // View style and options.
    TListViewStyle ViewStyle() const { return Style; }
    void SetViewStyle(TListViewStyle NewStyle);
    void SetCheckBoxes(bool On);
    bool CheckBoxes() const { return ListModel->CheckBoxes; }
    void SetSortBy(TFileListColumn Column);
    void SetReverseSort(bool Reverse);
    void SetNameFilter(const QString& Text);
    void SetIncludeHiddenFiles(bool On);
    // Texts are made when painted, so the rows stay as they are (".." included).
    void SetListColumns(const std::vector<TFileListColumn>& Columns);
    void SetSortByColor(const QColor& Color);
    // The list of the active pane draws its cursor bright, the other list dimmed.
    void SetActiveLook(bool Active);
    bool ActiveLook() const { return Activated; }
    QColor SortByColor() const { return SortColor; }
    int ThumbnailSize() const { return ThumbnailPixels; }
    void SetThumbnailSize(int Pixels);
    // The icon view shows pictures of the files (made on worker threads); with
    // UseThumbnailers the desktop's thumbnailers make all of them.
    void SetShowThumbnails(bool On, bool UseThumbnailers = false);

    // Column widths as a block of at most six 16-bit widths in 96-dpi units.
    QByteArray ColumnWidthsBlock() const;
    void SetColumnWidthsBlock(const QByteArray& Block);
    void SaveColumnWidths(TProgramSetup& Store, const QString& Key) const;
    void LoadColumnWidths(const TProgramSetup& Store, const QString& Key);
    // True until widths are loaded or the user drags the Name column: Name then takes the
    // room the other columns leave.
    bool NameFillsTheRest() const { return NameFillsRest; }
    // The drive list's columns fit their texts; the folder widths come back after it.
    void UseDriveListWidths(bool On);

signals:
    // A refresh changed the file behind the focused row.
    void FocusedItemChanged();
    // A header click changed the order.
    void ColumnClicked(tavrolin::TFileListColumn Column);
    // The focused row or the marks changed (selection, check boxes).
    void FocusChanged(int Current, int Previous);
    void MarksChanged();
    void CaptionEditFinished();

protected:
    bool event(QEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    int DefaultWidth(TFileListColumn Column) const;
    // How far a column gives way when the pane is too narrow for all of them.
    int NarrowestWidth(TFileListColumn Column) const;
    // A width chosen by the program or the user: kept, and given back when room returns.
    void Want(int Section, int Width);
    void SetWidth(int Section, int Width);
    void FitNameColumn();
    void HeaderClicked(int Section);
    void StartWatcher(const std::string& Path);
    void StopWatcher();
    void CaptionEditStarted();
    void CaptionEditEnded();
    QIcon IconFor(const TFileEntry& Entry, const QString& IconName);
    friend class TFileListDelegate;

    TFileListModel* ListModel;
    QItemSelectionModel* SelectionModel;
    QTreeView* Report;
    QListView* Icons;
    QStackedLayout* Stack;
    TFileListDelegate* Delegate;
    std::unique_ptr<TDirChangeNotify> Watcher;
    TListViewStyle Style = TListViewStyle::Report;
    QColor SortColor;
    int ThumbnailPixels = 32;
    bool EditingCaption = false;
    bool WatcherSuspended = false;  // around a file operation
    bool NameFillsRest = true;
    bool Activated = true;
    bool SettingWidths = false;     // widths set by the program, not dragged by the user
    bool DriveListWidths = false;
    bool FolderNameFillsRest = true;
    QByteArray FolderWidths;        // kept while the drive list shows
    std::vector<int> WantedWidths;  // per column; FitNameColumn may show less
    std::vector<int> FolderWanted;
    QHash<QString, QIcon> IconCache;
    bool ShowThumbnails = true;
    bool UseThumbnailers = false;
    TListThumbnails* Thumbnails = nullptr;  // made on the first icon-view paint
};

}  // namespace tavrolin
