// What the main window does with its panes. Each pane holds a directory panel, created
// in CreatePaneFrames; the functions below are the places where the main window talks
// to the panel.
#include "app/Main.h"

#include "panels/DirectoryView.h"
#include "platform/DirectoryListing.h"
#include "ui/EventUtils.h"
#include "ui/MessageDialog.h"
#include "ui/Settings.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLayout>

namespace tavrolin {

namespace {

// Plain caption of an action: without "&" and without a trailing "...".
QString PlainText(const QString& Caption)
{
    QString Text = Caption;
    Text.remove(u'&');
    if (Text.endsWith(QStringLiteral("...")))
        Text.chop(3);
    return Text;
}

}  // namespace

void TMainForm::CreatePaneFrames()
{
    for (int Pane : {1, 2})
        CreateDirectoryPane(Pane);
    LeftPanel->SyncPartner = RightPanel;
    RightPanel->SyncPartner = LeftPanel;
    connect(&MainActions->Get("SyncModeAction"), &QAction::toggled, this, [this](bool On) {
        LeftPanel->SynchronizeBrowsing = On && RightPanel;
        RightPanel->SynchronizeBrowsing = On && LeftPanel;
    });

    // Panel commands of the menus act on the active panel.
    TMainActions& A = *MainActions;
    auto BindPanel = [&](const char* Name, std::function<void(TDirectoryFrame&)> Command) {
        if (A.IsBound(Name))
            return;
        A.Bind(Name, [this, Command] {
            if (CurrentFrame)
                Command(*CurrentFrame);
        });
    };
    const std::pair<const char*, TFileListColumn> SortActions[] = {
        {"SortByNameAction", lcName}, {"SortBySizeAction", lcSize}, {"SortByTypeAction", lcType},
        {"SortByModifiedAction", lcModified}};
    for (const auto& [Name, SortColumn] : SortActions)
        BindPanel(Name, [Column = SortColumn](TDirectoryFrame& Frame) {
            // The current column again turns the direction round; another sorts ascending.
            TFileListView& List = *Frame.FileListView;
            const TSortChoice Choice =
                ChooseSortColumn({int(List.Model().SortBy()), List.Model().ReverseSort()}, int(Column));
            List.SetReverseSort(Choice.ReverseSort);
            List.SetSortBy(TFileListColumn(Choice.SortBy));
        });
    BindPanel("SortReverseAction", [](TDirectoryFrame& Frame) {
        Frame.FileListView->SetReverseSort(!Frame.FileListView->Model().ReverseSort());
    });
    BindPanel("UpdateAction", [](TDirectoryFrame& Frame) { Frame.RefreshPanel(); });
    BindPanel("MaskSelectItem", [](TDirectoryFrame& Frame) { Frame.MaskSelect(1); });
    BindPanel("MaskDeselectItem", [](TDirectoryFrame& Frame) { Frame.MaskSelect(-1); });
    BindPanel("MaskInvertItem", [](TDirectoryFrame& Frame) { Frame.MaskSelect(0); });
    BindPanel("QuickFileSearchItem", [](TDirectoryFrame& Frame) { Frame.QuickSearch(); });
    // A mode of both panels: while it is on, every folder a panel opens in details view
    // has its folder sizes counted; switching it on counts the active panel's at once.
    A.Bind("DirectorySizeAction", [this] {
        const bool On = MainActions->Get("DirectorySizeAction").isChecked();
        for (TDirectoryFrame* Panel : {LeftPanel, RightPanel})
            if (Panel)
                Panel->CountDirectoryContents = On;
        TDirectoryFrame* Active = CurrentFrame;
        if (!On || !Active || Active->DriveListShown() || Active->InContainer() ||
            Active->FileListView->ViewStyle() != TListViewStyle::Report)
            return;
        Active->CountDirectorySizes(false);
        if (Active->FileListView->Model().SortBy() == lcSize)
            Active->FileListView->Model().Sort();
    });
    BindPanel("ChangeDriveAction", [](TDirectoryFrame& Frame) { Frame.ShowDriveList(true); });
    BindPanel("SortFilterAction", [this](TDirectoryFrame& Frame) {
        const QAction& Action = MainActions->Get("SortFilterAction");
        Frame.AskNameFilter(PlainText(Action.text()), Action.toolTip());
    });
    RecreateFileViews();
}

TDirectoryFrame* TMainForm::CreateDirectoryPane(int PaneNumber)
{
    QWidget* Pane = PaneNumber == 1 ? Panel1 : Panel2;
    auto* Frame = new TDirectoryFrame(Pane);
    Pane->layout()->addWidget(Frame);
    (Pane == Panel1 ? LeftFrame : RightFrame) = Frame;
    (Pane == Panel1 ? LeftPanel : RightPanel) = Frame;
    connect(Frame, &TDirectoryFrame::FocusReceived, this, [this, Frame] { SetActiveFrame(Frame); });
    connect(Frame, &TDirectoryFrame::LocationChanged, this, [this] { UpdateCaption(); });
    connect(Frame, &TDirectoryFrame::SyncBrowsingStopped, this, [this](const QString& Message) {
        MainActions->Get("SyncModeAction").setChecked(false);
        MessageDialog(Message, mtInformation, mbOKOnly);
    });
    connect(Frame, &TDirectoryFrame::CommandLineFocusRequested, this, [this] { CommandEdit->setFocus(); });
    connect(Frame, &TDirectoryFrame::CommandLineTextRequested, this, [this](const QString& Text) {
        const QString Line = CommandEdit->currentText();
        CommandEdit->setEditText(Line.isEmpty() ? Text : Line.endsWith(u' ') ? Line + Text : Line + u' ' + Text);
    });
    return Frame;
}

void TMainForm::SetActiveFrame(TDirectoryFrame* Frame)
{
    if (Frame == CurrentFrame)
        return;
    CurrentFrame = Frame;
    for (TDirectoryFrame* Panel : {LeftPanel, RightPanel})
        if (Panel) {
            Panel->SetActiveLook(Panel == Frame);
            Panel->UpdateSelectionLabel();
        }
    UpdateCaption();
    Splitter->update();
    for (QWidget* Handle : Splitter->findChildren<QSplitterHandle*>())
        Handle->update();
    UpdateActionStates();
}

void TMainForm::RecreateFileViews()
{
    const bool CheckBoxes = MainActions->Get("UseCheckboxesAction").isChecked();
    const bool Hidden = MainActions->Get("ShowHiddenFilesItem").isChecked();
    const bool OnlyMatches = MainActions->Get("OnlyShowFilterMatchItem").isChecked();
    const bool ShowAttributes = MainActions->Get("ShowAttrItem").isChecked();
    const bool GenericIcons = MainActions->Get("ShowGenericFileIconsItem").isChecked();
    std::vector<TFileListColumn> Columns{lcSize, lcType, lcModified};
    if (ShowAttributes)
        Columns.push_back(lcAttributes);
    for (int Pane : {1, 2}) {
        TDirectoryFrame* Panel = Pane == 1 ? LeftPanel : RightPanel;
        if (!Panel)
            continue;
        TFileListView& List = *Panel->FileListView;
        const QByteArray Widths = List.ColumnWidthsBlock();
        if (List.Model().Columns().size() != Columns.size() + 1) {
            List.SetListColumns(Columns);
            if (!List.NameFillsTheRest())
                List.SetColumnWidthsBlock(Widths);
        }
        Panel->SetCheckBoxes(CheckBoxes);
        List.Model().OnlyShowFilterMatch = OnlyMatches;
        List.Model().SetDetailedFileInfo(!GenericIcons);
        List.SetThumbnailSize(ThumbnailSize);
        List.SetShowThumbnails(true, MainActions->Get("UseShellThumbnailLoaderItem").isChecked());
        List.SetIncludeHiddenFiles(Hidden);
        Panel->setPalette(Pane == 1 ? Panel1->palette() : Panel2->palette());
        Panel->SetActiveLook(Panel == CurrentFrame);
        ApplyPaneViewStyle(Pane);
    }
}

QString TMainForm::ActiveLocationText() const
{
    if (!CurrentFrame || CurrentFrame->DriveListShown())
        return {};
    return QString::fromStdString(CurrentFrame->CurrentPath());
}

std::string TMainForm::PaneDirectory(int Pane) const
{
    const TDirectoryFrame* Panel = Pane == 1 ? LeftPanel : RightPanel;
    if (!Panel)
        return {};
    // A container location is kept by the folder that holds it.
    if (Panel->InContainer())
        return ExtractFileDir(Panel->Container().ArchivePath);
    if (Panel->DriveListShown())
        return {};
    return Panel->Directory();
}

void TMainForm::OpenPaneDirectory(int Pane, const std::string& Directory)
{
    TDirectoryFrame* Panel = Pane == 1 ? LeftPanel : RightPanel;
    if (!Panel)
        return;
    try {
        if (IsDirectoryPath(Directory)) {
            Panel->OpenPath(Directory);
            return;
        }
    } catch (const Exception&) {
        // An unusable stored folder falls back to the drive list.
    }
    Panel->ShowDriveList(false);
}

bool TMainForm::OpenPathArgument(const QString& Path)
{
    if (!RightPanel)
        return false;
    try {
        const std::string Location = Path.toStdString();
        const QString Extension = QFileInfo(Path).suffix().toUpper();
        if (Extension == QStringLiteral("ZIP") || Extension == QStringLiteral("RAR")) {
            RightPanel->OpenPath(Location);
            return true;
        }
        if (!RightPanel->OpenPath(ExtractFileDir(Location), ExtractFileName(Location)))
            return false;
        // The right panel is the active one now, also before its focus event arrives.
        SetActiveFrame(RightPanel);
        if (QAction* View = MainActions->Find("ViewFileAction"))
            View->trigger();
        if (TViewerLink* Viewer = RightPanel->Viewer())
            if (auto* Shown = qobject_cast<QWidget*>(Viewer->LinkObject()); Shown && Shown->window() != this) {
                QWidget* Window = Shown->window();
                Window->showMaximized();
                RunWhenIdle(Window, [Window] {
                    Window->raise();
                    Window->activateWindow();
                });
            }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TMainForm::ApplyPaneViewStyle(int Pane)
{
    TDirectoryFrame* Panel = Pane == 1 ? LeftPanel : RightPanel;
    if (!Panel)
        return;
    const int Style = PanelViewStyles[size_t(Pane)];
    Panel->FileListView->SetViewStyle(Style == vsThumbnails ? TListViewStyle::Icon
                                      : Style == vsList     ? TListViewStyle::List
                                                            : TListViewStyle::Report);
}

void TMainForm::RestorePaneSettings(int Pane)
{
    if (TDirectoryFrame* Panel = Pane == 1 ? LeftPanel : RightPanel)
        Panel->ReadPaneSettings(Pane);
}

void TMainForm::SavePaneSettings(int Pane)
{
    TDirectoryFrame* Panel = Pane == 1 ? LeftPanel : RightPanel;
    if (!Panel && SplitView && ProgramSetup())
        ProgramSetup()->WriteString(QStringLiteral("Directory%1").arg(Pane), SplitViewDirectory);
    if (!Panel || !ProgramSetup())
        return;
    ProgramSetup()->WriteStringBytes(QStringLiteral("Directory%1").arg(Pane), PaneDirectory(Pane));
    Panel->WritePaneSettings(Pane);
}

void TMainForm::FocusPane(int Pane)
{
    if (TDirectoryFrame* Panel = Pane == 1 ? LeftPanel : RightPanel)
        Panel->FileListView->setFocus();
    else if (QWidget* Frame = Pane == 1 ? LeftFrame : RightFrame)
        Frame->setFocus();
}

bool TMainForm::ReceiveInActivePanel(const QString& Folder, const QString& Name)
{
    if (!CurrentFrame)
        return false;
    const std::string Directory = AddTrailingDelimiter(Folder.toStdString());
    if (CurrentFrame->Directory() != Directory)
        return CurrentFrame->OpenPath(Directory, Name.toStdString());
    TFileListView& List = *CurrentFrame->FileListView;
    const int Row = List.Model().RowByName(Name.toStdString(), true);
    if (Row >= 0) {
        List.FocusRow(Row, true);
        return true;
    }
    return false;
}

}  // namespace tavrolin
