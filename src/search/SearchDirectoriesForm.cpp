#include "search/SearchDirectoriesForm.h"

#include "panels/DirectoryView.h"
#include "panels/FileEntry.h"
#include "panels/FileListModel.h"
#include "panels/PerformanceTimer.h"
#include "platform/Exceptions.h"
#include "platform/TextTable.h"
#include "search/SearchCriteria.h"
#include "search/SearchRunner.h"
#include "ui/CommonDialogs.h"
#include "ui/InputQuery.h"
#include "ui/MessageDialog.h"
#include "ui/ProgramTexts.h"
#include "ui/ProgressIndicator.h"
#include "ui/Translation.h"
#include "ui/ValueEdits.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <cmath>

namespace tavrolin {

namespace {

constexpr const char* SizeHint = "Use e.g. 10*kb or 20*Mb to specify size in kilobytes or megabytes";
// Largest size limit a value edit takes: the largest 64-bit size that a double holds exactly.
constexpr long double MaxSizeLimit = 9007199254740992.0L;
// Row batches are taken from the search thread this often while the window waits.
constexpr int PollMilliseconds = 30;

QString Text(const std::string& Bytes)
{
    return QString::fromUtf8(Bytes.data(), qsizetype(Bytes.size()));
}

}  // namespace

int GroupShade(int Group)
{
    static const int Shades[4] = {177, 255, 203, 229};
    return Shades[Group % 4];
}

QString DifferenceText(double Difference)
{
    return QString::number(Difference, 'g', 2) + u'%';
}

TSearchDirectoriesForm::TSearchDirectoriesForm(QWidget* Owner) : TStyleForm(Owner, bcBuiltInCode)
{
    setWindowTitle(QStringLiteral("Find or compare files"));
    const double Scale = logicalDpiX() / 96.0;
    resize(int(673 * Scale), int(528 * Scale));

    auto* Top = new QWidget(this);
    Label1 = new QLabel(QStringLiteral("&File name mask:"), Top);
    Label1->setObjectName(QStringLiteral("Label1"));
    MaskEdit = new QLineEdit(QStringLiteral("*.*"), Top);
    Label1->setBuddy(MaskEdit);
    Label3 = new QLabel(QStringLiteral("&Containing text:"), Top);
    Label3->setObjectName(QStringLiteral("Label3"));
    TextEdit = new QLineEdit(Top);
    Label3->setBuddy(TextEdit);
    TextOptionsButton = new QToolButton(Top);
    TextOptionsButton->setObjectName(QStringLiteral("TextOptionsButton"));
    TextOptionsButton->setText(QStringLiteral(">>"));
    TextOptionsButton->setToolTip(QStringLiteral("Text search options"));
    TextOptionsMenu = new QMenu(this);
    CaseSensitiveItem = TextOptionsMenu->addAction(QStringLiteral("Case sensitive"));
    CaseSensitiveItem->setObjectName(QStringLiteral("CaseSensitiveItem"));
    UnicodeItem = TextOptionsMenu->addAction(QStringLiteral("Unicode"));
    UnicodeItem->setObjectName(QStringLiteral("UnicodeItem"));
    HexDataItem = TextOptionsMenu->addAction(QStringLiteral("Hex data"));
    HexDataItem->setObjectName(QStringLiteral("HexDataItem"));
    for (QAction* Item : {CaseSensitiveItem, UnicodeItem, HexDataItem})
        Item->setCheckable(true);
    connect(TextOptionsButton, &QToolButton::clicked, this, [this] {
        TextOptionsMenu->popup(TextOptionsButton->mapToGlobal(QPoint(TextOptionsButton->width(), 0)));
    });

    MinSizeEdit = new TFloatEdit(Top);
    MinSizeEdit->setObjectName(QStringLiteral("MinSizeEdit"));
    MaxSizeEdit = new TFloatEdit(Top);
    MaxSizeEdit->setObjectName(QStringLiteral("MaxSizeEdit"));
    for (TFloatEdit* Edit : {MinSizeEdit, MaxSizeEdit}) {
        Edit->SetMax(MaxSizeLimit);
        Edit->SetFormatString(QStringLiteral("0"));
        Edit->clear();
        Edit->setToolTip(QString::fromLatin1(SizeHint));
        Edit->setPlaceholderText(QStringLiteral("no limit"));
    }
    Label2 = new QLabel(QStringLiteral("< si&ze <"), Top);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setBuddy(MinSizeEdit);
    Label2->setAlignment(Qt::AlignCenter);

    CompareGroupBox = new QGroupBox(QStringLiteral("Find i&dentical files"), Top);
    CompareGroupBox->setObjectName(QStringLiteral("CompareGroupBox"));
    NameCheckBox = new QCheckBox(QStringLiteral("Name"), CompareGroupBox);
    NameCheckBox->setObjectName(QStringLiteral("NameCheckBox"));
    SizeCheckBox = new QCheckBox(QStringLiteral("Size"), CompareGroupBox);
    SizeCheckBox->setObjectName(QStringLiteral("SizeCheckBox"));
    ModifiedCheckBox = new QCheckBox(QStringLiteral("Modified"), CompareGroupBox);
    ModifiedCheckBox->setObjectName(QStringLiteral("ModifiedCheckBox"));
    DataCheckBox = new QCheckBox(QStringLiteral("Data"), CompareGroupBox);
    DataCheckBox->setObjectName(QStringLiteral("DataCheckBox"));
    ImageCheckBox = new QCheckBox(QStringLiteral("Image"), CompareGroupBox);
    ImageCheckBox->setObjectName(QStringLiteral("ImageCheckBox"));
    MaxImageDiffEdit = new TFloatEdit(CompareGroupBox);
    MaxImageDiffEdit->setObjectName(QStringLiteral("MaxImageDiffEdit"));
    MaxImageDiffEdit->SetMax(100);
    MaxImageDiffEdit->SetFormatString(QStringLiteral("0.##"));
    MaxImageDiffEdit->SetValue(9);
    MaxImageDiffEdit->setToolTip(QStringLiteral("Max. image difference"));
    MaxImageDiffEdit->setFixedWidth(int(44 * Scale));
    ImageDiffLabel = new QLabel(QStringLiteral("%"), CompareGroupBox);
    auto* CompareLayout = new QHBoxLayout(CompareGroupBox);
    for (QCheckBox* Box : {NameCheckBox, SizeCheckBox, ModifiedCheckBox, DataCheckBox, ImageCheckBox}) {
        CompareLayout->addWidget(Box);
        connect(Box, &QCheckBox::clicked, this, [this, Box] { CheckBoxClicked(Box); });
    }
    CompareLayout->addWidget(MaxImageDiffEdit);
    CompareLayout->addWidget(ImageDiffLabel);
    CompareLayout->addStretch();
    CheckBoxClicked(nullptr);

    DirGroupBox = new QGroupBox(QStringLiteral("Directory list"), Top);
    DirGroupBox->setObjectName(QStringLiteral("DirGroupBox"));
    DirListBox = new QListWidget(DirGroupBox);
    SubdirectoriesCheckBox = new QCheckBox(QStringLiteral("Include s&ubdirectories"), DirGroupBox);
    SubdirectoriesCheckBox->setObjectName(QStringLiteral("SubdirectoriesCheckBox"));
    SubdirectoriesCheckBox->setChecked(true);
    AddDirButton = new QPushButton(QStringLiteral("&Add"), DirGroupBox);
    AddDirButton->setObjectName(QStringLiteral("AddDirButton"));
    RemoveDirButton = new QPushButton(QStringLiteral("&Remove"), DirGroupBox);
    RemoveDirButton->setObjectName(QStringLiteral("RemoveDirButton"));
    auto* DirLayout = new QGridLayout(DirGroupBox);
    DirLayout->addWidget(DirListBox, 0, 0, 1, 4);
    DirLayout->addWidget(SubdirectoriesCheckBox, 1, 0);
    DirLayout->setColumnStretch(1, 1);
    DirLayout->addWidget(RemoveDirButton, 1, 2);
    DirLayout->addWidget(AddDirButton, 1, 3);
    DirListBox->setFixedHeight(fontMetrics().height() * 4 + 2 * DirListBox->frameWidth() + 4);
    connect(AddDirButton, &QPushButton::clicked, this, [this] { AddDirButtonClick(); });
    connect(RemoveDirButton, &QPushButton::clicked, this, [this] { delete DirListBox->currentItem(); });
    connect(DirListBox, &QListWidget::itemDoubleClicked, this, [this] { EditSelectedDirectory(); });

    StartButton = new QPushButton(QStringLiteral("&Start"), Top);
    StartButton->setObjectName(QStringLiteral("StartButton"));
    CloseButton = new QPushButton(QStringLiteral("Close"), Top);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    SetCancelButton(CloseButton);
    connect(StartButton, &QPushButton::clicked, this, [this] { StartButtonClick(); });
    connect(CloseButton, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });

