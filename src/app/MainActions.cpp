#include "app/MainActions.h"

#include "platform/Exceptions.h"
#include "ui/ExceptionDialog.h"
#include "ui/MessageDialog.h"

#include <QWidget>

namespace tavrolin {

namespace {

// clang-format off
const std::vector<TActionInfo> Table = {
    {"RenameAction", "File", "Rename", "F2", "Rename focused file", 0, false, false},
    {"ViewFileAction", "File", "View...", "F3", "Show focused file contents", 0, false, false},
    {"EditAction", "File", "Edit", "F4", "Edit focused file", 0, false, false},
    {"CopyAction", "File", "Copy...", "F5",
     "Copy selected files/directories. Destination can be relative path like \"..\" for parent directory", 0, false, false},
    {"MoveAction", "File", "Move/rename...", "F6", "Move or rename selected files/directories", 0, false, false},
    {"MakeDirAction", "File", "New directory...", "F7", "Create new directory", 0, false, false},
    {"RecycleAction", "File", "&Recycle", "F8", "Move selected files/directories to recycle bin", 0, false, false},
    {"DeleteAction", "File", "Delete", "Shift+F8", "Delete selected files/directories", 0, false, false},
    {"AddToZIPAction", "File", "Add to ZIP...", "", "", 0, false, false},
    {"ChangeDriveAction", "File", "Change drive", "Ctrl+D", "Change current drive", 0, false, false},
    {"ChangeLeftDriveAction", "File", "Change left pane drive", "Alt+F1", "", 0, false, false},
    {"ChangeRightDriveAction", "File", "Change right pane drive", "Alt+F2", "", 0, false, false},
    {"ExitAction", "File", "Exit", "Alt+F4", "", 0, false, false},
    {"UpdateAction", "View", "Update", "Ctrl+F5", "Refresh view", 0, false, false},
    {"UseCheckboxesAction", "View", "Use checkboxes", "", "Use checkboxes for selecting files", 0, true, true},
    {"ViewFileSplitAction", "View", "Split file view", "Ctrl+Q", "View focused file in opposite panel", 0, true, false},
    {"DirectorySizeAction", "View", "Count directory contents size", "Ctrl+S",
     "Show the total size of directory contents", 0, true, false},
    {"ShowOutputAction", "View", "Show command output...", "Ctrl+O", "Show output of last console command", 0, false, false},
    {"SortReverseAction", "View", "Reverse sort", "", "", 0, true, false},
    {"ViewSameDirAction", "View", "View same directory", "Ctrl+U", "Show directory from opposite panel", 0, false, false},
    {"ThumbnailsViewAction", "View", "Thumbnails view", "Shift+F3", "", 0, false, false},
    {"ReportViewAction", "View", "Details view", "Shift+F1", "", 0, false, false},
    {"ListViewAction", "View", "List view", "Shift+F2", "", 0, false, false},
    {"SyncModeAction", "View", "Synchronize browsing", "", "Synchronized directory changing in left and right view", 0, true, false},
    {"SortByNameAction", "View", "Name", "Ctrl+F1", "Order by name", 1, false, false},
    {"SortBySizeAction", "View", "Size", "Ctrl+F2", "Order by size", 1, false, false},
    {"SortByTypeAction", "View", "Type", "Ctrl+F3", "Order by type", 1, false, false},
    {"SortByModifiedAction", "View", "Modified", "Ctrl+F4", "Order by timestamp", 1, false, false},
    {"SortFilterAction", "View", "Set name filter...", "Ctrl+F6",
     "Setting filter to \"+\" will order by rating in file name.", 0, false, false},
    {"SwapDirectoriesAction", "View", "Swap directories", "", "", 0, false, false},
    {"FindFileAction", "Tools", "Explorer file search", "Ctrl+F", "Find files using Explorer", 0, false, false},
    {"ExploreDirectoryAction", "Tools", "Explore current directory", "Ctrl+E", "Open directory in Explorer", 0, false, false},
    {"CompareDirectoriesAction", "Tools", "Compare directories...", "Ctrl+F7", "Compare left and right directories", 0, false, false},
    {"CompareSearchAction", "Tools", "Find or compare files...", "Alt+F7", "Find and/or compare files", 0, false, false},
    {"AutoRenameAction", "Tools", "Auto rename...", "", "Rename selected files after specified rules", 0, false, false},
    {"AutoMoveAction", "Tools", "Move to sub folders...", "",
     "Move selected files to sub folders based on time stamp or name", 0, false, false},
    {"CompareFilesAction", "Tools", "Compare focused files", "", "Compare files focused in left and right view", 0, false, false},
    {"MapNetworkDriveAction", "Tools", "Map network drive...", "", "", 0, false, false},
    {"DisconnectNetworkDriveAction", "Tools", "Disconnect network drive...", "", "", 0, false, false},
    {"SynchronizeDirectoriesAction", "Tools", "Synchronize directories...", "", "", 0, false, false},
    {"QuickMenuSearchAction", "", "Quick menu search", "F10", "", 0, false, false},
    {"ExpressionEvaluatorAction", "Help", "Expression evaluator...", "F9", "Pocket calculator", 0, false, false},
    {"KeyboardShortcutsAction", "Help", "Keyboard shortcuts", "F1", "", 0, false, false},
    // Menu items that are not actions of the list.
    {"ExitCleanRegistryItem", "", "Exit and clean registry", "", "Close Tavrolin and delete any registry entries created", 0, false, false},
    {"CopyToClipboardItem", "", "Copy to clipboard", "", "", 0, false, false},
    {"CutToClipboardItem", "", "Cut to clipboard", "", "", 0, false, false},
    {"PasteFromClipboardItem", "", "Paste from clipboard", "", "", 0, false, false},
    {"MaskSelectItem", "", "Mask &select", "", "", 0, false, false},
    {"MaskDeselectItem", "", "Mask &deselect", "", "", 0, false, false},
    {"MaskInvertItem", "", "Mask &invert selection", "", "", 0, false, false},
    {"QuickFileSearchItem", "", "&Quick file search", "", "", 0, false, false},
    {"ShowAttrItem", "", "Show file attributes", "", "Show column with file attributes", 0, true, true},
    {"ShowHiddenFilesItem", "", "Show hidden files", "", "", 0, true, true},
    {"ShowGenericFileIconsItem", "", "Show generic file icons", "",
     "Display standard file icons and type information to avoid accessing files when generating directory list", 0, true, false},
    {"OnlyShowFilterMatchItem", "", "Only show filter matches", "",
     "Only show files which matches the specified name ordering filter", 0, true, false},
    {"SpecifyEditorItem", "", "Specify editor...", "", "Specify program for editing files", 0, false, false},
    {"SpecifyCompareToolItem", "", "Specify file compare tool...", "", "Specify program for comparing files", 0, false, false},
    {"SetThumbnailSizeItem", "", "Set thumbnail size...", "", "Change the size of thumbnail images", 0, false, false},
    {"UseShellThumbnailLoaderItem", "", "Use Shell thumbnail loader", "", "", 0, true, false},
    {"DefaultCropRatioItem", "", "Default image crop width/height ratio...", "", "", 0, false, false},
    {"FileFormatAssociationsItem", "", "File format associations...", "",
     "Select which file types should be opened by default in this program", 0, false, false},
    {"ProgramLanguageItem", "", "Program language...", "", "", 0, false, false},
    {"ColorWindowsItem", "", "Windows", "", "", 0, true, false},
    {"ColorClassicItem", "", "Classic", "", "", 0, true, true},
    {"ColorButtonItem", "", "Button", "", "", 0, true, false},
    {"ColorBlackItem", "", "Black", "", "", 0, true, false},
    {"UseMonitorColorProfileItem", "", "Use monitor color profile", "", "Use monitor color profile in image viewer", 0, true, true},
    {"ExplorerCopyLargeFilesItem", "", "Use Explorer to copy large files", "",
     "Use alternative copy method. This may lead to faster copying of large files.", 0, true, false},
    {"AddShortcutItem", "", "&Add...", "", "Add shortcut to file, folder or FTP server", 0, false, false},
    {"BrowseShortcutsItem", "", "&Browse", "", "Browse shortcuts folder", 0, false, false},
    {"HelpContentsItem", "", "Help Contents", "", "Program help", 0, false, false},
    {"FeatureDescriptionItem", "", "Feature description...", "", "", 0, false, false},
    {"CheckForUpdatesItem", "", "Check for updates", "", "", 0, false, false},
    {"SupportItem", "", "Support Tavrolin", "", "", 0, false, false},
    {"AboutItem", "", "About...", "", "Show program information", 0, false, false},
};
// clang-format on

std::vector<TMainCommandInstaller>& Installers()
{
    static std::vector<TMainCommandInstaller> List;
    return List;
}

}  // namespace

const std::vector<TActionInfo>& MainActionTable()
{
    return Table;
}

TMainActions::TMainActions(QWidget* Owner)
{
    Actions.reserve(Table.size());
    for (const TActionInfo& Info : Table) {
        auto* Action = new QAction(QString::fromUtf8(Info.Caption), Owner);
        Action->setObjectName(QString::fromLatin1(Info.Name));
        if (Info.Key[0])
            Action->setShortcut(QKeySequence(QString::fromLatin1(Info.Key), QKeySequence::PortableText));
        Action->setShortcutContext(Qt::WindowShortcut);
        Action->setStatusTip(QString::fromUtf8(Info.Hint));
        Action->setToolTip(Info.Hint[0] ? QString::fromUtf8(Info.Hint) : QString::fromUtf8(Info.Caption));
        Action->setData(Info.Tag);
        Action->setCheckable(Info.Checkable);
        Action->setChecked(Info.Checked);
        Action->setEnabled(false);
        Owner->addAction(Action);
        Actions.push_back(Action);
    }
}

QAction* TMainActions::Find(std::string_view Name) const
{
    const QString Wanted = QString::fromLatin1(Name.data(), static_cast<qsizetype>(Name.size()));
    for (QAction* Action : Actions) {
        if (Action->objectName() == Wanted)
            return Action;
    }
    return nullptr;
}

QAction& TMainActions::Get(std::string_view Name) const
{
    QAction* Action = Find(Name);
    if (!Action)
        throw Exception("Unknown action " + std::string(Name));
    return *Action;
}

void TMainActions::Bind(std::string_view Name, std::function<void()> Handler)
{
    QAction& Action = Get(Name);
    QObject::connect(&Action, &QAction::triggered, &Action, [Work = std::move(Handler)] { RunGuarded(Work); });
    Action.setProperty("bound", true);
    Action.setEnabled(true);
}

bool TMainActions::IsBound(std::string_view Name) const
{
    QAction* Action = Find(Name);
    return Action && Action->property("bound").toBool();
}

void RunGuarded(const std::function<void()>& Work)
{
    try {
        Work();
    } catch (const EAbort&) {
    } catch (const std::exception& Error) {
        if (IsProgrammingError(Error))
            ExceptionDialog(nullptr, Error);
        else
            MessageDialog(QString::fromUtf8(Error.what()), mtError, mbOKOnly);
    }
}

TMainCommandRegistrar::TMainCommandRegistrar(TMainCommandInstaller Installer)
{
    Installers().push_back(Installer);
}

void InstallRegisteredCommands(TMainForm& Form, TMainActions& Actions)
{
    for (TMainCommandInstaller Installer : Installers())
        Installer(Form, Actions);
}

TSortChoice ChooseSortColumn(TSortChoice Current, int Column)
{
    if (Current.SortBy == Column)
        return {Column, !Current.ReverseSort};
    return {Column, false};
}

}  // namespace tavrolin
