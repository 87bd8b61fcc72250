#include "panels/FileListView.h"
#include "panels/ListThumbnails.h"

#include "panels/DirChangeNotify.h"
#include "platform/Volumes.h"
#include "ui/Settings.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QListView>
#include <QPainter>
#include <QScreen>
#include <QStackedLayout>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <algorithm>

namespace tavrolin {

namespace {

constexpr int QuietPeriodMilliseconds = 1000;
constexpr int MaxStoredColumns = 6;

int DesignedWidth(TFileListColumn Column)
{
    switch (Column) {
    case lcName:
        return 164;
    case lcSize:
        return 70;
    case lcType:
    case lcModified:
        return 126;
    case lcAttributes:
        return 60;
    case lcID:
        return 40;
    case lcNone:
        break;
    }
    return 100;
}

// Colour Part of the way from Base to Full.
QColor Blend(const QColor& Full, const QColor& Base, double Part)
{
    return QColor(int(Base.red() + (Full.red() - Base.red()) * Part), int(Base.green() + (Full.green() - Base.green()) * Part),
                  int(Base.blue() + (Full.blue() - Base.blue()) * Part));
}

double ScreenDpi(const QWidget* Widget)
{
    const QScreen* Screen = Widget->screen() ? Widget->screen() : QGuiApplication::primaryScreen();
    return Screen ? Screen->logicalDotsPerInchX() : 96.0;
}

}  // namespace

// Paints the sort column's background and tells the list when a caption edit starts
// and ends, so that refreshes wait for it.
class TFileListDelegate : public QStyledItemDelegate {
public:
    explicit TFileListDelegate(TFileListView* Owner) : QStyledItemDelegate(Owner), Owner(Owner) {}

    QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        Owner->CaptionEditStarted();
        return QStyledItemDelegate::createEditor(Parent, Option, Index);
    }

    void destroyEditor(QWidget* Editor, const QModelIndex& Index) const override
    {
        QStyledItemDelegate::destroyEditor(Editor, Index);
        Owner->CaptionEditEnded();
    }

    // The cursor row is the bright one, in the active list only; the inactive list draws
    // its cursor dimmed, and marked rows (the selection) are drawn between the two, so
    // the cursor is never mistaken for a mark.
    void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        const TFileListModel& Model = Owner->Model();
        const bool Cursor = Index.row() == Owner->FocusedIndex();
        const bool Marked = Option.state & QStyle::State_Selected;
        QStyleOptionViewItem Look(Option);
        Look.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        if (Cursor || Marked) {
            const QColor Bright = Option.palette.color(QPalette::Active, QPalette::Highlight);
            const QColor Base = Option.palette.color(QPalette::Active, QPalette::Base);
            const double Strength = Cursor && Owner->ActiveLook() ? 1.0 : Cursor ? 0.35 : 0.6;
            Painter->fillRect(Option.rect, Blend(Bright, Base, Strength));
            if (Cursor && !Owner->ActiveLook()) {
                Painter->setPen(Bright);
                Painter->drawLine(Option.rect.topLeft(), Option.rect.topRight());
                Painter->drawLine(Option.rect.bottomLeft(), Option.rect.bottomRight());
            }
            if (Cursor && Owner->ActiveLook())
                Look.palette.setColor(QPalette::Text, Option.palette.color(QPalette::Active, QPalette::HighlightedText));
        } else if (Owner->ViewStyle() == TListViewStyle::Report && Owner->SortByColor().isValid() && Index.column() >= 0 &&
                   size_t(Index.column()) < Model.Columns().size() && Model.Columns()[size_t(Index.column())] == Model.SortBy()) {
            Painter->fillRect(Option.rect, Owner->SortByColor());
        }
        QStyledItemDelegate::paint(Painter, Look, Index);
    }

private:
    TFileListView* Owner;
};

