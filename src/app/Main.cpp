#include "app/Main.h"

#include "app/ColorSchemes.h"
#include "app/KeyboardReference.h"
#include "app/MainMenu.h"
#include "app/ProgramFormats.h"
#include "app/WindowPlacement.h"
#include "imaging/ICOLoader.h"
#include "imaging/ImageDecode.h"
#include "imaging/LoaderUtils.h"
#include "imaging/WMFLoader.h"
#include "panels/DirectoryView.h"
#include "platform/DirectoryListing.h"
#include "platform/Folders.h"
#include "platform/TextTable.h"
#include "ui/EventUtils.h"
#include "ui/InputQuery.h"
#include "ui/LanguageSelector.h"
#include "ui/MessageDialog.h"
#include "ui/ProgramTexts.h"
#include "ui/Settings.h"
#include "ui/ValueEdits.h"

#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <mutex>

namespace tavrolin {

namespace {

constexpr int SplitterWidth = 8;

class TSplitterHandle : public QSplitterHandle {
public:
    TSplitterHandle(Qt::Orientation Orientation, TMainSplitter* Parent)
        : QSplitterHandle(Orientation, Parent), Owner(Parent)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter Painter(this);
        Painter.fillRect(rect(), palette().color(QPalette::Window));
        const int Pane = Owner->ActivePane ? Owner->ActivePane() : 0;
        if (Pane == 0)
            return;
        const QString Marker = Pane == 1 ? QStringLiteral("<") : QStringLiteral(">");
        Painter.setPen(palette().color(QPalette::WindowText));
        const int LineHeight = fontMetrics().height();
        for (const int Top : {40, height() - 56})
            Painter.drawText(QRect(0, Top, width() + 8, LineHeight), Qt::AlignLeft | Qt::AlignTop, Marker);
    }

private:
    TMainSplitter* Owner;
};

// Option keys and the check items that show them, in the order they are read.
struct TOptionKey {
    const char* Key;
    const char* Action;
    bool Default;
};
constexpr TOptionKey OptionKeys[] = {
    {"Checkboxes", "UseCheckboxesAction", true},
    {"ShowAttr", "ShowAttrItem", true},
    {"ShowHiddenFiles", "ShowHiddenFilesItem", true},
    {"ShowGenericFileIcons", "ShowGenericFileIconsItem", false},
    {"UseShellThumbnailLoader", "UseShellThumbnailLoaderItem", false},
    {"OnlyShowFilterMatch", "OnlyShowFilterMatchItem", false},
    {"UseMonitorColorProfile", "UseMonitorColorProfileItem", true},
    {"ExplorerCopyLargeFiles", "ExplorerCopyLargeFilesItem", false},
};

constexpr const char* ColorItems[ColorSchemeCount] = {"ColorWindowsItem", "ColorClassicItem", "ColorButtonItem",
                                                       "ColorBlackItem"};

// Actions that work on the active directory panel: enabled only while there is one.
constexpr const char* PanelActions[] = {"ReportViewAction", "ListViewAction", "ThumbnailsViewAction"};

QString Q(const char* Text)
{
    return QString::fromUtf8(Text);
}

}  // namespace

TMainSplitter::TMainSplitter(QWidget* Parent) : QSplitter(Qt::Horizontal, Parent)
{
    setHandleWidth(SplitterWidth);
    setOpaqueResize(true);
    setChildrenCollapsible(false);
    connect(this, &QSplitter::splitterMoved, this, [this] { KeepShare(); });
}

QSplitterHandle* TMainSplitter::createHandle()
{
    return new TSplitterHandle(orientation(), this);
}

void TMainSplitter::KeepShare()
{
    const QList<int> Sizes = sizes();
    const int Total = Sizes.size() == 2 ? Sizes[0] + Sizes[1] : 0;
    LeftShare = Total > 0 ? double(Sizes[0]) / Total : -1;
}

void TMainSplitter::SetSizesKeepingShare(int Left, int Right)
{
    setSizes({Left, Right});
    KeepShare();
}

