#include "panels/DirectoryView.h"

#include "platform/DirectoryListing.h"
#include "platform/Exceptions.h"
#include "platform/FileSystem.h"
#include "platform/TextTable.h"
#include "platform/Volumes.h"
#include "ui/MessageDialog.h"
#include "ui/ProgramTexts.h"
#include "ui/Settings.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QStandardPaths>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>

#include <algorithm>

#include <chrono>

namespace tavrolin {

namespace {

TContainerOpener& InstalledOpener()
{
    static TContainerOpener Opener;
    return Opener;
}

TContainerFactory& InstalledFactory()
{
    static TContainerFactory Factory;
    return Factory;
}

TContentKind& InstalledContentKind()
{
    static TContentKind KindOfContent;
    return KindOfContent;
}

bool IsExistingFile(const std::string& File)
{
    return IsExistingPath(File) && !IsDirectoryPath(File);
}

std::string& PrivateTempFolder()
{
    static std::string Folder;
    return Folder;
}

// Special folder rows of the drive list, by the shell's folder identifiers.
struct TSpecialFolder {
    uint32_t Identifier;
    QStandardPaths::StandardLocation Location;
};
constexpr TSpecialFolder SpecialFolders[] = {
    {16, QStandardPaths::DesktopLocation},
    {5, QStandardPaths::DocumentsLocation},
    {39, QStandardPaths::PicturesLocation},
    {40, QStandardPaths::HomeLocation},
};

std::string SpecialFolderPath(uint32_t Identifier)
{
    for (const TSpecialFolder& Folder : SpecialFolders)
        if (Folder.Identifier == Identifier)
            return QStandardPaths::writableLocation(Folder.Location).toStdString();
    return std::string();
}

bool IsRootPath(const std::string& Path)
{
    return RemoveTrailingDelimiter(Path) == "/";
}

// A free-space answer must come back within this time, so a hung mount never freezes the window.
constexpr auto FreeSpaceLimit = std::chrono::milliseconds(400);

class TWaitCursor {
public:
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
};

QString Text(const std::string& Bytes)
{
    return QString::fromUtf8(Bytes.data(), qsizetype(Bytes.size()));
}

}  // namespace

TDirectoryFrame::TDirectoryFrame(QWidget* Parent)
    : QWidget(Parent), DirectoryEdit(new QComboBox(this)), ParentDirButton(new QToolButton(this)),
      FileListView(new TFileListView(this)), SelectionLabel(new QLabel(this))
{
    DirectoryEdit->setEditable(true);
    DirectoryEdit->setMaxVisibleItems(10);
    DirectoryEdit->setCompleter(nullptr);
    DirectoryEdit->setInsertPolicy(QComboBox::NoInsert);
    DirectoryEdit->setFocusPolicy(Qt::ClickFocus);
    DirectoryEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A long folder in the history must not widen the panel (and so the main window).
    DirectoryEdit->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    DirectoryEdit->setMinimumContentsLength(8);
    ParentDirButton->setAutoRaise(true);
    ParentDirButton->setToolTip(ProgramText("SParentDirectory"));
    ParentDirButton->setIcon(style()->standardIcon(QStyle::SP_FileDialogToParent));
    ParentDirButton->setFocusPolicy(Qt::NoFocus);
    SelectionLabel->setFixedHeight(int(fontMetrics().height() * 1.2));

    auto* Layout = new QGridLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(1);
    Layout->addWidget(DirectoryEdit, 0, 0);
    Layout->addWidget(ParentDirButton, 0, 1);
    Layout->addWidget(FileListView, 1, 0, 1, 2);
    auto* BottomRow = new QHBoxLayout;
    BottomRow->setContentsMargins(0, 0, 0, 0);
    BottomRow->setSpacing(0);
    BottomRow->addWidget(SelectionLabel, 1);
    AddDriveButtons(*BottomRow);
    Layout->addLayout(BottomRow, 2, 0, 1, 2);
    const int BoxHeight = DirectoryEdit->sizeHint().height();
    ParentDirButton->setFixedSize(BoxHeight, BoxHeight);

    connect(ParentDirButton, &QToolButton::clicked, this, [this] {
        try {
            GoToParent();
        } catch (const std::exception& Error) {
            ReportError(Error);
        }
    });
    connect(DirectoryEdit->lineEdit(), &QLineEdit::returnPressed, this, [this] { OpenPathBoxText(); });
    connect(DirectoryEdit, QOverload<int>::of(&QComboBox::activated), this, [this](int Index) {
        const QByteArray Raw = DirectoryEdit->itemData(Index).toByteArray();
        try {
            OpenPath(Raw.toStdString());
            FileListView->setFocus();
        } catch (const std::exception& Error) {
            ReportError(Error);
            RestorePathBox();
        }
    });
    connect(FileListView, &TFileListView::MarksChanged, this, [this] {
        RecountSelection();
        UpdateSelectionLabel();
    });
    connect(FileListView, &TFileListView::FocusChanged, this, [this](int, int Previous) {
        PreviousFocusedIndex = Previous;
        emit FocusedRowChanged();
        UpdateViewer();
    });
    connect(FileListView, &TFileListView::FocusedItemChanged, this, [this] {
        if (AttachedViewer)
            AttachedViewer->FileChangedOnDisk();
    });
    connect(&FileListView->Model(), &TFileListModel::CaptionEdited, this,
            [this](TFileEntry* Entry, const QString& NewName) { emit CaptionEdited(Entry, NewName); });
    connect(&FileListView->Model(), &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] {
        // Marked rows that vanish take their count and size with them; recounted when done.
        MarkedSize = UINT64_MAX;
    });
    for (QAbstractItemView* View : {static_cast<QAbstractItemView*>(FileListView->ReportView()),
                                    static_cast<QAbstractItemView*>(FileListView->IconListView())}) {
        View->installEventFilter(this);
        View->viewport()->installEventFilter(this);
        connect(View, &QAbstractItemView::doubleClicked, this, [this] {
            try {
                OpenFocused(false, true);
            } catch (const std::exception& Error) {
                ReportError(Error);
            }
        });
    }
    DirectoryEdit->installEventFilter(this);
    SlowClickTimer.setSingleShot(true);
    connect(&SlowClickTimer, &QTimer::timeout, this, [this] {
        if (SlowClickRow == FileListView->FocusedIndex() && !FileListView->IsEditingCaption())
            EditFocusedCaption();
    });
    SetActiveLook(false);
}