    auto* Grid = new QGridLayout(Top);
    Grid->addWidget(Label1, 0, 0);
    Grid->addWidget(MaskEdit, 0, 1, 1, 4);
    Grid->addWidget(Label3, 1, 0);
    Grid->addWidget(TextEdit, 1, 1, 1, 3);
    Grid->addWidget(TextOptionsButton, 1, 4);
    auto* SizeRow = new QHBoxLayout;
    SizeRow->addWidget(MinSizeEdit, 1);
    SizeRow->addWidget(Label2);
    SizeRow->addWidget(MaxSizeEdit, 1);
    Grid->addLayout(SizeRow, 2, 1, 1, 4);
    auto* SizeCaption = new QLabel(QStringLiteral("File size:"), Top);
    SizeCaption->setObjectName(QStringLiteral("SizeCaption"));
    Grid->addWidget(SizeCaption, 2, 0);
    Grid->addWidget(CompareGroupBox, 3, 0, 1, 5);
    Grid->addWidget(DirGroupBox, 4, 0, 1, 6);
    auto* Buttons = new QVBoxLayout;
    Buttons->addWidget(StartButton);
    Buttons->addWidget(CloseButton);
    Buttons->addStretch();
    Grid->addLayout(Buttons, 0, 5, 4, 1);
    Grid->setColumnStretch(1, 1);
    Grid->setRowStretch(4, 1);