// A new width is shared between the panes as they shared the old one, so neither pane is
// squeezed behind a scroll bar while the other has room.
void TMainSplitter::resizeEvent(QResizeEvent* Event)
{
    QSplitter::resizeEvent(Event);
    if (LeftShare < 0 || count() != 2)
        return;
    const QList<int> Sizes = sizes();
    const int Total = Sizes[0] + Sizes[1];
    const int Left = int(Total * LeftShare + 0.5);
    if (Total > 0 && Left != Sizes[0])
        setSizes({Left, Total - Left});
}

TCaptionTexts CaptionForLocation(QString Location)
{
    const bool DriveRoot = Location.size() == 3 && Location[1] == u':';
    if (Location.size() >= 2 && !DriveRoot && (Location.endsWith(u'/') || Location.endsWith(u'\\')))
        Location.chop(1);
    TCaptionTexts Texts;
    Texts.FolderLabel = Location + u'>';
    QString Name = Location;
    if (!Location.endsWith(u'/') && !Location.endsWith(u'\\')) {
        const qsizetype Delimiter = std::max(Location.lastIndexOf(u'/'), Location.lastIndexOf(u'\\'));
        Name = Location.mid(Delimiter + 1);
    }
    Texts.Title = Name + QStringLiteral(" - Tavrolin");
    return Texts;
}

QString DefaultRightDirectory(const QString& CurrentDirectory, const QString& ProgramFolder, const QString& HomeFolder,
                              const QString& StoredDirectory2)
{
    const auto WithSlash = [](QString Folder) { return Folder.endsWith(u'/') ? Folder : Folder + u'/'; };
    const QString Current = WithSlash(CurrentDirectory);
    return Current == WithSlash(ProgramFolder) || Current == WithSlash(HomeFolder) ? StoredDirectory2 : Current;
}

QString DefaultPaneDirectory()
{
    QString Home = QDir::homePath();
    return Home.endsWith(u'/') ? Home : Home + u'/';
}

const std::vector<std::vector<const char*>>& BottomBarActions()
{
    static const std::vector<std::vector<const char*>> Buttons = {
        {"KeyboardShortcutsAction", "SortByNameAction", "ReportViewAction"},
        {"RenameAction", "SortBySizeAction", "ListViewAction"},
        {"ViewFileAction", "SortByTypeAction", "ThumbnailsViewAction"},
        {"EditAction", "SortByModifiedAction", "ExitAction"},
        {"CopyAction", "UpdateAction"},
        {"MoveAction", "SortFilterAction"},
        {"MakeDirAction", "CompareDirectoriesAction", "CompareSearchAction"},
        {"RecycleAction", "DeleteAction"},
    };
    return Buttons;
}

TMainForm::TMainForm(QStringList CommandArguments) : TStyleForm(mwMainWindow), Arguments(std::move(CommandArguments))
{
    SetApplicationMainForm(this);
    setWindowFlags(Qt::Window);
    setWindowTitle(ApplicationTitle());
    setWindowIcon(QIcon(QStringLiteral(":/tavrolin.png")));
    ProgramFolder = QString::fromStdString(tavrolin::ProgramFolder());
    MainActions = std::make_unique<TMainActions>(this);
    BuildLayout();
    BindActions();
    InstallRegisteredCommands(*this, *MainActions);
    // This system has no dialogs for connecting network drives; mounts are the desktop's.
    for (const char* Name : {"MapNetworkDriveAction", "DisconnectNetworkDriveAction"})
        MainActions->Get(Name).setVisible(false);
    qApp->installEventFilter(this);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState State) {
        if (State == Qt::ApplicationActive)
            ApplicationActivated();
    });
    resize(800 * logicalDpiX() / 96, 600 * logicalDpiY() / 96);
}

TMainForm::~TMainForm()
{
    qApp->removeEventFilter(this);
    if (Shown)
        SaveSettings();
    if (!TempFolder.isEmpty()) {
        SetLoaderTempFolder({});
        RemoveFolderTree(TempFolder.toStdString());
    }
}