TDirectoryFrame::~TDirectoryFrame()
{
    AttachViewer(nullptr);
}

void TDirectoryFrame::SetContainerOpener(TContainerOpener Opener)
{
    InstalledOpener() = std::move(Opener);
}

void TDirectoryFrame::SetContainerFactory(TContainerFactory Factory)
{
    InstalledFactory() = std::move(Factory);
}

void TDirectoryFrame::SetContentKind(TContentKind KindOfContent)
{
    InstalledContentKind() = std::move(KindOfContent);
}

void TDirectoryFrame::SetTempFolder(const std::string& Folder)
{
    PrivateTempFolder() = Folder;
}

const std::string& TDirectoryFrame::TempFolder()
{
    return PrivateTempFolder();
}

std::unique_ptr<TArchiveWrapper> TDirectoryFrame::CreateContainer(const TContainerLocation& Location)
{
    if (!InstalledFactory())
        throw Exception(ProgramMessage("SCannotMakeHere", {Location.ArchivePath}));
    return InstalledFactory()(Location);
}

void TDirectoryFrame::ReportError(const std::exception& Error)
{
    if (dynamic_cast<const EAbort*>(&Error))
        return;
    emit ErrorRaised(QString::fromUtf8(Error.what()));
    MessageDialog(QString::fromUtf8(Error.what()), mtError, mbOKOnly);
}

std::string TDirectoryFrame::CurrentPath() const
{
    if (ContainerShown)
        return ContainerLocationText(ContainerPlace);
    return RemoveTrailingDelimiter(Directory());
}

void TDirectoryFrame::LoadFolder(const std::string& Folder)
{
    ContainerShown = false;
    ContainerPlace = TContainerLocation();
    Archive.reset();
    if (ShowingDrives) {
        ShowingDrives = false;
        FileListView->Model().SetDriveListCaptions(false);
        FileListView->UseDriveListWidths(false);
    }
    std::string Error;
    try {
        FileListView->LoadDirectory(Folder, !IsRootPath(Folder));
    } catch (const Exception& Failure) {
        Error = Failure.Message();
    }
    TFileListModel& Model = FileListView->Model();
    if (Model.Count() == 0 && !IsRootPath(Folder)) {
        Model.SetDirectoryText(Folder);
        Model.AddEntry(ParentEntry());
    }
    // An unreadable folder says why in the ".." row.
    if (!Error.empty() && Model.Count() > 0 && Model.Entry(0)->Kind == ekParent)
        Model.SetTypeOverride(Model.Entry(0), Text(Error));
}