    auto* Bottom = new QWidget(this);
    ResultFrame = new TDirectoryFrame(Bottom);
    ResultFrame->DirectoryEdit->hide();
    ResultFrame->ParentDirButton->hide();
    TFileListModel& Model = ResultFrame->FileListView->Model();
    Model.CheckForSlowDrive = false;
    // Four columns, so the "ID" column of a duplicate search comes fifth.
    ResultFrame->FileListView->SetListColumns({lcName, lcSize, lcType, lcModified});
    ResultFrame->FileListView->SetSortByColor(QColor(0xF0, 0xF0, 0xF0));  // 15790320
    // Rows are full paths: the file name at the end matters most.
    ResultFrame->FileListView->ReportView()->setTextElideMode(Qt::ElideMiddle);
    ResultFrame->FileListView->installEventFilter(this);
    for (QWidget* Child : ResultFrame->FileListView->findChildren<QWidget*>())
        Child->installEventFilter(this);
    ResultFrame->FileListView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ResultFrame->FileListView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& Where) { ResultPopup(ResultFrame->FileListView->mapToGlobal(Where)); });
    connect(ResultFrame->FileListView, &TFileListView::ColumnClicked, this,
            [this](TFileListColumn Column) { ColumnSortClick(Column); });
    connect(ResultFrame, &TDirectoryFrame::DeleteRequested, this, [this](bool Permanently) {
        try {
            ResultFrame->DeleteItems(!Permanently);
        } catch (const std::exception& Error) {
            ShowError(Error);
        }
    });
    StatusLabel = new QLabel(Bottom);
    StatusLabel->hide();
    auto* BottomLayout = new QVBoxLayout(Bottom);
    BottomLayout->setContentsMargins(0, 0, 0, 0);
    BottomLayout->addWidget(ResultFrame, 1);
    BottomLayout->addWidget(StatusLabel);

    Splitter = new QSplitter(Qt::Vertical, this);
    Splitter->addWidget(Top);
    Splitter->addWidget(Bottom);
    Splitter->setStretchFactor(0, 0);
    Splitter->setStretchFactor(1, 1);
    Splitter->setChildrenCollapsible(false);
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(4, 4, 4, 4);
    Layout->addWidget(Splitter);
    setMinimumSize(int(600 * Scale), int(300 * Scale));

    for (QWidget* Criteria : std::initializer_list<QWidget*>{MaskEdit, TextEdit, MinSizeEdit, MaxSizeEdit,
                                                             MaxImageDiffEdit, NameCheckBox, SizeCheckBox,
                                                             ModifiedCheckBox, DataCheckBox, ImageCheckBox})
        Criteria->installEventFilter(this);
    TranslateForm(this);
}