void TMainForm::BuildLayout()
{
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    MainMenu = new QMenuBar(this);
    BuildMainMenu(*MainMenu, *MainActions);
    Layout->setMenuBar(MainMenu);

    Splitter = new TMainSplitter(this);
    Splitter->ActivePane = [this] { return ActivePane(); };
    Panel1 = new QWidget(Splitter);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel2 = new QWidget(Splitter);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    for (QWidget* Pane : {Panel1, Panel2}) {
        auto* PaneLayout = new QVBoxLayout(Pane);
        PaneLayout->setContentsMargins(0, 0, 0, 0);
        Pane->setAutoFillBackground(true);
    }
    Splitter->addWidget(Panel1);
    Splitter->addWidget(Panel2);
    Splitter->setStretchFactor(0, 0);
    Splitter->setStretchFactor(1, 1);
    Layout->addWidget(Splitter, 1);

    BottomPanel = new QWidget(this);
    BottomPanel->setObjectName(QStringLiteral("BottomPanel"));
    BottomPanel->setAutoFillBackground(true);
    BottomPanel->setFixedHeight(42 * logicalDpiY() / 96);
    // The bar keeps a font of its own, small enough for its captions.
    QFont BarFont = BottomPanel->font();
    BarFont.setPointSizeF(std::min(BarFont.pointSizeF(), 8.0));
    BottomPanel->setFont(BarFont);
    auto* BottomLayout = new QVBoxLayout(BottomPanel);
    BottomLayout->setContentsMargins(0, 0, 0, 0);
    BottomLayout->setSpacing(0);
    // The buttons sit at fixed places from the left and are cut off at the right edge;
    // a layout would make the whole row the window's minimum width.
    ButtonBar = new QWidget(BottomPanel);
    ButtonBar->setObjectName(QStringLiteral("ButtonBar"));
    ButtonBar->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    ButtonBar->setFixedHeight(20 * logicalDpiY() / 96);
    BottomLayout->addWidget(ButtonBar);
    auto* CommandRow = new QHBoxLayout;
    CommandRow->setSpacing(2);
    FolderLabel = new QLabel(BottomPanel);
    FolderLabel->setTextFormat(Qt::PlainText);
    FolderLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A long folder may be cut at its left end rather than widen the window.
    FolderLabel->setMinimumWidth(1);
    CommandEdit = new QComboBox(BottomPanel);
    CommandEdit->setEditable(true);
    CommandEdit->setFocusPolicy(Qt::ClickFocus);
    CommandEdit->setInsertPolicy(QComboBox::NoInsert);
    CommandRow->addWidget(FolderLabel);
    CommandRow->addWidget(CommandEdit, 1);
    BottomLayout->addLayout(CommandRow);
    Layout->addWidget(BottomPanel);
}

void TMainForm::BindActions()
{
    TMainActions& A = *MainActions;
    A.Bind("ExitAction", [this] { close(); });
    A.Bind("KeyboardShortcutsAction", [this] { ShowKeyboardReference(*MainActions); });
    A.Bind("FeatureDescriptionItem", [this] { ShowFeatureDescription(*MainActions); });
    A.Bind("AboutItem", [this] { ShowAbout(); });
    A.Bind("ReportViewAction", [this] { SetViewStyle(vsDetails); });
    A.Bind("ListViewAction", [this] { SetViewStyle(vsList); });
    A.Bind("ThumbnailsViewAction", [this] { SetViewStyle(vsThumbnails); });
    A.Bind("SyncModeAction", [this] { ToggleSyncMode(); });
    for (const char* Toggle :
         {"UseCheckboxesAction", "ShowAttrItem", "ShowHiddenFilesItem", "ShowGenericFileIconsItem", "OnlyShowFilterMatchItem"})
        A.Bind(Toggle, [this] { RecreateFileViews(); });
    // These only change the state that other parts read when they need it.
    for (const char* Toggle : {"ExplorerCopyLargeFilesItem", "UseMonitorColorProfileItem"})
        A.Bind(Toggle, [] {});
    // The thumbnails of the icon view are made again by the chosen source.
    A.Bind("UseShellThumbnailLoaderItem", [this] { RecreateFileViews(); });
    auto* Colors = new QActionGroup(this);
    for (int Index = 0; Index < ColorSchemeCount; ++Index) {
        Colors->addAction(&A.Get(ColorItems[Index]));
        A.Bind(ColorItems[Index], [this, Index] { ApplyColorScheme(Index); });
    }
    A.Bind("SpecifyEditorItem", [this] {
        AskText(PlainCaption(MainActions->Get("SpecifyEditorItem").text()),
                ProgramText("SEditorPrompt"), "Editor", 260);
    });
    A.Bind("SpecifyCompareToolItem", [this] {
        AskText(PlainCaption(MainActions->Get("SpecifyCompareToolItem").text()),
                ProgramText("SCompareToolPrompt"), "CompareCommand",
                300);
    });
    A.Bind("SetThumbnailSizeItem", [this] { AskThumbnailSize(); });
    A.Bind("DefaultCropRatioItem", [this] { AskCropRatio(); });
    A.Bind("ExitCleanRegistryItem", [this] { ExitAndCleanRegistry(); });
    A.Bind("HelpContentsItem", [this] {
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(ProgramFolder + QStringLiteral("Tavrolin.chm"))))
            throw Exception(ProgramMessage("SNoHelpFile"));
    });
    UpdateActionStates();
}

