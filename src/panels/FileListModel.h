#pragma once
// The rows of a file list: one owned TFileEntry per row in display order, the column
// set, the row order, the name filter, listing a folder and the incremental refresh.
// data() never touches the disk: type texts and icons are resolved by the idle
// resolver for the rows that were asked for, newest request first.

#include "panels/FileEntry.h"
#include "panels/FileListSort.h"

#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QIcon>
#include <QTimer>

#include <functional>
#include <memory>
#include <thread>
#include <string>
#include <unordered_map>
#include <vector>

namespace tavrolin {

class TTypeNames;

struct TRefreshResult {
    int Added = 0, Removed = 0, Changed = 0;
    bool FocusedChanged = false;  // the entry given as focused was one of the changed ones
    double MergeMilliseconds = 0;  // time the merge held the calling thread
};

class TFileListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TFileListModel(QObject* Parent = nullptr);
    ~TFileListModel() override;

    // Qt model interface.
    int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& Parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& Index, const QVariant& Value, int Role = Qt::EditRole) override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& Index) const override;

    // Rows.
    int Count() const { return int(Rows.size()); }
    TFileEntry* Entry(int Row) const { return Row >= 0 && Row < Count() ? Rows[size_t(Row)].get() : nullptr; }
    int RowOf(const TFileEntry* Entry) const;
    int RowByName(std::string_view Name, bool IgnoreCase) const;
    void Clear();
    // Adds a row; inside BeginUpdate/EndUpdate it is appended and sorted at the end.
    // With OnlyShowFilterMatch, a non-directory whose name misses the filter gives the
    // shared FilterDummy entry and no row. Without Defer, the type is resolved at once.
    TFileEntry* AddEntry(const TFindRecord& Record, bool Defer = true);
    TFileEntry* AddEntry(TFileEntry Entry);
    void RemoveRow(int Row);
    // After a successful rename: the row takes the new name and keeps its place in the
    // selection and the focus (moved to where the new name sorts).
    void SetEntryName(TFileEntry* Entry, const std::string& NewName);
    void BeginUpdate();
    void EndUpdate();
    const TFileEntry* FilterDummy() const { return Dummy.get(); }

    // Listing. Directory always ends with "/" (empty when no folder is shown).
    const std::string& Directory() const { return CurrentDirectory; }
    void SetDirectoryText(const std::string& Path);
    // Clears the rows and lists Path (".." first when IncludeParent). Raises Exception
    // with the system's text when the folder cannot be listed; only the ".." row is then left.
    void LoadDirectory(const std::string& Path, bool IncludeParent);
    // Merges a new listing of Directory: new names appear, vanished ones go (".." stays),
    // rows whose kind, size, attributes or time changed are updated in place. Rows of
    // unchanged entries keep their identity, so selection and focus stay.
    TRefreshResult ApplyListing(const std::vector<TDirectoryItem>& Items, const TFileEntry* Focused);
    // Lists Directory again and merges it (in the calling thread).
    TRefreshResult RefreshEntries(const TFileEntry* Focused);
    // Lists Directory again on a worker thread and merges the result in this thread, so
    // the window is blocked only by the merge. A request while one runs is remembered and
    // run after it; while held (a caption is being edited), requests and results wait
    // until the hold ends and are never dropped.
    void StartBackgroundRefresh();
    void SetRefreshHeld(bool Held);
    bool RefreshHeld() const { return Held; }
    bool RefreshBusy() const { return Worker.joinable(); }
    // Which row has the focus when a merge happens (set by the view).
    std::function<const TFileEntry*()> FocusedEntry;

    // Columns (the first is always the name).
    const std::vector<TFileListColumn>& Columns() const { return ColumnKinds; }
    void SetListColumns(const std::vector<TFileListColumn>& Columns);
    int ColumnOf(TFileListColumn Column) const;
    // Caption overrides of the drive list ("Available", "Volume label", "File system").
    void SetDriveListCaptions(bool On);
    bool DriveListCaptions() const { return DriveCaptions; }

    // Order and filter.
    TFileListColumn SortBy() const { return Order.SortBy; }
    bool ReverseSort() const { return Order.ReverseSort; }
    void SetSortBy(TFileListColumn Column);
    void SetReverseSort(bool Reverse);
    void Sort();
    QString NameFilter() const { return Filter.Text(); }
    void SetNameFilter(const QString& Text);
    bool OnlyShowFilterMatch = false;
    bool IncludeHiddenFiles = false;
    bool CheckBoxes = false;
    // Off ("Show generic file icons"): types from the name alone, one icon per kind.
    bool GetDetailedFileInfo = true;
    void SetDetailedFileInfo(bool On);
    bool CheckForSlowDrive = true;
    // Rows with a Mark are painted on the gray level Mark (the duplicate groups of a result list).
    bool PaintMarkShades = false;
    bool SlowDrive() const { return SlowDriveFlag; }

    // Marks (check boxes). Return whether anything changed.
    bool SetChecked(int Row, bool On);
    void SetAllChecked(bool On);
    void InvertChecks();

    // Row texts.
    QString CellText(const TFileEntry& Entry, TFileListColumn Column) const;
    QString TypeText(const TFileEntry& Entry) const;
    QString DisplayName(const TFileEntry& Entry) const;
    // Fixed type text of one row (the drive list and the error of an unreadable folder).
    void SetTypeOverride(const TFileEntry* Entry, const QString& Text);
    void SetExtraText(const TFileEntry* Entry, TFileListColumn Column, const QString& Text);
    // Forgets the row's type and icon so they are resolved again.
    void ResetEntry(TFileEntry* Entry);
    // Resolves the type of one row now (may read the file's first bytes).
    void ResolveEntry(TFileEntry& Entry);
    // Sizes of directories were counted: repaint the size column.
    void SizesChanged();

    // Icon source for the decoration role, set by the view (needs a GUI application).
    std::function<QIcon(const TFileEntry&, const QString& IconName)> IconSource;