TSearchDirectoriesForm::~TSearchDirectoriesForm() = default;

void TSearchDirectoriesForm::showEvent(QShowEvent* Event)
{
    TStyleForm::showEvent(Event);
    // The criteria keep their natural height; the results take the rest.
    const int TopHeight = Splitter->widget(0)->sizeHint().height();
    Splitter->setSizes({TopHeight, std::max(1, Splitter->height() - TopHeight)});
    StartButton->setDefault(true);
    MaskEdit->setFocus();
    MaskEdit->selectAll();
}

bool TSearchDirectoriesForm::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() != QEvent::KeyPress)
        return TStyleForm::eventFilter(Watched, Event);
    auto* Key = static_cast<QKeyEvent*>(Event);
    const bool InResults = Watched == ResultFrame->FileListView || Watched->parent() == ResultFrame->FileListView ||
                           (Watched->parent() && Watched->parent()->parent() == ResultFrame->FileListView);
    if (InResults) {
        const Qt::KeyboardModifiers Mods = Key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        // Drive list, folder sizes and clipboard shortcuts of a panel mean nothing here;
        // Backspace would leave the results for a parent folder.
        if ((Mods == Qt::ControlModifier &&
             (Key->key() == Qt::Key_C || Key->key() == Qt::Key_D || Key->key() == Qt::Key_S)) ||
            Key->key() == Qt::Key_Backspace)
            return true;
        if (Mods == Qt::NoModifier && (Key->key() == Qt::Key_F3 || Key->key() == Qt::Key_F4)) {
            OpenFocused(Key->key() == Qt::Key_F4);
            return true;
        }
        return TStyleForm::eventFilter(Watched, Event);
    }
    if ((Key->key() == Qt::Key_Return || Key->key() == Qt::Key_Enter) && !Searching) {
        StartButtonClick();
        return true;
    }
    return TStyleForm::eventFilter(Watched, Event);
}

void TSearchDirectoriesForm::CheckBoxClicked(QCheckBox* Box)
{
    if (Box == DataCheckBox && DataCheckBox->isChecked()) {
        SizeCheckBox->setChecked(true);
        ImageCheckBox->setChecked(false);
    } else if (Box == SizeCheckBox && !SizeCheckBox->isChecked()) {
        DataCheckBox->setChecked(false);
    } else if (Box == ImageCheckBox && ImageCheckBox->isChecked()) {
        DataCheckBox->setChecked(false);
    }
    MaxImageDiffEdit->setEnabled(ImageCheckBox->isChecked());
    ImageDiffLabel->setEnabled(ImageCheckBox->isChecked());
}

void TSearchDirectoriesForm::AddDirectory(const QString& Folder)
{
    AddDirectory(Folder.toStdString());
}