int TMainForm::ActivePane() const
{
    if (!CurrentFrame)
        return 0;
    if (CurrentFrame == LeftPanel)
        return 1;
    return CurrentFrame == RightPanel ? 2 : 0;
}

void TMainForm::UpdateActionStates()
{
    for (const char* Name : PanelActions)
        MainActions->Get(Name).setEnabled(MainActions->IsBound(Name) && ActivePane() != 0);
}

void TMainForm::UpdateCaption()
{
    const QString Location = ActiveLocationText();
    if (!Location.isEmpty()) {
        const TCaptionTexts Texts = CaptionForLocation(Location);
        FolderLabel->setText(Texts.FolderLabel);
        SetApplicationTitle(Texts.Title);
    } else {
        SetApplicationTitle(QStringLiteral("Tavrolin"));
    }
    setWindowTitle(ApplicationTitle());
}

void TMainForm::showEvent(QShowEvent* Event)
{
    TStyleForm::showEvent(Event);
    if (Shown)
        return;
    Shown = true;
    FirstShow();
}

void TMainForm::FirstShow()
{
    try {
        TempFolder = QString::fromStdString(CreateTempFolder());
        // Loaders that need a file on disk make it in this copy's private folder too.
        SetLoaderTempFolder(TempFolder.toStdString());
        TDirectoryFrame::SetTempFolder(TempFolder.toStdString());
    } catch (const Exception& Error) {
        MessageDialog(QString::fromUtf8(Error.what()), mtError, mbOKOnly);
    }
    BuildBottomBar();
    // A portable copy keeps its shortcuts beside the program; an installed one in the
    // user's data folder, since the program's folder is not the user's to write.
    ShortcutsFolder = ProgramFolder + QStringLiteral("Shortcuts/");
    if (!QFileInfo(ShortcutsFolder).isDir())
        ShortcutsFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                          QStringLiteral("/Tavrolin/Shortcuts/");
    DockOnNextResize = !RestoreWindowPlacement();
    ReadOptions();
    MainActions->Get("ExitCleanRegistryItem").setVisible(ProgramSetupIsRegistry());

    layout()->activate();
    const int ClientWidth = width();
    const TProgramSetup* Setup = ProgramSetup();
    const int Stored = Setup ? Setup->ReadIntegerDef(QStringLiteral("LeftPanelWidth"), -1) : -1;
    const int LeftWidth = Stored >= 0 && Stored < ClientWidth ? Stored : (ClientWidth - SplitterWidth) / 2;
    Splitter->SetSizesKeepingShare(LeftWidth, std::max(0, ClientWidth - SplitterWidth - LeftWidth));

    CreatePaneFrames();
    ApplyColorScheme(ColorSchemeIndex);
    ResizeHandler();
    DockOnNextResize = isMaximized();
    ResizeHooked = true;

    RestorePaneSettings(1);
    const std::string Home = DefaultPaneDirectory().toStdString();
    const std::string Directory1 = Setup ? Setup->ReadStringBytesDef(QStringLiteral("Directory1"), Home) : Home;
    OpenPaneDirectory(1, Directory1);
    RestorePaneSettings(2);
    HandleArguments();
    QMenu* Help = MainMenu->actions().back()->menu();
    connect(Help, &QMenu::aboutToShow, this, [this, Help] {
        MainActions->Get("HelpContentsItem").setVisible(QFileInfo::exists(ProgramFolder + QStringLiteral("Tavrolin.chm")));
        disconnect(Help, &QMenu::aboutToShow, this, nullptr);
    });
}