bool TDirectoryFrame::OpenPath(const std::string& Location, const std::string& FocusName)
{
    TWaitCursor Busy;
    std::string Path = Location;
    if (Path == "./" || Path == ".\\" || Path == ".")
        Path = CurrentDirectory();
    const std::string OldDirectory = Directory();
    std::string Focus = FocusName;
    if (IsDirectoryPath(Path)) {
        Path = AddTrailingDelimiter(Path);
        LoadFolder(Path);
    } else {
        // Moving inside a container known by its contents needs no second look at its bytes.
        const auto KindOfContent = [this](const std::string& File) {
            if (ContainerShown && ContainerPlace.ByContent && ContainerPlace.ArchivePath == File)
                return ContainerPlace.Kind;
            return InstalledContentKind() ? InstalledContentKind()(File) : TContainerKind::None;
        };
        const TContainerLocation Place = ParseContainerLocation(Path, IsExistingFile, KindOfContent);
        if (Place.Kind != TContainerKind::None) {
            if (!InstalledOpener())
                throw Exception(ProgramMessage("SNoContainers", {Place.ArchivePath}));
            return InstalledOpener()(*this, Place, FocusName);
        }
        if (!IsExistingPath(Path))
            throw Exception(ProgramMessage("SDirectoryNotFound"));
        if (Focus.empty())
            Focus = ExtractFileName(Path);
        Path = AddTrailingDelimiter(ExtractFileDir(Path));
        LoadFolder(Path);
    }
    PreviousDirectory = OldDirectory;
    bool Found = false;
    FinishLocationChange(Path, Focus, Found);
    return Found;
}

bool TDirectoryFrame::ContainerOpened(const TContainerLocation& Location, const std::string& FocusName)
{
    const std::string OldDirectory = Directory();
    ContainerShown = true;
    ContainerPlace = Location;
    ShowingDrives = false;
    FileListView->Model().SetDriveListCaptions(false);
    FileListView->UseDriveListWidths(false);
    if (!OldDirectory.empty())
        PreviousDirectory = OldDirectory;
    bool Found = false;
    FinishLocationChange(CurrentPath(), FocusName, Found);
    return Found;
}

void TDirectoryFrame::FinishLocationChange(const std::string& Location, const std::string& FocusName, bool& Found)
{
    TFileListModel& Model = FileListView->Model();
    RangeAnchor = -1;
    PreviousFocusedIndex = -1;
    MarkedCount = 0;
    MarkedSize = 0;
    int Row = FocusName.empty() ? -1 : Model.RowByName(FocusName, true);
    Found = Row >= 0;
    if (Row < 0)
        Row = Model.Count() >= 2 && Model.Entry(0)->Kind == ekParent ? 1 : 0;
    // A long folder opens at its top, ".." in sight, unless the focused row lies further down.
    FileListView->ActiveView()->scrollToTop();
    FileListView->FocusRow(Row, true);
    UpdateViewer();
    // The root of a container known by its contents keeps its "/": without it the path names the file.
    PushHistory(PathHistory, ContainerShown && ContainerPlace.ByContent ? Location : RemoveTrailingDelimiter(Location));
    ShowHistory();
    emit LocationChanged();
    if (CountDirectoryContents && FileListView->ViewStyle() == TListViewStyle::Report && !ContainerShown) {
        CountDirectorySizes(false);
        if (Model.SortBy() == lcSize)
            Model.Sort();
    }
    LabelUpdates = true;
    RecountSelection();
    UpdateSelectionLabel();
}

void TDirectoryFrame::ShowHistory()
{
    const QSignalBlocker Blocker(DirectoryEdit);
    DirectoryEdit->clear();
    for (const std::string& Entry : PathHistory)
        DirectoryEdit->addItem(Text(Entry), QByteArray::fromStdString(Entry));
    DirectoryEdit->setCurrentIndex(PathHistory.empty() ? -1 : 0);
}