signals:
    void RefreshFinished(const tavrolin::TRefreshResult& Result);
    void RefreshFailed(const QString& Message);
    // The name of a row was edited in place; the owner decides whether to rename.
    void CaptionEdited(TFileEntry* Entry, const QString& NewName);
    void CheckStateChanged();

private:
    void QueueResolve(const TFileEntry& Entry) const;
    void ResolveQueued();
    void InsertSorted(std::unique_ptr<TFileEntry> Entry);
    void MoveToItsPlace(TFileEntry* Entry);
    void ResortKeepingPersistentIndexes();
    void UpdateFilterKeys();
    void ForgetEntry(const TFileEntry* Entry);
    void StartListingThread();
    void FinishBackgroundRefresh(uint64_t Generation, std::shared_ptr<std::vector<TDirectoryItem>> Items,
                                 QString Error);

    std::vector<std::unique_ptr<TFileEntry>> Rows;
    std::vector<TFileListColumn> ColumnKinds;
    std::string CurrentDirectory;
    TSortOrder Order;
    TNameFilter Filter{QString()};
    int UpdateDepth = 0;
    bool DriveCaptions = false;
    bool SlowDriveFlag = false;
    std::unique_ptr<TFileEntry> Dummy;
    std::unique_ptr<TTypeNames> Types;
    QString Separator;
    struct TExtraTexts {
        QString Type, Modified, Attributes;
    };
    std::unordered_map<const TFileEntry*, TExtraTexts> Extras;
    mutable std::vector<const TFileEntry*> Pending;  // rows waiting for the resolver
    mutable QTimer ResolveTimer;
    std::thread Worker;             // the background listing, joined before the next one
    uint64_t ListingGeneration = 0;  // a new folder makes results of the old one stale
    bool RefreshAgain = false;
    bool Held = false;
    bool WantedWhileHeld = false;
};

}  // namespace tavrolin