void TMainForm::BuildBottomBar()
{
    for (const auto& Names : BottomBarActions()) {
        std::vector<QAction*> List;
        for (const char* Name : Names)
            List.push_back(&MainActions->Get(Name));
        auto* Button = new TShiftSpeedButton(std::move(List), ButtonBar);
        ShiftButtons.push_back(Button);
        // A language file replaces the captions after the bar is built.
        connect(Button, &TShiftSpeedButton::CaptionWidthChanged, this, &TMainForm::LayOutButtonBar);
    }
    for (const char* Name : {"CompareSearchAction", "CompareFilesAction", "CompareDirectoriesAction"}) {
        QAction& Action = MainActions->Get(Name);
        auto* Button = new QToolButton(ButtonBar);
        Button->setAutoRaise(true);
        Button->setFocusPolicy(Qt::NoFocus);
        Button->setText(PlainCaption(Action.text()));
        Button->setToolTip(Action.statusTip());
        Button->setFixedHeight(20 * logicalDpiY() / 96);
        Button->setEnabled(Action.isEnabled());
        connect(&Action, &QAction::changed, Button, [this, Button, &Action] {
            Button->setEnabled(Action.isEnabled());
            if (const QString Caption = PlainCaption(Action.text()); Caption != Button->text()) {
                Button->setText(Caption);
                Button->setToolTip(Action.statusTip());
                Button->resize(Button->sizeHint().width(), Button->height());
                LayOutButtonBar();
            }
        });
        connect(Button, &QToolButton::clicked, &Action, &QAction::trigger);
        Button->resize(Button->sizeHint().width(), Button->height());
    }
    LayOutButtonBar();
}

// The buttons in a row from the left. When the function-key buttons need more than the
// bar's width, they first give up the room around their captions; when even the captions
// (longer in some languages) do not fit, the narrow buttons keep theirs and the wide ones
// share the rest, cut with an ellipsis, so F1 to F8 always show. The compare buttons follow.
void TMainForm::LayOutButtonBar()
{
    std::vector<int> Widths, Needed;
    int Total = 0, TotalNeeded = 0;
    for (const TShiftSpeedButton* Button : ShiftButtons) {
        Widths.push_back(Button->NaturalWidth());
        Needed.push_back(std::min(Button->CaptionWidth(), Widths.back()));
        Total += Widths.back();
        TotalNeeded += Needed.back();
    }
    const int Available = ButtonBar->width();
    if (Total > Available && TotalNeeded <= Available) {
        // Each button keeps the same share of the room it had beyond its caption.
        const double Kept = double(Available - TotalNeeded) / (Total - TotalNeeded);
        for (size_t I = 0; I < Widths.size(); ++I)
            Widths[I] = Needed[I] + int((Widths[I] - Needed[I]) * Kept);
    } else if (Total > Available && Available > 0) {
        std::vector<int> Sorted = Needed;
        std::sort(Sorted.begin(), Sorted.end());
        int Remaining = Available;
        int Sharing = int(Sorted.size());
        int Cap = 0;
        for (const int Width : Sorted) {
            const int Share = Remaining / Sharing;
            if (Width > Share) {
                Cap = Share;
                break;
            }
            Remaining -= Width;
            --Sharing;
        }
        for (size_t I = 0; I < Widths.size(); ++I)
            Widths[I] = std::min(Needed[I], Cap);
    }
    int Left = 0;
    size_t Next = 0;
    for (QWidget* Each : ButtonBar->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (qobject_cast<TShiftSpeedButton*>(Each))
            Each->setFixedWidth(Widths[Next++]);
        Each->move(Left, 0);
        Each->show();
        Left += Each->width();
    }
}