void TDirectoryFrame::ShowDriveList(bool SyncOther)
{
    TWaitCursor Busy;
    const std::string Previous = Directory().empty() ? PreviousDirectory : Directory();
    DriveListOpenedFrom = InContainer() ? CurrentPath() : Previous;
    ContainerShown = false;
    ContainerPlace = TContainerLocation();
    Archive.reset();
    FileListView->ClearDirectory();
    TFileListModel& Model = FileListView->Model();
    Model.SetDriveListCaptions(true);
    const std::vector<TVolumeInfo> Volumes = MountedVolumes();
    std::vector<std::string> Roots;
    for (const TVolumeInfo& Volume : Volumes)
        Roots.push_back(Volume.RootPath);
    const std::vector<std::optional<uint64_t>> Free = AvailableBytesWithin(Roots, FreeSpaceLimit);
    std::string FocusRoot;
    Model.BeginUpdate();
    for (size_t I = 0; I < Volumes.size(); ++I) {
        const TVolumeInfo& Volume = Volumes[I];
        TFileEntry* Entry = Model.AddEntry(TFindRecord{Volume.RootPath, faDirectory, 0, 0, 0, 0});
        Entry->Size = Free[I] ? *Free[I] : UINT64_MAX;
        Model.SetTypeOverride(Entry, Volume.IsNetwork ? ProgramText("SNetworkDrive") : ProgramText("SLocalDisk"));
        Model.SetExtraText(Entry, lcModified, Text(Volume.Label));
        Model.SetExtraText(Entry, lcAttributes, Text(Volume.FileSystem));
        const std::string Root = AddTrailingDelimiter(Volume.RootPath);
        if (Previous.compare(0, Root.size(), Root) == 0 && Root.size() > FocusRoot.size())
            FocusRoot = Volume.RootPath;
    }
    for (const TSpecialFolder& Folder : SpecialFolders) {
        const std::string Path = SpecialFolderPath(Folder.Identifier);
        if (Path.empty() || !IsDirectoryPath(Path))
            continue;
        TFileEntry* Entry = Model.AddEntry(TFindRecord{ExtractFileName(Path), 0, 0, -1, Folder.Identifier, 0});
        Model.SetTypeOverride(Entry, ProgramText("SFolderType"));
    }
    Model.EndUpdate();
    FileListView->UseDriveListWidths(true);
    ShowingDrives = true;
    const int Row = FocusRoot.empty() ? 0 : std::max(0, Model.RowByName(FocusRoot, false));
    FileListView->FocusRow(Row, true);
    MarkedCount = FileListView->CheckBoxes() || Model.Count() == 0 ? 0 : 1;
    MarkedSize = 0;
    UpdateSelectionLabel();
    emit LocationChanged();
    if (SyncOther && SynchronizeBrowsing) {
        if (SyncPartner)
            SyncPartner->ShowDriveList(false);
        else
            StopSync(ProgramText("SNeedTwoViews"));
    }
}

void TDirectoryFrame::RefreshPanel()
{
    if (ShowingDrives) {
        ShowDriveList(true);
        return;
    }
    std::string Focused;
    if (const TFileEntry* Entry = FileListView->FocusedEntry())
        Focused = Entry->Name;
    OpenPath(ContainerShown ? CurrentPath() : Directory(), Focused);
}

std::string TDirectoryFrame::FullPathOf(const TFileEntry& Entry) const
{
    if (Entry.Kind == ekSpecialFolder)
        return SpecialFolderPath(Entry.SpecialFolder);
    if (ShowingDrives)
        return Entry.Name;
    if (ContainerShown)
        return AddTrailingDelimiter(ContainerPlace.InsidePath) + Entry.Name;
    return Directory() + Entry.Name;
}

TPanelItem TDirectoryFrame::ItemOf(const TFileEntry& Entry) const
{
    TPanelItem Item;
    Item.Name = Entry.Name;
    Item.FullPath = FullPathOf(Entry);
    Item.Kind = Entry.Kind;
    Item.Size = Entry.Size == UINT64_MAX ? 0 : Entry.Size;
    Item.Attributes = Entry.Attributes;
    Item.Modified = Entry.Modified;
    Item.Entry = &Entry;
    return Item;
}

void TDirectoryFrame::ShellOpen(const std::string& Path)
{
    const std::string Target = SymbolicLinkTarget(Path);
    if (!Target.empty() && !TargetExists(Path))
        throw Exception(ProgramMessage("SLinkTargetMissing", {Path, Target}));
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(Text(Path))))
        throw Exception(ProgramMessage("SNoProgramFor", {Path}));
}