TFileListView::TFileListView(QWidget* Parent)
    : QWidget(Parent), ListModel(new TFileListModel(this)), SelectionModel(new QItemSelectionModel(ListModel, this)),
      Report(new QTreeView(this)), Icons(new QListView(this)), Stack(new QStackedLayout(this)),
      Delegate(new TFileListDelegate(this))
{
    // Without a desktop session Qt knows no icon theme; the freedesktop default then serves.
    if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == QStringLiteral("hicolor"))
        QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
    ListModel->IconSource = [this](const TFileEntry& Entry, const QString& IconName) { return IconFor(Entry, IconName); };
    ListModel->FocusedEntry = [this] { return static_cast<const TFileEntry*>(FocusedEntry()); };

    for (QAbstractItemView* View : {static_cast<QAbstractItemView*>(Report), static_cast<QAbstractItemView*>(Icons)}) {
        View->setModel(ListModel);
        View->setSelectionModel(SelectionModel);
        View->setItemDelegate(Delegate);
        View->setSelectionMode(QAbstractItemView::ExtendedSelection);
        View->setSelectionBehavior(QAbstractItemView::SelectRows);
        View->setEditTriggers(QAbstractItemView::NoEditTriggers);
        View->setDragEnabled(false);
        Stack->addWidget(View);
    }
    Report->setRootIsDecorated(false);
    Report->setUniformRowHeights(true);
    Report->setItemsExpandable(false);
    Report->setAllColumnsShowFocus(true);
    Report->setSortingEnabled(false);
    Report->header()->setSectionsMovable(false);
    Report->header()->setSectionsClickable(true);
    Report->header()->setStretchLastSection(false);
    Report->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(Report->header(), &QHeaderView::sectionClicked, this, &TFileListView::HeaderClicked);
    Icons->setUniformItemSizes(true);
    Icons->setResizeMode(QListView::Adjust);
    Icons->setWrapping(true);
    Icons->setLayoutMode(QListView::Batched);
    Stack->setContentsMargins(0, 0, 0, 0);
    SetListColumns({lcSize, lcType, lcModified});
    for (int Section = 0; Section < ListModel->columnCount(); ++Section)
        Want(Section, DefaultWidth(ListModel->Columns()[size_t(Section)]));
    Report->viewport()->installEventFilter(this);
    connect(Report->header(), &QHeaderView::sectionResized, this, [this](int Section) {
        // The user dragged the Name column: from now on it keeps its width.
        if (!SettingWidths && Section == 0)
            NameFillsRest = false;
        else if (!SettingWidths)
            Want(Section, Report->columnWidth(Section));
    });
    Stack->setCurrentWidget(Report);
    setFocusProxy(Report);

    connect(SelectionModel, &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& Current, const QModelIndex& Previous) { emit FocusChanged(Current.row(), Previous.row()); });
    connect(SelectionModel, &QItemSelectionModel::selectionChanged, this, [this] { emit MarksChanged(); });
    connect(ListModel, &TFileListModel::CheckStateChanged, this, [this] { emit MarksChanged(); });
    connect(ListModel, &TFileListModel::RefreshFinished, this, [this](const TRefreshResult& Result) {
        if (Result.Removed > 0 || Result.Added > 0 || Result.Changed > 0)
            emit MarksChanged();
        if (Result.FocusedChanged)
            emit FocusedItemChanged();
    });
}

TFileListView::~TFileListView()
{
    // The watcher posts to this object; it ends before the object does.
    StopWatcher();
}

QAbstractItemView* TFileListView::ActiveView() const
{
    return Style == TListViewStyle::Report ? static_cast<QAbstractItemView*>(Report) : static_cast<QAbstractItemView*>(Icons);
}

void TFileListView::StartWatcher(const std::string& Path)
{
    StopWatcher();
    // Network and FUSE mounts do not report what other machines change; no watcher there.
    if (IsNetworkOrFuseFileSystem(Path))
        return;
    try {
        Watcher = std::make_unique<TDirChangeNotify>(this, Path, QuietPeriodMilliseconds);
    } catch (const Exception&) {
        // Without a watcher the list still works; it just does not follow changes.
        Watcher.reset();
    }
}