bool TMainForm::RestoreWindowPlacement()
{
    const TProgramSetup* Setup = ProgramSetup();
    if (!Setup)
        return false;
    if (Setup->ReadBoolDef(QStringLiteral("IsMaximized"), false)) {
        setWindowState(windowState() | Qt::WindowMaximized);
        return true;
    }
    std::optional<std::int32_t> TopLeft, WidthHeight;
    std::int32_t Value = 0;
    if (Setup->ReadInteger(QStringLiteral("TopLeft"), Value))
        TopLeft = Value;
    if (Setup->ReadInteger(QStringLiteral("WidthHeight"), Value))
        WidthHeight = Value;
    const QRect Desktop = screen() ? screen()->virtualGeometry() : QRect(0, 0, 1024, 768);
    // The client area is saved and restored: an X11 window manager adds its frame only
    // after the window is mapped, so a frame position read at exit and given back before
    // the frame exists would move the window by the frame's size at every start.
    const TRestoredPlacement Placement = RestorePlacement(TopLeft, WidthHeight, Desktop, geometry());
    setGeometry(Placement.Geometry);
    return Placement.Applied;
}

void TMainForm::SaveWindowPlacement()
{
    TProgramSetup* Setup = ProgramSetup();
    const bool Maximized = isMaximized();
    Setup->WriteBool(QStringLiteral("IsMaximized"), Maximized);
    if (Maximized)
        return;
    const QRect Client = geometry();
    Setup->WriteInteger(QStringLiteral("TopLeft"), PackPlacement(Client.x(), Client.y()));
    Setup->WriteInteger(QStringLiteral("WidthHeight"), PackPlacement(Client.width(), Client.height()));
}

void TMainForm::ReadOptions()
{
    const TProgramSetup* Setup = ProgramSetup();
    if (!Setup)
        return;
    for (const TOptionKey& Option : OptionKeys)
        MainActions->Get(Option.Action).setChecked(Setup->ReadBoolDef(Q(Option.Key), Option.Default));
    // Applied once the panes exist.
    ColorSchemeIndex = std::clamp(Setup->ReadIntegerDef(QStringLiteral("ColorScheme"), 1), 0, ColorSchemeCount - 1);
    PanelViewStyles[1] = Setup->ReadIntegerDef(QStringLiteral("ViewStyle"), vsDetails);
    PanelViewStyles[2] = Setup->ReadIntegerDef(QStringLiteral("ViewStyle2"), PanelViewStyles[1]);
    for (int& Style : PanelViewStyles) {
        if (Style != vsThumbnails && Style != vsList)
            Style = vsDetails;
    }
    ThumbnailSize = std::clamp(Setup->ReadIntegerDef(QStringLiteral("ThumbnailSize"), 160), 32, 256);
    DefaultCropRatio = std::clamp(Setup->ReadFloatDef(QStringLiteral("DefaultCropWidthHeightRatio"), 0.0), 0.0, 1000.0);
}

void TMainForm::SaveSettings()
{
    TProgramSetup* Setup = ProgramSetup();
    if (!Setup)
        return;
    try {
        SaveWindowPlacement();
        Setup->WriteInteger(QStringLiteral("LeftPanelWidth"), Panel1->width());
        for (const TOptionKey& Option : OptionKeys)
            Setup->WriteBool(Q(Option.Key), MainActions->Get(Option.Action).isChecked());
        Setup->WriteInteger(QStringLiteral("ViewStyle"), PanelViewStyles[1]);
        Setup->WriteInteger(QStringLiteral("ViewStyle2"), PanelViewStyles[2]);
        Setup->WriteInteger(QStringLiteral("ColorScheme"), ColorSchemeIndex);
        Setup->WriteInteger(QStringLiteral("ThumbnailSize"), ThumbnailSize);
        Setup->WriteFloat(QStringLiteral("DefaultCropWidthHeightRatio"), DefaultCropRatio);
        SavePaneSettings(1);
        SavePaneSettings(2);
    } catch (const std::exception&) {
        // The window is going away; there is nobody left to tell.
    }
}

void TMainForm::resizeEvent(QResizeEvent* Event)
{
    TStyleForm::resizeEvent(Event);
    if (ResizeHooked)
        ResizeHandler();
}