void TDirectoryFrame::SyncOtherOpen(const std::string& Caption)
{
    if (!SynchronizeBrowsing)
        return;
    if (!SyncPartner) {
        StopSync(ProgramText("SNeedTwoViews") + u'\n' + ProgramText("SSyncStopped"));
        return;
    }
    TFileListModel& Other = SyncPartner->FileListView->Model();
    const int Row = Other.RowByName(Caption, true);
    if (Row < 0) {
        StopSync(ProgramText("SSyncDirNotFound", {Text(Caption), Text(SyncPartner->Directory())}) + u'\n' +
                 ProgramText("SSyncStopped"));
        return;
    }
    SyncPartner->FileListView->FocusRow(Row, true);
    SyncPartner->OpenFocused(false, false);
}

void TDirectoryFrame::StopSync(const QString& Message)
{
    SynchronizeBrowsing = false;
    if (SyncPartner)
        SyncPartner->SynchronizeBrowsing = false;
    emit SyncBrowsingStopped(Message);
}

void TDirectoryFrame::OpenFocused(bool Alternative, bool SyncOther)
{
    if (Alternative && !ContainerShown && !ShowingDrives && MarkedCount > 0) {
        std::string LastError;
        for (const TPanelItem& Item : MarkedItems()) {
            try {
                ShellOpen(Item.FullPath);
            } catch (const Exception& Error) {
                LastError = Error.Message();
            }
        }
        if (!LastError.empty())
            throw Exception(LastError);
        return;
    }
    const TFileEntry* Entry = FileListView->FocusedEntry();
    if (!Entry)
        return;
    const std::string Caption = Entry->Name;
    if (Alternative) {
        ShellOpen(FullPathOf(*Entry));
        return;
    }
    switch (Entry->Kind) {
    case ekParent: {
        const std::string Base = ContainerShown ? AddTrailingDelimiter(CurrentPath()) : Directory();
        std::string Parent = ParentPath(Base);
        if (Parent.empty())
            return;
        if (ContainerShown && ContainerPlace.ByContent && Parent == ContainerPlace.ArchivePath)
            Parent += '/';
        OpenPath(Parent, ExtractFileName(RemoveTrailingDelimiter(Base)));
        break;
    }
    case ekSpecialFolder:
        OpenPath(SpecialFolderPath(Entry->SpecialFolder));
        break;
    case ekDirectory:
        if (ShowingDrives)
            OpenPath(Caption);
        else if (ContainerShown)
            OpenPath(AddTrailingDelimiter(CurrentPath()) + Caption, "..");
        else
            OpenPath(Directory() + Caption, "..");
        break;
    case ekFile: {
        if (ContainerShown) {
            OpenItemFromContainer(Caption);
            return;
        }
        const std::string Path = Directory() + Caption;
        if (HasArchiveMarker(Caption))
            OpenPath(Path);
        else if (NameSaysNothing(Caption) && InstalledContentKind() && InstalledContentKind()(Path) != TContainerKind::None)
            OpenPath(Path + "/");
        else
            ShellOpen(Path);
        return;
    }
    }
    if (SyncOther)
        SyncOtherOpen(Caption);
}

// The drive buttons: one small flat button per volume a user changes to (the root, home,
// removable and network mounts), captioned with its short name, opening its root.
void TDirectoryFrame::AddDriveButtons(QHBoxLayout& Row)
{
    QFont Small = SelectionLabel->font();
    for (const TVolumeInfo& Volume : MountedVolumes()) {
        const std::string& Root = Volume.RootPath;
        // Below a place for removable media: one level (/mnt/usb), or two where the user's
        // name comes first (/media/ann/usb, /run/media/ann/usb).
        const auto Below = [&Root](const std::string& Place, int MaxLevels) {
            if (Root.size() <= Place.size() || Root.compare(0, Place.size(), Place) != 0)
                return false;
            const std::string Rest = RemoveTrailingDelimiter(Root.substr(Place.size()));
            return !Rest.empty() && std::count(Rest.begin(), Rest.end(), '/') < MaxLevels;
        };
        const bool Wanted = Root == "/" || Root == "/home" || Volume.IsNetwork || Below("/mnt/", 1) ||
                            Below("/media/", 2) || Below("/run/media/", 2);
        if (!Wanted)
            continue;
        auto* Button = new QToolButton(this);
        Button->setAutoRaise(true);
        Button->setFocusPolicy(Qt::NoFocus);
        Button->setFont(Small);
        Button->setText(Root == "/" ? QStringLiteral("/") : Text(ExtractFileName(RemoveTrailingDelimiter(Root))));
        Button->setToolTip(Text(Root));
        Button->setFixedHeight(SelectionLabel->height());
        QPalette Grey = Button->palette();
        Grey.setColor(QPalette::ButtonText, Grey.color(QPalette::Disabled, QPalette::WindowText));
        Button->setPalette(Grey);
        connect(Button, &QToolButton::clicked, this, [this, Root] {
            try {
                OpenPath(Root);
                FileListView->setFocus();
            } catch (const std::exception& Error) {
                ReportError(Error);
            }
        });
        DriveButtons.push_back(Button);
        Row.addWidget(Button);
    }
}