void TFileListView::StopWatcher()
{
    Watcher.reset();
}

void TFileListView::ClearDirectory()
{
    StopWatcher();
    ListModel->SetDirectoryText(std::string());
    ListModel->Clear();
    IconCache.clear();
}

void TFileListView::LoadDirectory(const std::string& Path, bool IncludeParent)
{
    StartWatcher(Path);
    try {
        ListModel->LoadDirectory(Path, IncludeParent);
    } catch (...) {
        StopWatcher();
        throw;
    }
}

void TFileListView::RefreshEntries()
{
    if (ListModel->Directory().empty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        ListModel->RefreshEntries(FocusedEntry());
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    emit MarksChanged();
}

void TFileListView::SuspendWatcher()
{
    // A listing that was already under way is held as well: rows never vanish under a
    // running operation.
    WatcherSuspended = true;
    ListModel->SetRefreshHeld(true);
    if (Watcher)
        Watcher->Suspend();
}

bool TFileListView::ResumeWatcher()
{
    WatcherSuspended = false;
    if (!EditingCaption)
        ListModel->SetRefreshHeld(false);
    if (!Watcher)
        return false;
    Watcher->Resume();
    return true;
}

void TFileListView::ResumeOrRefresh()
{
    if (!ResumeWatcher() && !ListModel->Directory().empty())
        RefreshEntries();
}

bool TFileListView::event(QEvent* Event)
{
    if (Event->type() == TDirChangeEvent::EventType) {
        const auto* Change = static_cast<const TDirChangeEvent*>(Event);
        // A watcher that was replaced meanwhile is not ours any more.
        if (Watcher && Watcher->IsFrom(*Change))
            ListModel->StartBackgroundRefresh();
        return true;
    }
    return QWidget::event(Event);
}

void TFileListView::CaptionEditStarted()
{
    EditingCaption = true;
    ListModel->SetRefreshHeld(true);
}

void TFileListView::CaptionEditEnded()
{
    EditingCaption = false;
    ListModel->SetRefreshHeld(WatcherSuspended);
    emit CaptionEditFinished();
}

void TFileListView::EditCaption()
{
    const int Row = FocusedIndex();
    if (Row < 0 || ListModel->Entry(Row)->Kind == ekParent)
        return;
    ActiveView()->edit(ListModel->index(Row, 0));
}

int TFileListView::FocusedIndex() const
{
    const QModelIndex Current = SelectionModel->currentIndex();
    return Current.isValid() ? Current.row() : -1;
}

void TFileListView::FocusRow(int Row, bool Select, bool ScrollTo)
{
    if (Row < 0 || Row >= ListModel->Count())
        return;
    const QModelIndex Index = ListModel->index(Row, 0);
    SelectionModel->setCurrentIndex(Index, Select ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                                                  : QItemSelectionModel::NoUpdate);
    if (ScrollTo)
        ActiveView()->scrollTo(Index);
}

bool TFileListView::IsSelected(int Row) const
{
    return SelectionModel->isRowSelected(Row, QModelIndex());
}

void TFileListView::SetSelected(int Row, bool On)
{
    SelectionModel->select(ListModel->index(Row, 0), (On ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                                         QItemSelectionModel::Rows);
}

void TFileListView::SetViewStyle(TListViewStyle NewStyle)
{
    Style = NewStyle;
    if (Style == TListViewStyle::Report) {
        Stack->setCurrentWidget(Report);
        setFocusProxy(Report);
        return;
    }
    if (Style == TListViewStyle::Icon) {
        Icons->setViewMode(QListView::IconMode);
        Icons->setUniformItemSizes(true);
        Icons->setIconSize(QSize(ThumbnailPixels, ThumbnailPixels));
        Icons->setGridSize(QSize(ThumbnailPixels + 40, ThumbnailPixels + 2 * fontMetrics().height() + 8));
        Icons->setWordWrap(true);
    } else {
        Icons->setViewMode(QListView::ListMode);
        Icons->setFlow(QListView::TopToBottom);
        Icons->setWrapping(true);
        Icons->setIconSize(QSize(16, 16));
        // Uniform sizes would take every column's width from the first row ("..").
        Icons->setUniformItemSizes(false);
        Icons->setGridSize(QSize());
        Icons->setWordWrap(false);
    }
    Stack->setCurrentWidget(Icons);
    setFocusProxy(Icons);
}

void TFileListView::SetThumbnailSize(int Pixels)
{
    ThumbnailPixels = std::max(32, Pixels);
    if (Style == TListViewStyle::Icon)
        SetViewStyle(TListViewStyle::Icon);
}

void TFileListView::SetCheckBoxes(bool On)
{
    ListModel->CheckBoxes = On;
    if (ListModel->Count() > 0)
        emit ListModel->dataChanged(ListModel->index(0, 0), ListModel->index(ListModel->Count() - 1, 0));
}

void TFileListView::SetSortBy(TFileListColumn Column)
{
    ListModel->SetSortBy(Column);
    if (FocusedIndex() >= 0)
        ActiveView()->scrollTo(SelectionModel->currentIndex());
}

void TFileListView::SetReverseSort(bool Reverse)
{
    ListModel->SetReverseSort(Reverse);
    if (FocusedIndex() >= 0)
        ActiveView()->scrollTo(SelectionModel->currentIndex());
}

void TFileListView::SetNameFilter(const QString& Text)
{
    ListModel->SetNameFilter(Text);
    if (FocusedIndex() >= 0)
        ActiveView()->scrollTo(SelectionModel->currentIndex());
}

void TFileListView::SetIncludeHiddenFiles(bool On)
{
    if (ListModel->IncludeHiddenFiles == On)
        return;
    ListModel->IncludeHiddenFiles = On;
    if (!ListModel->Directory().empty())
        RefreshEntries();
}

void TFileListView::SetListColumns(const std::vector<TFileListColumn>& Columns)
{
    std::vector<int> Widths;
    for (int Section = 0; Section < ListModel->columnCount(); ++Section)
        Widths.push_back(size_t(Section) < WantedWidths.size() && WantedWidths[size_t(Section)] > 0
                             ? WantedWidths[size_t(Section)]
                             : Report->columnWidth(Section));
    ListModel->SetListColumns(Columns);
    for (int Section = 0; Section < ListModel->columnCount(); ++Section) {
        // A column keeps the width of the column that stood at its place before.
        const int Width = size_t(Section) < Widths.size() ? Widths[size_t(Section)]
                                                          : DefaultWidth(ListModel->Columns()[size_t(Section)]);
        Want(Section, Width);
    }
    FitNameColumn();
}

int TFileListView::DefaultWidth(TFileListColumn Column) const
{
    const int Designed = int(DesignedWidth(Column) * ScreenDpi(this) / 96.0);
    // Room for the longest usual text in the font at hand, with the cell's margins.
    const QFontMetrics Metrics(Report->font());
    const int Margins = 2 * Report->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, Report) + 12;
    switch (Column) {
    case lcSize:
        return std::max(Designed, Metrics.horizontalAdvance(QStringLiteral("999,999 KB")) + Margins);
    case lcModified:
        return std::max(Designed, Metrics.horizontalAdvance(QStringLiteral("28 Sep 2026 22:22:22")) + Margins);
    case lcAttributes:
        return std::max(Designed, Metrics.horizontalAdvance(QStringLiteral("Attributes")) + Margins);
    default:
        return Designed;
    }
}

void TFileListView::Want(int Section, int Width)
{
    if (Section >= int(WantedWidths.size()))
        WantedWidths.resize(size_t(Section) + 1, 0);
    WantedWidths[size_t(Section)] = Width;
    SetWidth(Section, Width);
}

void TFileListView::SetWidth(int Section, int Width)
{
    SettingWidths = true;
    Report->setColumnWidth(Section, Width);
    SettingWidths = false;
}

int TFileListView::NarrowestWidth(TFileListColumn Column) const
{
    const QFontMetrics Metrics(Report->font());
    const int Margins = 2 * Report->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, Report) + 12;
    const double Scale = ScreenDpi(this) / 96.0;
    switch (Column) {
    case lcName:
        return int(100 * Scale);
    case lcSize:
        return Metrics.horizontalAdvance(QStringLiteral("999,999 KB")) + Margins;
    case lcModified:
        return Metrics.horizontalAdvance(QStringLiteral("28 Sep 2026 22:22:22")) + Margins;
    case lcType:
        return int(70 * Scale);
    default:
        return std::min(DefaultWidth(Column), Metrics.horizontalAdvance(QStringLiteral("Attributes")) + Margins);
    }
}