void TMainForm::closeEvent(QCloseEvent* Event)
{
    ResizeHooked = false;
    TStyleForm::closeEvent(Event);
}

// The main window is no dialog: Enter and Escape belong to the panels and the command
// line, never to a default or cancel button.
void TMainForm::keyPressEvent(QKeyEvent* Event)
{
    QWidget::keyPressEvent(Event);
}

void TMainForm::ResizeHandler()
{
    if (!DockOnNextResize || isMaximized() || isMinimized() || !screen())
        return;
    DockOnNextResize = false;
    const QRect Docked = DockedGeometry(screen()->availableGeometry(), screen()->geometry().size());
    const QSize Frame = frameGeometry().size() - size();
    move(Docked.topLeft());
    resize(Docked.size() - Frame);
    if (!SplitView) {
        const int ClientWidth = Docked.width() - Frame.width();
        const int Half = (ClientWidth - SplitterWidth) / 2;
        Splitter->SetSizesKeepingShare(Half, ClientWidth - SplitterWidth - Half);
    }
}

void TMainForm::HandleArguments()
{
    const QString Text = ArgumentText();
    if (Text.isEmpty() || Text == QStringLiteral("*")) {
        OpenDefaultRightPanel();
        // "*": the set-up right after installation, once the main window is on screen.
        if (!Text.isEmpty())
            QMetaObject::invokeMethod(
                this, [] {
                    RunGuarded([] { ShowLanguageSelector(true); });
                    RunGuarded([] { ShowProgramFormatAssociations(true); });
                },
                Qt::QueuedConnection);
        return;
    }
    if (Text == QStringLiteral("**")) {
        showMinimized();
        FreeProgramSetup();
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        return;
    }
    try {
        const QString Path = QFileInfo(Text).absoluteFilePath();
        FocusPane(2);
        if (!OpenPathArgument(Path))
            OpenDefaultRightPanel();
    } catch (const std::exception&) {
        OpenDefaultRightPanel();
    }
}

void TMainForm::OpenDefaultRightPanel()
{
    const TProgramSetup* Setup = ProgramSetup();
    const QString Home = DefaultPaneDirectory();
    const std::string Stored =
        Setup ? Setup->ReadStringBytesDef(QStringLiteral("Directory2"), Home.toStdString()) : Home.toStdString();
    // The rule on texts, the folder itself as bytes: the stored choice comes back as "".
    const QString Current = DefaultRightDirectory(QString::fromStdString(CurrentDirectory()), ProgramFolder, Home, {});
    OpenPaneDirectory(2, Current.isEmpty() ? Stored : Current.toStdString());
    FocusPane(1);
}

bool TMainForm::ReceiveHandOver(const std::string& AbsolutePath)
{
    const QString Path = QString::fromStdString(AbsolutePath);
    const QFileInfo Info(Path);
    if (!Info.exists() || !CurrentFrame)
        return false;
    if (!ReceiveInActivePanel(Info.absolutePath(), Info.fileName()))
        return false;
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
    return true;
}

bool TMainForm::eventFilter(QObject* Watched, QEvent* Event)
{
    const QEvent::Type Type = Event->type();
    if (Type == QEvent::Resize && Watched == ButtonBar) {
        LayOutButtonBar();
        return false;
    }
    if (Type != QEvent::KeyPress && Type != QEvent::KeyRelease)
        return false;
    auto* Widget = qobject_cast<QWidget*>(Watched);
    if (!Widget || Widget->window() != this)
        return false;
    const auto* Key = static_cast<QKeyEvent*>(Event);
    const TShiftState Bit = ShiftStateOfKey(Key->key());
    if (Bit == 0)
        return false;
    TShiftState State = ShiftStateOf(Key->modifiers());
    State = Type == QEvent::KeyPress ? (State | Bit) : (State & ~Bit);
    if (State != ModifierState)
        ModifierStateChanged(State);
    if (ModifierState != 0)
        ScheduleModifierCheck();
    return false;
}

void TMainForm::ModifierStateChanged(TShiftState State)
{
    ModifierState = State;
    for (TShiftSpeedButton* Button : ShiftButtons)
        Button->SetModifierState(State);
}