bool TDirectoryFrame::LeaveDriveList()
{
    if (!ShowingDrives || DriveListOpenedFrom.empty())
        return false;
    const std::string Location = DriveListOpenedFrom;
    try {
        OpenPath(Location);
    } catch (const std::exception&) {
        // The folder went away meanwhile: the drive list stays.
        return false;
    }
    return true;
}

void TDirectoryFrame::GoToParent()
{
    TFileListModel& Model = FileListView->Model();
    if (Model.Count() > 0 && Model.Entry(0)->Kind == ekParent && !IsRootPath(Directory())) {
        FileListView->FocusRow(0, true);
        OpenFocused(false, true);
    } else if (!ShowingDrives) {
        ShowDriveList(true);
    }
    FileListView->setFocus();
}

void TDirectoryFrame::OpenPathBoxText()
{
    const QString Typed = DirectoryEdit->currentText().trimmed();
    if (Typed.isEmpty())
        return;
    std::string Location = Typed.toStdString();
    // The shown entry keeps the raw bytes of a name that is not valid UTF-8.
    if (DirectoryEdit->currentIndex() >= 0 && DirectoryEdit->itemText(DirectoryEdit->currentIndex()) == Typed)
        Location = DirectoryEdit->itemData(DirectoryEdit->currentIndex()).toByteArray().toStdString();
    if (!Typed.contains(QStringLiteral("://"))) {
        const bool FinalSlash = Location.size() > 1 && Location.back() == '/';
        Location = ExpandPath(Location, CurrentDirectory());
        // "/a/backup/" asks for the inside of a file that is an archive by its first bytes.
        if (FinalSlash && IsExistingFile(Location) && InstalledContentKind() &&
            InstalledContentKind()(Location) != TContainerKind::None)
            Location += '/';
    }
    try {
        OpenPath(Location);
        FileListView->setFocus();
    } catch (const std::exception& Error) {
        ReportError(Error);
        RestorePathBox();
    }
}

// After a location that could not be opened the box shows where the panel still is.
void TDirectoryFrame::RestorePathBox()
{
    ShowHistory();
    if (ShowingDrives)
        DirectoryEdit->setEditText(QString());
}

void TDirectoryFrame::SetActiveLook(bool Active)
{
    FileListView->SetActiveLook(Active);
    // The active pane's path box is highlighted.
    QPalette PathColours = palette();
    if (Active) {
        PathColours.setColor(QPalette::Base, PathColours.color(QPalette::Active, QPalette::Highlight));
        PathColours.setColor(QPalette::Text, PathColours.color(QPalette::Active, QPalette::HighlightedText));
    }
    DirectoryEdit->setPalette(PathColours);
    const QColor Base = FileListView->ReportView()->palette().color(QPalette::Base);
    if (!Active) {
        FileListView->SetSortByColor(Base);
        return;
    }
    QColor Darker(Base.red() * 227 / 255, Base.green() * 227 / 255, Base.blue() * 227 / 255);
    if (Darker == QColor(0, 0, 0))
        Darker = QColor(8, 8, 8);
    FileListView->SetSortByColor(Darker);
}

void TDirectoryFrame::ReadPaneSettings(int Pane)
{
    const TProgramSetup* Store = ProgramSetup();
    if (!Store)
        return;
    const int Sort = Store->ReadIntegerDef(QStringLiteral("Sort%1").arg(Pane), lcName);
    FileListView->SetSortBy(Sort >= lcNone && Sort <= lcAttributes ? TFileListColumn(Sort) : lcName);
    FileListView->LoadColumnWidths(*Store, QStringLiteral("Widths%1").arg(Pane));
}

void TDirectoryFrame::WritePaneSettings(int Pane) const
{
    TProgramSetup* Store = ProgramSetup();
    if (!Store)
        return;
    Store->WriteInteger(QStringLiteral("Sort%1").arg(Pane), int(FileListView->Model().SortBy()));
    FileListView->SaveColumnWidths(*Store, QStringLiteral("Widths%1").arg(Pane));
}

}  // namespace tavrolin