// Without widths of the user's own, Name takes the room the other columns leave. When
// the pane is too narrow for all of them, Type gives way first, then the others down to
// their texts, then Name down to its narrowest, so no scroll bar is needed while it fits.
void TFileListView::FitNameColumn()
{
    if (!NameFillsRest || ListModel->columnCount() == 0)
        return;
    const int Count = ListModel->columnCount();
    WantedWidths.resize(size_t(Count), 0);
    std::vector<int> Widths(size_t(Count), 0);
    int Others = 0;
    for (int Section = 1; Section < Count; ++Section) {
        if (WantedWidths[size_t(Section)] <= 0)
            WantedWidths[size_t(Section)] = Report->columnWidth(Section);
        Widths[size_t(Section)] = WantedWidths[size_t(Section)];
        Others += Widths[size_t(Section)];
    }
    const int Room = Report->viewport()->width();
    int Missing = DefaultWidth(lcName) + Others - Room;
    const auto GiveWay = [&](bool TypeOnly) {
        for (int Section = 1; Section < Count && Missing > 0; ++Section) {
            const TFileListColumn Column = ListModel->Columns()[size_t(Section)];
            if ((Column == lcType) != TypeOnly)
                continue;
            const int Cut = std::clamp(Widths[size_t(Section)] - NarrowestWidth(Column), 0, Missing);
            Widths[size_t(Section)] -= Cut;
            Others -= Cut;
            Missing -= Cut;
        }
    };
    GiveWay(true);
    GiveWay(false);
    for (int Section = 1; Section < Count; ++Section)
        SetWidth(Section, Widths[size_t(Section)]);
    SetWidth(0, std::max(NarrowestWidth(lcName), Room - Others));
}