void TSearchDirectoriesForm::AddDirectory(const std::string& Folder)
{
    const QByteArray Bytes = QByteArray::fromStdString(Folder);
    for (int I = 0; I < DirListBox->count(); ++I)
        if (DirListBox->item(I)->data(Qt::UserRole).toByteArray() == Bytes)
            return;
    auto* Item = new QListWidgetItem(QString::fromStdString(Folder), DirListBox);
    Item->setData(Qt::UserRole, Bytes);
}

void TSearchDirectoriesForm::AddDirButtonClick()
{
    QString Folder = DirListBox->currentItem() ? DirListBox->currentItem()->text() : QString();
    if (BrowseForFolder(Folder, QString(), TBrowseKind::bkDesktop))
        AddDirectory(Folder);
}

void TSearchDirectoriesForm::EditSelectedDirectory()
{
    QListWidgetItem* Item = DirListBox->currentItem();
    if (!Item)
        return;
    QString Folder = Item->text();
    if (InputQueryDialog(windowTitle(), ProgramText("SSearchDirectory"), Folder, {}, false, 180)) {
        while (Folder.size() > 1 && Folder.endsWith(u'/'))
            Folder.chop(1);
        if (Folder != Item->text()) {
            Item->setText(Folder);
            Item->setData(Qt::UserRole, Folder.toUtf8());
        }
    }
}

void TSearchDirectoriesForm::ClearResults()
{
    ResultFrame->FileListView->ClearDirectory();
    ResultFrame->UpdateSelectionLabel();
    StatusLabel->clear();
    StatusLabel->hide();
}

void TSearchDirectoriesForm::ShowError(const std::exception& Error)
{
    if (!dynamic_cast<const EAbort*>(&Error))
        MessageDialog(QString::fromUtf8(Error.what()), mtError, mbOKOnly);
}

TSearchCriteria TSearchDirectoriesForm::ReadCriteria() const
{
    TSearchCriteria Criteria;
    auto Limit = [](const TFloatEdit& Edit, long double& Value) {
        if (Edit.text().trimmed().isEmpty())
            return false;
        if (!Edit.ValidText())
            throw Exception(ProgramMessage("SInvalidSizeLimit"));
        Value = Edit.Value();
        return true;
    };
    // Sizes are whole numbers: size > x when size > floor(x), size < x when size < ceil(x).
    long double Value = 0;
    if (Limit(*MinSizeEdit, Value))
        Criteria.MinSize = int64_t(std::floor(Value));
    if (Limit(*MaxSizeEdit, Value))
        Criteria.MaxSize = uint64_t(std::ceil(Value));
    const std::string Typed = TextEdit->text().toStdString();
    if (HexDataItem->isChecked() && !Typed.empty())
        Criteria.Text = MakeSearchText(Typed, TTextEncoding::teHex);
    else
        Criteria.Text = MakeSearchText(Typed, UnicodeItem->isChecked() ? TTextEncoding::teUnicode
                                                                       : TTextEncoding::teEightBit);
    if (Criteria.Text.size() > MaxSearchTextBytes)
        throw Exception(ProgramMessage("STextTooLong"));
    Criteria.CaseSensitive = CaseSensitiveItem->isChecked();
    Criteria.Mask = MaskEdit->text().toStdString();
    Criteria.Subdirectories = SubdirectoriesCheckBox->isChecked();
    for (int I = 0; I < DirListBox->count(); ++I)
        Criteria.Directories.push_back(DirListBox->item(I)->data(Qt::UserRole).toByteArray().toStdString());
    if (NameCheckBox->isChecked())
        Criteria.Compare |= ccName;
    if (SizeCheckBox->isChecked())
        Criteria.Compare |= ccSize;
    if (ModifiedCheckBox->isChecked())
        Criteria.Compare |= ccModified;
    if (DataCheckBox->isChecked())
        Criteria.Compare |= ccData | ccSize;
    if (ImageCheckBox->isChecked())
        Criteria.Compare |= ccImage;
    Criteria.MaxImageDifference = double(MaxImageDiffEdit->Value());
    return Criteria;
}

