#include "panels/FileListModel.h"

#include "panels/ColumnTexts.h"
#include "panels/DirectoryViewUtils.h"
#include "ui/ProgramTexts.h"
#include "panels/NaturalOrder.h"
#include "panels/TypeNames.h"
#include "platform/ChangeWatch.h"
#include "platform/Exceptions.h"

#include <QLocale>

#include <algorithm>
#include <system_error>
#include <utility>
#include <string_view>

namespace tavrolin {

namespace {

// Resolving rows in one idle turn stops after this long, so scrolling stays smooth.
constexpr qint64 ResolveBudgetMilliseconds = 8;
// One row's type work taking this long marks the drive as slow.
constexpr qint64 SlowDriveMilliseconds = 20;

QString ColumnCaption(TFileListColumn Column, bool DriveList)
{
    switch (Column) {
    case lcName:
        return ProgramText("SColumnName");
    case lcType:
        return ProgramText("SColumnType");
    case lcSize:
        return DriveList ? ProgramText("SColumnAvailable") : ProgramText("SColumnSize");
    case lcModified:
        return DriveList ? ProgramText("SColumnVolumeLabel") : ProgramText("SColumnModified");
    case lcAttributes:
        return DriveList ? ProgramText("SColumnFileSystem") : ProgramText("SColumnAttributes");
    case lcID:
        return QStringLiteral("ID");
    case lcNone:
        break;
    }
    return QString();
}

const TModifiedFormatter& ModifiedFormatter()
{
    static const TModifiedFormatter Formatter{QLocale::system()};
    return Formatter;
}

}  // namespace

TFileListModel::TFileListModel(QObject* Parent)
    : QAbstractTableModel(Parent), ColumnKinds{lcName, lcSize, lcType, lcModified},
      Types(std::make_unique<TTypeNames>()), Separator(QLocale::system().groupSeparator())
{
    ResolveTimer.setSingleShot(true);
    ResolveTimer.setInterval(0);
    connect(&ResolveTimer, &QTimer::timeout, this, [this] { ResolveQueued(); });
}

TFileListModel::~TFileListModel()
{
    if (Worker.joinable())
        Worker.join();
}

int TFileListModel::rowCount(const QModelIndex& Parent) const
{
    return Parent.isValid() ? 0 : Count();
}

int TFileListModel::columnCount(const QModelIndex& Parent) const
{
    return Parent.isValid() ? 0 : int(ColumnKinds.size());
}

QString TFileListModel::DisplayName(const TFileEntry& Entry) const
{
    return QString::fromUtf8(Entry.Name.data(), qsizetype(Entry.Name.size()));
}

QString TFileListModel::TypeText(const TFileEntry& Entry) const
{
    if (!Extras.empty()) {
        auto Found = Extras.find(&Entry);
        if (Found != Extras.end() && !Found->second.Type.isNull())
            return Found->second.Type;
    }
    if (Entry.Kind == ekParent)
        return QStringLiteral("..");
    if (Entry.Flags & efBrokenLink)
        return ProgramText("SBrokenLink");
    if (!(Entry.Flags & efResolved)) {
        QueueResolve(Entry);
        return QString();
    }
    return Types->Text(Entry.TypeIndex);
}

QString TFileListModel::CellText(const TFileEntry& Entry, TFileListColumn Column) const
{
    if (!Extras.empty() && (Column == lcModified || Column == lcAttributes)) {
        auto Found = Extras.find(&Entry);
        if (Found != Extras.end()) {
            const QString& Text = Column == lcModified ? Found->second.Modified : Found->second.Attributes;
            if (!Text.isNull())
                return Text;
        }
    }
    switch (Column) {
    case lcName:
        return DisplayName(Entry);
    case lcSize:
        if (DriveCaptions && Entry.Size == UINT64_MAX)
            return QString();
        return SizeColumnText(Entry, Separator);
    case lcType:
        return TypeText(Entry);
    case lcModified:
        return ModifiedFormatter().Text(Entry.Modified);
    case lcAttributes:
        return AttributesText(Entry.Attributes);
    case lcID:
        return Entry.Group ? QString::number(Entry.Group) : QString();
    case lcNone:
        break;
    }
    return QString();
}

QVariant TFileListModel::data(const QModelIndex& Index, int Role) const
{
    const TFileEntry* Item = Entry(Index.row());
    if (!Item || Index.column() < 0 || Index.column() >= columnCount())
        return QVariant();
    const TFileListColumn Column = ColumnKinds[size_t(Index.column())];
    switch (Role) {
    case Qt::DisplayRole:
        return CellText(*Item, Column);
    case Qt::EditRole:
        return Column == lcName ? DisplayName(*Item) : QVariant();
    case Qt::TextAlignmentRole:
        if (Column == lcSize || Column == lcID)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        if (PaintMarkShades && Item->Mark)
            return QColor(Item->Mark, Item->Mark, Item->Mark);
        return QVariant();
    case Qt::CheckStateRole:
        if (Column == lcName && CheckBoxes)
            return (Item->Flags & efChecked) ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    case Qt::DecorationRole:
        if (Column != lcName || !IconSource)
            return QVariant();
        // Generic icons: one icon per kind, nothing looked up for the file.
        if (!GetDetailedFileInfo)
            return IconSource(*Item, QString());
        if (!(Item->Flags & efResolved) && Item->Kind == ekFile) {
            QueueResolve(*Item);
            return IconSource(*Item, QString());
        }
        return IconSource(*Item, (Item->Flags & efResolved) ? Types->IconName(Item->TypeIndex) : QString());
    default:
        return QVariant();
    }
}

bool TFileListModel::setData(const QModelIndex& Index, const QVariant& Value, int Role)
{
    TFileEntry* Item = Entry(Index.row());
    if (!Item || Index.column() != 0)
        return false;
    if (Role == Qt::CheckStateRole) {
        if (!SetChecked(Index.row(), Value.toInt() == Qt::Checked))
            return false;
        emit CheckStateChanged();
        return true;
    }
    if (Role == Qt::EditRole) {
        const QString NewName = Value.toString();
        if (NewName.isEmpty() || NewName == DisplayName(*Item))
            return false;
        emit CaptionEdited(Item, NewName);
        return true;
    }
    return false;
}

QVariant TFileListModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation != Qt::Horizontal || Section < 0 || Section >= columnCount())
        return QVariant();
    const TFileListColumn Column = ColumnKinds[size_t(Section)];
    if (Role == Qt::TextAlignmentRole)
        return int((Column == lcSize || Column == lcID ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    if (Role != Qt::DisplayRole)
        return QVariant();
    QString Caption = ColumnCaption(Column, DriveCaptions);
    if (Column == Order.SortBy) {
        // The right-aligned size column carries its marker in front.
        if (Column == lcSize)
            Caption = (Order.ReverseSort ? QStringLiteral("/\\ ") : QStringLiteral("\\/ ")) + Caption;
        else
            Caption += Order.ReverseSort ? QStringLiteral(" /\\") : QStringLiteral(" \\/");
    }
    return Caption;
}

Qt::ItemFlags TFileListModel::flags(const QModelIndex& Index) const
{
    const TFileEntry* Item = Entry(Index.row());
    if (!Item)
        return Qt::NoItemFlags;
    Qt::ItemFlags Flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (Index.column() == 0 && Item->Kind != ekParent) {
        Flags |= Qt::ItemIsEditable;
        if (CheckBoxes)
            Flags |= Qt::ItemIsUserCheckable;
    }
    return Flags;
}

int TFileListModel::RowOf(const TFileEntry* Item) const
{
    for (size_t Row = 0; Row < Rows.size(); ++Row)
        if (Rows[Row].get() == Item)
            return int(Row);
    return -1;
}

int TFileListModel::RowByName(std::string_view Name, bool IgnoreCase) const
{
    for (size_t Row = 0; Row < Rows.size(); ++Row) {
        const std::string& Candidate = Rows[Row]->Name;
        if (Candidate == Name)
            return int(Row);
    }
    if (IgnoreCase) {
        const QString Wanted = QString::fromUtf8(Name.data(), qsizetype(Name.size()));
        for (size_t Row = 0; Row < Rows.size(); ++Row)
            if (DisplayName(*Rows[Row]).compare(Wanted, Qt::CaseInsensitive) == 0)
                return int(Row);
    }
    return -1;
}

void TFileListModel::ForgetEntry(const TFileEntry* Item)
{
    if (Item->Flags & efQueued)
        Pending.erase(std::remove(Pending.begin(), Pending.end(), Item), Pending.end());
    if (!Extras.empty())
        Extras.erase(Item);
}

void TFileListModel::Clear()
{
    beginResetModel();
    Rows.clear();
    Pending.clear();
    Extras.clear();
    endResetModel();
}

void TFileListModel::SetDirectoryText(const std::string& Path)
{
    ++ListingGeneration;
    CurrentDirectory = Path.empty() ? std::string() : AddTrailingDelimiter(Path);
    if (Path.empty())
        SlowDriveFlag = false;
}

TFileEntry* TFileListModel::AddEntry(const TFindRecord& Record, bool Defer)
{
    TFileEntry Item = EntryFromFindRecord(Record);
    if (OnlyShowFilterMatch && !Filter.IsEmpty() && !(Record.Attributes & faDirectory) &&
        Item.Kind != ekParent && !Filter.Matches(Item.Name)) {
        if (!Dummy)
            Dummy = std::make_unique<TFileEntry>();
        return Dummy.get();
    }
    TFileEntry* Added = AddEntry(std::move(Item));
    if (!Defer)
        ResolveEntry(*Added);
    return Added;
}

TFileEntry* TFileListModel::AddEntry(TFileEntry Item)
{
    auto Owned = std::make_unique<TFileEntry>(std::move(Item));
    Owned->FilterKey = Filter.KeyOf(Owned->Name);
    TFileEntry* Added = Owned.get();
    if (UpdateDepth > 0) {
        Rows.push_back(std::move(Owned));
        return Added;
    }
    InsertSorted(std::move(Owned));
    return Added;
}

void TFileListModel::MoveToItsPlace(TFileEntry* Item)
{
    if (Order.SortBy == lcNone)
        return;
    TSortOrder Current = Order;
    Current.UseFilter = !Filter.IsEmpty();
    auto Less = [&](const std::unique_ptr<TFileEntry>& A, const std::unique_ptr<TFileEntry>& B) {
        return CompareEntries(*A, *B, Current) < 0;
    };
    const int Row = RowOf(Item);
    if (Row < 0)
        return;
    const auto At = Rows.begin() + Row;
    int Destination;  // the row before which it goes, counted in the present order
    if (Row > 0 && Less(*At, *(At - 1)))
        Destination = int(std::upper_bound(Rows.begin(), At, *At, Less) - Rows.begin());
    else if (Row + 1 < Count() && Less(*(At + 1), *At))
        Destination = int(std::upper_bound(At + 1, Rows.end(), *At, Less) - Rows.begin());
    else
        return;
    if (!beginMoveRows(QModelIndex(), Row, Row, QModelIndex(), Destination))
        return;
    if (Destination < Row)
        std::rotate(Rows.begin() + Destination, At, At + 1);
    else
        std::rotate(At, At + 1, Rows.begin() + Destination);
    endMoveRows();
}

void TFileListModel::InsertSorted(std::unique_ptr<TFileEntry> Owned)
{
    auto Position = Rows.end();
    if (Order.SortBy != lcNone) {
        TSortOrder Current = Order;
        Current.UseFilter = !Filter.IsEmpty();
        Position = std::upper_bound(Rows.begin(), Rows.end(), Owned, [&](const auto& A, const auto& B) {
            return CompareEntries(*A, *B, Current) < 0;
        });
    }
    const int Row = int(Position - Rows.begin());
    beginInsertRows(QModelIndex(), Row, Row);
    Rows.insert(Position, std::move(Owned));
    endInsertRows();
}

void TFileListModel::RemoveRow(int Row)
{
    if (Row < 0 || Row >= Count())
        return;
    beginRemoveRows(QModelIndex(), Row, Row);
    ForgetEntry(Rows[size_t(Row)].get());
    Rows.erase(Rows.begin() + Row);
    endRemoveRows();
}

void TFileListModel::SetEntryName(TFileEntry* Item, const std::string& NewName)
{
    const int Row = RowOf(Item);
    if (Row < 0 || NewName.empty())
        return;
    Item->Name = NewName;
    Item->Extension = ExtensionOf(Item->Name, Item->Kind);
    Item->FilterKey = Filter.KeyOf(Item->Name);
    Item->Flags &= uint8_t(~efResolved);
    emit dataChanged(index(Row, 0), index(Row, columnCount() - 1));
    ResortKeepingPersistentIndexes();
}

void TFileListModel::BeginUpdate()
{
    if (UpdateDepth++ == 0)
        beginResetModel();
}

void TFileListModel::EndUpdate()
{
    if (UpdateDepth == 0 || --UpdateDepth > 0)
        return;
    TSortOrder Current = Order;
    Current.UseFilter = !Filter.IsEmpty();
    SortEntries(Rows, Current);
    endResetModel();
}

void TFileListModel::LoadDirectory(const std::string& Path, bool IncludeParent)
{
    SetDirectoryText(Path);
    BeginUpdate();
    Rows.clear();
    Pending.clear();
    Extras.clear();
    try {
        if (IncludeParent)
            AddEntry(ParentEntry());
        const bool FilterOut = OnlyShowFilterMatch && !Filter.IsEmpty();
        ListDirectoryItems(CurrentDirectory, IncludeHiddenFiles, [&](const TDirectoryItem& Item) {
            if (FilterOut && !(Item.Attributes & faDirectory) && !Filter.Matches(Item.Name))
                return;
            auto Owned = std::make_unique<TFileEntry>(EntryFromDirectoryItem(Item));
            Owned->FilterKey = Filter.IsEmpty() ? 0 : Filter.KeyOf(Owned->Name);
            Rows.push_back(std::move(Owned));
        });
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

TRefreshResult TFileListModel::ApplyListing(const std::vector<TDirectoryItem>& Items, const TFileEntry* Focused)
{
    TRefreshResult Result;
    QElapsedTimer Clock;
    Clock.start();
    std::unordered_map<std::string_view, TFileEntry*> ByName;
    ByName.reserve(Rows.size());
    for (auto& Row : Rows) {
        Row->Mark = 1;
        ByName.emplace(Row->Name, Row.get());
    }
    const bool FilterOut = OnlyShowFilterMatch && !Filter.IsEmpty();
    std::vector<std::unique_ptr<TFileEntry>> Added;
    std::vector<TFileEntry*> Moved;  // changed rows whose place in the order may change
    bool OrderChanged = false;
    for (const TDirectoryItem& Item : Items) {
        auto Found = ByName.find(Item.Name);
        if (Found == ByName.end()) {
            if (FilterOut && !(Item.Attributes & faDirectory) && !Filter.Matches(Item.Name))
                continue;
            Added.push_back(std::make_unique<TFileEntry>(EntryFromDirectoryItem(Item)));
            Added.back()->FilterKey = Filter.KeyOf(Added.back()->Name);
            continue;
        }
        TFileEntry& Row = *Found->second;
        Row.Mark = 0;
        if (Row.Kind == ekParent)
            continue;
        // Most rows are unchanged: compare the cheap fields before building a whole entry.
        const TFileEntryKind Kind = (Item.Attributes & faDirectory) ? ekDirectory : ekFile;
        const bool SizeChanged = Row.Kind == ekFile && Kind == ekFile && Row.Size != Item.Size;
        if (!SizeChanged && Row.Kind == Kind && Row.Attributes == Item.Attributes &&
            ((Row.Flags & efBrokenLink) != 0) == Item.BrokenLink &&
            Row.Modified == ModifiedFromUnix(Item.ModifiedSeconds, Item.ModifiedNanoseconds))
            continue;
        const TFileEntry Fresh = EntryFromDirectoryItem(Item);
        // A directory keeps a size that was counted for it.
        if (Fresh.Kind == ekFile || Row.Kind != Fresh.Kind)
            Row.Size = Fresh.Size;
        ++Result.Changed;
        // Under name order a new size or time leaves the row where it is.
        if (Order.SortBy != lcName || Row.Kind != Fresh.Kind) {
            OrderChanged = true;
            Moved.push_back(&Row);
        }
        Row.Kind = Fresh.Kind;
        Row.Attributes = Fresh.Attributes;
        Row.Modified = Fresh.Modified;
        Row.FileTime = Fresh.FileTime;
        Row.Extension = Fresh.Extension;
        Row.Flags = uint8_t((Row.Flags & efChecked) | (Fresh.Flags & (efLink | efBrokenLink)) | (Row.Flags & efQueued));
        if (&Row == Focused)
            Result.FocusedChanged = true;
        if (Extras.count(&Row))
            Extras.erase(&Row);
    }
    // Vanished rows go from the end backwards, in contiguous blocks.
    for (int Row = Count() - 1; Row >= 0;) {
        if (!Rows[size_t(Row)]->Mark || Rows[size_t(Row)]->Kind == ekParent) {
            --Row;
            continue;
        }
        int First = Row;
        while (First > 0 && Rows[size_t(First - 1)]->Mark && Rows[size_t(First - 1)]->Kind != ekParent)
            --First;
        beginRemoveRows(QModelIndex(), First, Row);
        for (int I = First; I <= Row; ++I)
            ForgetEntry(Rows[size_t(I)].get());
        Rows.erase(Rows.begin() + First, Rows.begin() + Row + 1);
        endRemoveRows();
        Result.Removed += Row - First + 1;
        Row = First - 1;
    }
    for (auto& Row : Rows)
        Row->Mark = 0;
    // A few rows are moved one by one; the views then lay out once. Many rows: sort anew.
    constexpr size_t MoveLimit = 256;
    if (OrderChanged && Moved.size() <= MoveLimit) {
        for (TFileEntry* Row : Moved)
            MoveToItsPlace(Row);
    } else if (OrderChanged) {
        ResortKeepingPersistentIndexes();
    }
    for (auto& Owned : Added) {
        InsertSorted(std::move(Owned));
        ++Result.Added;
    }
    if (Result.Changed > 0 && !Rows.empty())
        emit dataChanged(index(0, 0), index(Count() - 1, columnCount() - 1));
    Result.MergeMilliseconds = Clock.nsecsElapsed() / 1e6;
    return Result;
}

TRefreshResult TFileListModel::RefreshEntries(const TFileEntry* Focused)
{
    if (CurrentDirectory.empty())
        return {};
    return ApplyListing(ReadDirectoryItems(CurrentDirectory, IncludeHiddenFiles), Focused);
}

void TFileListModel::StartBackgroundRefresh()
{
    if (CurrentDirectory.empty())
        return;
    if (Held) {
        WantedWhileHeld = true;
        return;
    }
    if (Worker.joinable()) {
        RefreshAgain = true;
        return;
    }
    try {
        StartListingThread();
    } catch (const std::system_error& Failure) {
        // Called from event handlers: no exception may leave. The next change tries again.
        emit RefreshFailed(QString::fromUtf8(Failure.what()));
    }
}

void TFileListModel::StartListingThread()
{
    const uint64_t Generation = ListingGeneration;
    const std::string Path = CurrentDirectory;
    const bool Hidden = IncludeHiddenFiles;
    Worker = std::thread([this, Generation, Path, Hidden] {
        NameCurrentThread("tavrolin-list");
        auto Items = std::make_shared<std::vector<TDirectoryItem>>();
        QString Error;
        try {
            *Items = ReadDirectoryItems(Path, Hidden);
        } catch (const std::exception& Failure) {
            Error = QString::fromUtf8(Failure.what());
        }
        QMetaObject::invokeMethod(
            this, [this, Generation, Items, Error] { FinishBackgroundRefresh(Generation, Items, Error); },
            Qt::QueuedConnection);
    });
}

void TFileListModel::FinishBackgroundRefresh(uint64_t Generation, std::shared_ptr<std::vector<TDirectoryItem>> Items,
                                             QString Error)
{
    Worker.join();
    const bool Again = std::exchange(RefreshAgain, false);
    if (Generation != ListingGeneration) {
        if (Again)
            StartBackgroundRefresh();
        return;
    }
    if (Held) {
        WantedWhileHeld = true;
        return;
    }
    if (!Error.isEmpty()) {
        emit RefreshFailed(Error);
    } else {
        const TRefreshResult Result = ApplyListing(*Items, FocusedEntry ? FocusedEntry() : nullptr);
        emit RefreshFinished(Result);
    }
    if (Again)
        StartBackgroundRefresh();
}

void TFileListModel::SetRefreshHeld(bool On)
{
    Held = On;
    if (!On && std::exchange(WantedWhileHeld, false))
        StartBackgroundRefresh();
}

void TFileListModel::ResortKeepingPersistentIndexes()
{
    if (Order.SortBy == lcNone || Rows.empty())
        return;
    TSortOrder Current = Order;
    Current.UseFilter = !Filter.IsEmpty();
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList Persistent = persistentIndexList();
    std::vector<const TFileEntry*> Before;
    Before.reserve(size_t(Persistent.size()));
    for (const QModelIndex& Old : Persistent)
        Before.push_back(Entry(Old.row()));
    SortEntries(Rows, Current);
    if (!Persistent.isEmpty()) {
        std::unordered_map<const TFileEntry*, int> NewRow;
        NewRow.reserve(Rows.size());
        for (size_t Row = 0; Row < Rows.size(); ++Row)
            NewRow.emplace(Rows[Row].get(), int(Row));
        QModelIndexList After;
        After.reserve(Persistent.size());
        for (qsizetype I = 0; I < Persistent.size(); ++I)
            After.push_back(index(NewRow[Before[size_t(I)]], Persistent[I].column()));
        changePersistentIndexList(Persistent, After);
    }
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TFileListModel::SetListColumns(const std::vector<TFileListColumn>& Columns)
{
    beginResetModel();
    ColumnKinds.assign(1, lcName);
    for (TFileListColumn Column : {lcSize, lcType, lcModified, lcAttributes, lcID})
        if (std::find(Columns.begin(), Columns.end(), Column) != Columns.end())
            ColumnKinds.push_back(Column);
    endResetModel();
}

int TFileListModel::ColumnOf(TFileListColumn Column) const
{
    auto Found = std::find(ColumnKinds.begin(), ColumnKinds.end(), Column);
    return Found == ColumnKinds.end() ? -1 : int(Found - ColumnKinds.begin());
}

void TFileListModel::SetDriveListCaptions(bool On)
{
    if (DriveCaptions == On)
        return;
    DriveCaptions = On;
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void TFileListModel::SetSortBy(TFileListColumn Column)
{
    Order.SortBy = Column;
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    Sort();
}

void TFileListModel::SetReverseSort(bool Reverse)
{
    Order.ReverseSort = Reverse;
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    Sort();
}

void TFileListModel::Sort()
{
    ResortKeepingPersistentIndexes();
}

void TFileListModel::UpdateFilterKeys()
{
    for (auto& Row : Rows)
        Row->FilterKey = Filter.KeyOf(Row->Name);
}

void TFileListModel::SetNameFilter(const QString& Text)
{
    Filter = TNameFilter(Text);
    UpdateFilterKeys();
    Sort();
}

bool TFileListModel::SetChecked(int Row, bool On)
{
    TFileEntry* Item = Entry(Row);
    if (!Item || Item->Kind == ekParent || bool(Item->Flags & efChecked) == On)
        return false;
    Item->Flags = uint8_t(On ? Item->Flags | efChecked : Item->Flags & ~efChecked);
    const QModelIndex Cell = index(Row, 0);
    emit dataChanged(Cell, Cell, {Qt::CheckStateRole});
    return true;
}

void TFileListModel::SetAllChecked(bool On)
{
    for (auto& Row : Rows)
        if (Row->Kind != ekParent)
            Row->Flags = uint8_t(On ? Row->Flags | efChecked : Row->Flags & ~efChecked);
    if (!Rows.empty())
        emit dataChanged(index(0, 0), index(Count() - 1, 0), {Qt::CheckStateRole});
}

void TFileListModel::InvertChecks()
{
    for (auto& Row : Rows)
        if (Row->Kind != ekParent)
            Row->Flags ^= efChecked;
    if (!Rows.empty())
        emit dataChanged(index(0, 0), index(Count() - 1, 0), {Qt::CheckStateRole});
}

void TFileListModel::SetTypeOverride(const TFileEntry* Item, const QString& Text)
{
    Extras[Item].Type = Text.isNull() ? QString(QLatin1String("")) : Text;
}

void TFileListModel::SetExtraText(const TFileEntry* Item, TFileListColumn Column, const QString& Text)
{
    TExtraTexts& Texts = Extras[Item];
    const QString Value = Text.isNull() ? QString(QLatin1String("")) : Text;
    if (Column == lcType)
        Texts.Type = Value;
    else if (Column == lcModified)
        Texts.Modified = Value;
    else if (Column == lcAttributes)
        Texts.Attributes = Value;
}

void TFileListModel::SetDetailedFileInfo(bool On)
{
    if (GetDetailedFileInfo == On)
        return;
    GetDetailedFileInfo = On;
    // Types and icons are looked up again in the new way when the rows are painted.
    for (auto& Row : Rows)
        Row->Flags &= uint8_t(~efResolved);
    if (!Rows.empty())
        emit dataChanged(index(0, 0), index(Count() - 1, columnCount() - 1));
}

void TFileListModel::ResetEntry(TFileEntry* Item)
{
    Item->Flags &= uint8_t(~efResolved);
    const int Row = RowOf(Item);
    if (Row >= 0)
        emit dataChanged(index(Row, 0), index(Row, columnCount() - 1));
}

void TFileListModel::ResolveEntry(TFileEntry& Item)
{
    std::string FullPath;
    if (GetDetailedFileInfo && !CurrentDirectory.empty() && Item.Kind == ekFile)
        FullPath = CurrentDirectory + Item.Name;
    Item.TypeIndex = Types->Resolve(Item, FullPath);
    Item.Flags |= efResolved;
}

void TFileListModel::QueueResolve(const TFileEntry& Item) const
{
    if (Item.Flags & efQueued)
        return;
    const_cast<TFileEntry&>(Item).Flags |= efQueued;
    Pending.push_back(&Item);
    if (!ResolveTimer.isActive())
        ResolveTimer.start();
}

void TFileListModel::ResolveQueued()
{
    QElapsedTimer Budget;
    Budget.start();
    bool Any = false;
    while (!Pending.empty()) {
        // The newest request is a row painted last, so visible rows come first.
        TFileEntry* Item = const_cast<TFileEntry*>(Pending.back());
        Pending.pop_back();
        Item->Flags &= uint8_t(~efQueued);
        if (Item->Flags & efResolved)
            continue;
        QElapsedTimer RowTime;
        RowTime.start();
        ResolveEntry(*Item);
        Any = true;
        if (CheckForSlowDrive && RowTime.elapsed() >= SlowDriveMilliseconds)
            SlowDriveFlag = true;
        // On a slow drive one row per turn, so the window answers between rows.
        if (SlowDriveFlag || Budget.elapsed() >= ResolveBudgetMilliseconds)
            break;
    }
    if (Any && !Rows.empty()) {
        const int TypeColumn = ColumnOf(lcType);
        emit dataChanged(index(0, 0), index(Count() - 1, TypeColumn < 0 ? 0 : TypeColumn),
                         {Qt::DisplayRole, Qt::DecorationRole});
    }
    if (!Pending.empty())
        ResolveTimer.start();
}

void TFileListModel::SizesChanged()
{
    const int Column = ColumnOf(lcSize);
    if (Column >= 0 && !Rows.empty())
        emit dataChanged(index(0, Column), index(Count() - 1, Column), {Qt::DisplayRole});
}

}  // namespace tavrolin