void TFileListView::UseDriveListWidths(bool On)
{
    if (On == DriveListWidths)
        return;
    DriveListWidths = On;
    if (On) {
        FolderWidths = ColumnWidthsBlock();
        FolderWanted = WantedWidths;
        FolderNameFillsRest = NameFillsRest;
        NameFillsRest = true;
        // The drive list's texts are few and short: each column as wide as its texts.
        SettingWidths = true;
        for (int Section = 1; Section < ListModel->columnCount(); ++Section)
            Report->resizeColumnToContents(Section);
        SettingWidths = false;
        for (int Section = 1; Section < ListModel->columnCount(); ++Section)
            Want(Section, Report->columnWidth(Section));
    } else {
        SetColumnWidthsBlock(FolderWidths);
        NameFillsRest = FolderNameFillsRest;
        WantedWidths = FolderWanted;
    }
    FitNameColumn();
}

bool TFileListView::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == Report->viewport() && Event->type() == QEvent::Resize)
        FitNameColumn();
    return QWidget::eventFilter(Watched, Event);
}

void TFileListView::SetActiveLook(bool Active)
{
    if (Active == Activated)
        return;
    Activated = Active;
    Report->viewport()->update();
    Icons->viewport()->update();
}

void TFileListView::SetSortByColor(const QColor& Color)
{
    SortColor = Color;
    Report->viewport()->update();
}