void TSearchDirectoriesForm::StartButtonClick()
{
    if (Searching)
        return;
    try {
        RunSearch(ReadCriteria());
    } catch (const std::exception& Error) {
        ShowError(Error);
    }
}

void TSearchDirectoriesForm::PrepareResultList(bool CompareMode)
{
    TFileListView& List = *ResultFrame->FileListView;
    TFileListModel& Model = List.Model();
    std::vector<TFileListColumn> Columns = Model.Columns();
    const auto ID = std::find(Columns.begin(), Columns.end(), lcID);
    if (CompareMode) {
        Model.PaintMarkShades = true;
        List.SetSortBy(lcNone);
        if (ID == Columns.end() && Columns.size() < 5) {
            Columns.push_back(lcID);
            List.SetListColumns(Columns);
        }
    } else {
        Model.PaintMarkShades = false;
        if (ID != Columns.end()) {
            Columns.erase(ID);
            List.SetListColumns(Columns);
        }
        if (List.Model().SortBy() == lcNone)
            List.SetSortBy(lcName);
    }
}

void TSearchDirectoriesForm::AddResultRow(const TResultRow& Row)
{
    TFindRecord Record;
    Record.Name = Row.Path;
    Record.Size = int64_t(Row.Size);
    Record.Attributes = Row.Attributes;
    Record.Modified = ModifiedFromUnix(Row.ModifiedSeconds, Row.ModifiedNanoseconds);
    TFileListModel& Model = ResultFrame->FileListView->Model();
    if (!Row.Group) {
        ResultFrame->FileListView->AddEntry(Record, true);
        return;
    }
    TFileEntry* Entry = ResultFrame->FileListView->AddEntry(Record, false);
    Entry->Mark = uint8_t(GroupShade(Row.Group));
    Entry->Group = uint32_t(Row.Group);
    if (Row.Difference >= 0)
        Model.SetExtraText(Entry, lcType, DifferenceText(Row.Difference));
}

void TSearchDirectoriesForm::RunSearch(const TSearchCriteria& Criteria)
{
    auto Search = std::make_unique<TFileSearch>(Criteria);  // raises "Text too long" first
    TProgressForm Progress(this);
    Progress.Label1->setText(ProgramText("SSearching"));
    Progress.StartProgress(0, true);
    ClearResults();
    PrepareResultList(Criteria.CompareMode());
    Searching = true;
    size_t Added = 0;
    bool Cancelled = false;
    bool ShowingBar = false;
    std::string Failure;
    {
        TSearchRunner Runner(std::move(Search));
        while (!Runner.Finished()) {
            if (Progress.CheckAbort() && !Runner.Cancelled())
                Runner.Cancel();
            std::vector<TResultRow> Rows = Runner.TakeRows();
            if (!Rows.empty()) {
                ResultFrame->FileListView->BeginUpdate();
                for (const TResultRow& Row : Rows)
                    AddResultRow(Row);
                ResultFrame->FileListView->EndUpdate();
                Added += Rows.size();
            }
            const std::string Status = Runner.Status();
            QString Label = Status.empty() ? ProgramText("SSearching") : Text(Status);
            if (Added)
                Label += u'\n' + ProgramText("SFilesFound", {QString::number(Added), Text(PluralSuffix(int64_t(Added)))});
            if (Progress.Label1->text() != Label)
                Progress.Label1->setText(Label);
            // The bar appears with the first step that knows its length (loading images).
            if (const int Percent = Runner.Percent(); Percent >= 0) {
                if (!ShowingBar)
                    Progress.SetProgressMax(100);
                ShowingBar = true;
                Progress.ProgressBar->setValue(Percent);
            }
            Runner.WaitForRows(PollMilliseconds);
        }
        Cancelled = Runner.Cancelled();
        Failure = Runner.Error();
        const auto& Unreadable = Runner.Search().Walk().Unreadable;
        StatusLabel->setText(Unreadable.empty() ? QString()
                                                : ProgramText("SFoldersUnreadable",
                                                              {QString::number(Unreadable.size()),
                                                               Text(PluralSuffix(int64_t(Unreadable.size()))),
                                                               Text(Unreadable.front().first),
                                                               Text(Unreadable.front().second)}));
        StatusLabel->setToolTip(StatusLabel->text());
        StatusLabel->setVisible(!Unreadable.empty());
    }
    Searching = false;
    StartButton->setDefault(false);
    TFileListView& List = *ResultFrame->FileListView;
    if (List.Model().Count() > 0)
        List.FocusRow(0, true);
    ResultFrame->RecountSelection();
    ResultFrame->UpdateSelectionLabel();
    if (!Cancelled)
        ResultFrame->SelectionLabel->setText(
            ProgramText("SFilesFound", {QString::number(List.Model().Count()), Text(PluralSuffix(List.Model().Count()))}));
    // Once the progress window is gone (it gives the focus back as it goes) and the rows
    // are laid out: the name column fits the paths and the results get the focus.
    QTimer::singleShot(0, this, [this] {
        FitNameColumn();
        ResultFrame->FileListView->ReportView()->setFocus();
    });
    if (!Failure.empty())
        MessageDialog(Text(Failure), mtError, mbOKOnly);
}