// Runs once at the next idle moment and again after later events while a modifier
// is held, so a release that happened in another window is noticed without a key event.
void TMainForm::ScheduleModifierCheck()
{
    if (ModifierCheckPending)
        return;
    ModifierCheckPending = true;
    RunWhenIdle(this, [this] {
        ModifierCheckPending = false;
        const TShiftState Held = ShiftStateOf(QGuiApplication::queryKeyboardModifiers());
        if (Held != ModifierState)
            ModifierStateChanged(Held);
        if (ModifierState != 0)
            ScheduleModifierCheck();
    });
}

void TMainForm::ApplicationActivated()
{
    ScheduleModifierCheck();
    if (CurrentFrame) {
        TDirectoryFrame* Frame = CurrentFrame;
        CurrentFrame = nullptr;
        SetActiveFrame(Frame);
    }
}

void TMainForm::ApplyColorScheme(int Index)
{
    ColorSchemeIndex = std::clamp(Index, 0, ColorSchemeCount - 1);
    MainActions->Get(ColorItems[ColorSchemeIndex]).setChecked(true);
    const TColorScheme Scheme = ColorScheme(ColorSchemeIndex, QApplication::palette());
    const QPalette PanePalette = SchemePalette(Scheme, QApplication::palette());
    {
        // Transparent parts of icons and metafiles take the window's colour; the lock
        // keeps a background decode from reading them half-changed.
        const QColor Back = Scheme.Background;
        const TColor Colour = TColor(Back.red()) | TColor(Back.green()) << 8 | TColor(Back.blue()) << 16;
        const std::lock_guard<std::mutex> Guard(DecodeLock());
        ICOLoader().BackgroundColor = Colour;
        WMFLoader().BackgroundColor = Colour;
    }
    for (QWidget* Widget : {Panel1, Panel2, LeftFrame, RightFrame, static_cast<QWidget*>(CommandEdit)}) {
        if (Widget)
            Widget->setPalette(PanePalette);
    }
    CommandEdit->setFont(font());
    QPalette Bar = QApplication::palette();
    Bar.setColor(QPalette::Window, Scheme.BarFace);
    BottomPanel->setPalette(Bar);
    Splitter->setPalette(Bar);
    Splitter->update();
    RecreateFileViews();
}

void TMainForm::SetViewStyle(int Style)
{
    const int Pane = ActivePane();
    if (Pane == 0)
        return;
    PanelViewStyles[Pane] = Style;
    ApplyPaneViewStyle(Pane);
}

void TMainForm::ToggleSyncMode()
{
    QAction& Sync = MainActions->Get("SyncModeAction");
    if (Sync.isChecked() && !(LeftPanel && RightPanel)) {
        Sync.setChecked(false);
        MessageDialog(ProgramText("SNeedTwoViews"), mtInformation, mbOKOnly);
    }
}

void TMainForm::AskText(const QString& Caption, const QString& Prompt, const char* Key, int Width)
{
    TProgramSetup* Setup = ProgramSetup();
    QString Text = Setup ? Setup->ReadStringDef(Q(Key), QString()) : QString();
    if (InputQueryDialog(Caption, Prompt, Text, {}, false, Width) && ProgramSetup())
        ProgramSetup()->WriteString(Q(Key), Text);
}

void TMainForm::AskThumbnailSize()
{
    std::int32_t Size = ThumbnailSize;
    if (!IntegerInputQuery(PlainCaption(MainActions->Get("SetThumbnailSizeItem").text()), ProgramText("SEnterSize"),
                           Size, 32, 256))
        return;
    ThumbnailSize = Size;
    RecreateFileViews();
}

void TMainForm::AskCropRatio()
{
    long double Ratio = DefaultCropRatio;
    if (FloatInputQuery(PlainCaption(MainActions->Get("DefaultCropRatioItem").text()),
                        ProgramText("SCropRatioPrompt"), Ratio, 0, 1000))
        DefaultCropRatio = static_cast<double>(Ratio);
}

void TMainForm::ExitAndCleanRegistry()
{
    CleanRegistrySettings();
    close();
}

}  // namespace tavrolin