void TFileListView::HeaderClicked(int Section)
{
    if (Section < 0 || size_t(Section) >= ListModel->Columns().size())
        return;
    const TFileListColumn Column = ListModel->Columns()[size_t(Section)];
    if (Column == ListModel->SortBy()) {
        SetReverseSort(!ListModel->ReverseSort());
    } else {
        ListModel->SetReverseSort(false);
        SetSortBy(Column);
    }
    emit ColumnClicked(Column);
}

QByteArray TFileListView::ColumnWidthsBlock() const
{
    QByteArray Block;
    const double Dpi = ScreenDpi(this);
    for (int Section = 0; Section < std::min(ListModel->columnCount(), MaxStoredColumns); ++Section) {
        const int Stored = int(Report->columnWidth(Section) * 96.0 / Dpi + 0.5);
        const uint16_t Width = uint16_t(std::clamp(Stored, 0, 0x7FFF));
        Block.append(char(Width & 0xFF));
        Block.append(char(Width >> 8));
    }
    return Block;
}

void TFileListView::SetColumnWidthsBlock(const QByteArray& Block)
{
    const double Dpi = ScreenDpi(this);
    const int Count = std::min<int>(int(Block.size() / 2), std::min(ListModel->columnCount(), MaxStoredColumns));
    for (int Section = 0; Section < Count; ++Section) {
        const int Stored = uint8_t(Block[2 * Section]) | uint8_t(Block[2 * Section + 1]) << 8;
        Want(Section, int(Dpi * Stored / 96.0 + 0.5));
    }
    if (Count > 0)
        NameFillsRest = false;
}

void TFileListView::SaveColumnWidths(TProgramSetup& Store, const QString& Key) const
{
    Store.WriteBytes(Key, ColumnWidthsBlock());
}

void TFileListView::LoadColumnWidths(const TProgramSetup& Store, const QString& Key)
{
    const QByteArray Block = Store.ReadBytes(Key, 2 * MaxStoredColumns);
    if (!Block.isEmpty())
        SetColumnWidthsBlock(Block);
}

void TFileListView::SetShowThumbnails(bool On, bool NewUseThumbnailers)
{
    ShowThumbnails = On;
    UseThumbnailers = NewUseThumbnailers;
    Icons->viewport()->update();
}

QIcon TFileListView::IconFor(const TFileEntry& Entry, const QString& IconName)
{
    if (Style == TListViewStyle::Icon && ShowThumbnails && Entry.Kind == ekFile && !Directory().empty()) {
        if (!Thumbnails)
            Thumbnails = new TListThumbnails(Icons->viewport(), this);
        const QColor Base = Icons->palette().color(QPalette::Base);
        Thumbnails->Configure(Directory(), ThumbnailPixels,
                              unsigned(Base.red()) | unsigned(Base.green()) << 8 | unsigned(Base.blue()) << 16,
                              UseThumbnailers);
        QIcon Picture;
        if (Thumbnails->Lookup(Entry, Picture))
            return Picture;
    }
    QString Name = IconName;
    if (Name.isEmpty())
        Name = Entry.Kind == ekFile ? QStringLiteral("text-x-generic") : QStringLiteral("folder");
    // The kind is part of the key: the style's fallback icon differs by kind.
    const QString Key = Name + QLatin1Char('|') + QChar(u'0' + Entry.Kind);
    auto Found = IconCache.constFind(Key);
    if (Found != IconCache.constEnd())
        return *Found;
    const QStyle::StandardPixmap Fallback = Entry.Kind == ekParent   ? QStyle::SP_FileDialogToParent
                                            : Entry.Kind != ekFile   ? QStyle::SP_DirIcon
                                                                     : QStyle::SP_FileIcon;
    QIcon Icon = QIcon::fromTheme(Name);
    if (Icon.isNull() && Entry.Kind == ekFile)
        Icon = QIcon::fromTheme(QStringLiteral("text-x-generic"));
    if (Icon.isNull())
        Icon = style()->standardIcon(Fallback);
    IconCache.insert(Key, Icon);
    return Icon;
}

}  // namespace tavrolin