void TSearchDirectoriesForm::FitNameColumn()
{
    QTreeView* Report = ResultFrame->FileListView->ReportView();
    const int Others = [&] {
        int Sum = 0;
        for (int Column = 1; Column < Report->model()->columnCount(); ++Column)
            Sum += Report->columnWidth(Column);
        return Sum;
    }();
    Report->resizeColumnToContents(0);
    const int Room = Report->viewport()->width() - Others;
    if (Room > 100 && Report->columnWidth(0) > Room)
        Report->setColumnWidth(0, Room);
}

std::string TSearchDirectoriesForm::FocusedPath() const
{
    TPanelItem Item;
    if (!ResultFrame->FocusedItem(Item) || Item.Kind != ekFile)
        return std::string();
    return Item.FullPath;
}

void TSearchDirectoriesForm::OpenFocused(bool Edit)
{
    const std::string Path = FocusedPath();
    if (Path.empty())
        return;
    try {
        const auto& Open = Edit ? EditFile : ViewFile;
        if (Open)
            Open(Path);
        else
            ResultFrame->ShellOpen(Path);
    } catch (const std::exception& Error) {
        ShowError(Error);
    }
}

void TSearchDirectoriesForm::ResultPopup(const QPoint& Where)
{
    QMenu Menu(this);
    QAction* Select = Menu.addAction(ProgramText("SSelectFile"));
    QAction* View = Menu.addAction(ProgramText("SViewEllipsis"));
    View->setShortcut(QKeySequence(Qt::Key_F3));
    View->setStatusTip(ProgramText("SShowFocusedFile"));
    QAction* Edit = Menu.addAction(ProgramText("SEditEllipsis"));
    Edit->setShortcut(QKeySequence(Qt::Key_F4));
    Menu.addSeparator();
    QAction* Delete = Menu.addAction(ProgramText("SDeleteItem"));
    Delete->setShortcut(QKeySequence(Qt::Key_Delete));
    const bool HasFile = !FocusedPath().empty();
    for (QAction* Item : {Select, View, Edit})
        Item->setEnabled(HasFile);
    Delete->setEnabled(ResultFrame->FileListView->Model().Count() > 0);
    QAction* Chosen = Menu.exec(Where);
    if (Chosen == Select)
        SetModalResult(mrSelectFile);
    else if (Chosen == View || Chosen == Edit)
        OpenFocused(Chosen == Edit);
    else if (Chosen == Delete)
        emit ResultFrame->DeleteRequested(false);
}

void TSearchDirectoriesForm::ColumnSortClick(TFileListColumn Column)
{
    if (Column == lcID && ResultFrame->FileListView->Model().ReverseSort())
        ResultFrame->FileListView->SetReverseSort(false);
}

}  // namespace tavrolin
