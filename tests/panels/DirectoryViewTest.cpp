#include "panels/DirectoryView.h"

#include "PanelTestSupport.h"
#include "platform/DirectoryListing.h"
#include "platform/Volumes.h"
#include "platform/Exceptions.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QMouseEvent>
#include <QTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTreeView>

#include <QToolButton>
#include <gtest/gtest.h>

namespace tavrolin {
namespace {

using test::TTempDir;

std::string FocusedName(const TDirectoryFrame& Frame)
{
    const TFileEntry* Entry = Frame.FileListView->FocusedEntry();
    return Entry ? Entry->Name : std::string();
}

TEST(DirectoryFrame, OpenPathOnFoldersFilesAndMissingPaths)
{
    TTempDir Dir;
    Dir.WriteFile("docs/report.txt", "r");
    Dir.WriteFile("docs/a.txt", "a");
    Dir.MakeDir("docs/sub");
    TDirectoryFrame Frame;
    const std::string Docs = (Dir / "docs").string();

    // A file path shows its folder with the file focused.
    EXPECT_TRUE(Frame.OpenPath(Docs + "/report.txt"));
    EXPECT_EQ(Frame.Directory(), Docs + "/");
    EXPECT_EQ(FocusedName(Frame), "report.txt");

    // A folder without a focus name focuses the row after "..".
    EXPECT_FALSE(Frame.OpenPath(Docs));
    EXPECT_EQ(FocusedName(Frame), "sub");
    EXPECT_TRUE(Frame.OpenPath(Docs, "A.TXT"));  // the focus name ignores case
    EXPECT_EQ(FocusedName(Frame), "a.txt");

    try {
        Frame.OpenPath(Docs + "/missing");
        FAIL() << "no error";
    } catch (const Exception& Error) {
        EXPECT_EQ(Error.Message(), "Directory not found");
    }
    EXPECT_EQ(Frame.Directory(), Docs + "/");  // the panel stays where it was
}

TEST(DirectoryFrame, EnteringAndLeavingFoldersMovesTheFocusAndTheHistory)
{
    TTempDir Dir;
    Dir.WriteFile("top/inner/deep.txt", "d");
    Dir.MakeDir("top/other");
    TDirectoryFrame Frame;
    const std::string Top = (Dir / "top").string();
    Frame.OpenPath(Top, "inner");
    Frame.OpenFocused(false, false);
    EXPECT_EQ(Frame.Directory(), Top + "/inner/");
    EXPECT_EQ(FocusedName(Frame), "..");
    Frame.GoToParent();
    EXPECT_EQ(Frame.Directory(), Top + "/");
    EXPECT_EQ(FocusedName(Frame), "inner");
    EXPECT_EQ(Frame.History(), (std::vector<std::string>{Top, Top + "/inner"}));
    EXPECT_EQ(Frame.DirectoryEdit->currentText().toStdString(), Top);
    EXPECT_EQ(Frame.DirectoryEdit->count(), 2);
}

TEST(DirectoryFrame, UnreadableFolderShowsTheParentRowWithTheReason)
{
    TTempDir Dir;
    Dir.WriteFile("closed/secret.txt", "s");
    std::filesystem::permissions(Dir / "closed", std::filesystem::perms::none);
    if (ProcessBypassesFilePermissions())
        GTEST_SKIP() << "file permissions do not keep this process out";
    TDirectoryFrame Frame;
    Frame.OpenPath((Dir / "closed").string());
    const TFileListModel& Model = Frame.FileListView->Model();
    ASSERT_EQ(Model.Count(), 1);
    EXPECT_EQ(Model.Entry(0)->Kind, ekParent);
    EXPECT_EQ(Model.TypeText(*Model.Entry(0)).toStdString(), SystemErrorText(EACCES));
    Frame.GoToParent();
    EXPECT_EQ(FocusedName(Frame), "closed");
}

TEST(DirectoryFrame, MarkingUpdatesTheSelectionLabel)
{
    TTempDir Dir;
    Dir.WriteFile("one.bin", std::string(1000, 'x'));
    Dir.WriteFile("two.bin", std::string(2000, 'x'));
    Dir.WriteFile("three.bin", std::string(3000, 'x'));
    Dir.WriteFile("empty.bin", "");
    Dir.MakeDir("sub");
    const QString Sep = QLocale::system().groupSeparator();
    for (bool CheckBoxes : {true, false}) {
        TDirectoryFrame Frame;
        Frame.SetCheckBoxes(CheckBoxes);
        Frame.OpenPath(Dir.Path().string());
        const TFileListModel& Model = Frame.FileListView->Model();
        Frame.MarkAll(false);  // without check boxes the focused row starts selected
        Frame.SetRowMarked(0, true);  // ".." is never marked
        EXPECT_EQ(Frame.SelectedCount(), 0);
        EXPECT_EQ(Frame.SelectionLabel->text(), QString());
        for (const char* Name : {"one.bin", "two.bin", "three.bin"})
            Frame.SetRowMarked(Model.RowByName(Name, false), true);
        EXPECT_EQ(Frame.SelectionLabel->text(), QStringLiteral(" 6") + Sep + QStringLiteral("000 bytes (6 KB) in 3 selected items"));
        EXPECT_EQ(Frame.MarkedItems().size(), 3u);
        EXPECT_EQ(Frame.MarkedItems()[0].FullPath, Dir.Path().string() + "/one.bin");

        Frame.MarkAll(false);
        Frame.SetRowMarked(Model.RowByName("empty.bin", false), true);
        EXPECT_EQ(Frame.SelectionLabel->text().toStdString(), " 1 item selected");
        Frame.InvertMarks();  // all but empty.bin and ".."
        EXPECT_EQ(Frame.SelectedCount(), 4);
        EXPECT_FALSE(Frame.IsRowMarked(0));
        Frame.MarkAll(true);
        EXPECT_EQ(Frame.SelectedCount(), 5) << "check boxes " << CheckBoxes;
        EXPECT_EQ(Frame.SelectedSize(), 6000u);
    }
}

TEST(DirectoryFrame, CountsDirectorySizesWithoutFollowingLinks)
{
    TTempDir Dir;
    Dir.WriteFile("tree/a.bin", std::string(100, 'a'));
    Dir.WriteFile("tree/deeper/.hidden", std::string(50, 'h'));
    Dir.WriteFile("elsewhere/big.bin", std::string(5000, 'b'));
    std::filesystem::create_directory_symlink(Dir / "elsewhere", Dir / "tree" / "link");
    TDirectoryFrame Frame;
    Frame.OpenPath(Dir.Path().string(), "tree");
    Frame.CountDirectorySizes(true);
    const TFileListModel& Model = Frame.FileListView->Model();
    EXPECT_EQ(Model.Entry(Model.RowByName("tree", false))->Size, 150u);
    EXPECT_EQ(Model.Entry(Model.RowByName("elsewhere", false))->Size, 0u);  // neither marked nor focused
}

// A change that arrives while a caption is edited waits for the edit and is then applied.
TEST(DirectoryFrame, RefreshDuringCaptionEditIsAppliedAfterIt)
{
    TTempDir Dir;
    Dir.WriteFile("first.txt", "1");
    TDirectoryFrame Frame;
    Frame.resize(600, 400);
    Frame.show();
    Frame.OpenPath(Dir.Path().string(), "first.txt");
    ASSERT_TRUE(Frame.FileListView->HasWatcher());
    Frame.EditFocusedCaption();
    ASSERT_TRUE(Frame.FileListView->IsEditingCaption());
    Dir.WriteFile("second.txt", "2");
    // The watcher reports after its quiet period; nothing may change under the editor.
    test::WaitUntil([] { return false; }, 1600);
    EXPECT_LT(Frame.FileListView->Model().RowByName("second.txt", false), 0);
    QWidget* Editor = Frame.FileListView->ReportView()->indexWidget(Frame.FileListView->Model().index(0, 0));
    if (!Editor)
        Editor = Frame.FileListView->ReportView()->findChild<QLineEdit*>();
    ASSERT_NE(Editor, nullptr);
    Frame.FileListView->ReportView()->closePersistentEditor(Frame.FileListView->Model().index(0, 0));
    QMetaObject::invokeMethod(Frame.FileListView->ReportView(), "closeEditor", Q_ARG(QWidget*, Editor),
                              Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::RevertModelCache));
    EXPECT_FALSE(Frame.FileListView->IsEditingCaption());
    EXPECT_TRUE(test::WaitUntil([&] { return Frame.FileListView->Model().RowByName("second.txt", false) >= 0; }));
    EXPECT_EQ(FocusedName(Frame), "first.txt");
}

TEST(DirectoryFrame, ListingsArrivingDuringAnOperationWaitForItsEnd)
{
    TTempDir Dir;
    Dir.WriteFile("kept.txt", "k");
    Dir.WriteFile("going.txt", "g");
    TDirectoryFrame Frame;
    Frame.OpenPath(Dir.Path().string());
    TFileListModel& Model = Frame.FileListView->Model();
    Frame.SuspendWatcher();
    std::filesystem::remove(Dir / "going.txt");
    // A change reported just before the operation started: its listing runs meanwhile.
    Model.StartBackgroundRefresh();
    test::WaitUntil([] { return false; }, 300);
    EXPECT_GE(Model.RowByName("going.txt", false), 0);
    Frame.ResumeOrRefresh();
    EXPECT_TRUE(test::WaitUntil([&] { return Model.RowByName("going.txt", false) < 0; }));
    EXPECT_GE(Model.RowByName("kept.txt", false), 0);
}

TEST(DirectoryFrame, ADeepFolderDoesNotWidenThePanel)
{
    TTempDir Dir;
    std::filesystem::path Deep = Dir.Path();
    for (int Level = 0; Level < 8; ++Level)
        Deep /= std::string(30, char('a' + Level));
    std::filesystem::create_directories(Deep);
    TDirectoryFrame Frame;
    Frame.OpenPath(Deep.string());
    Frame.show();
    EXPECT_LT(Frame.minimumSizeHint().width(), 200);
}

TEST(DirectoryFrame, PaneSettingsRoundTripThroughTheColumnBlock)
{
    TFileListView List;
    List.SetListColumns({lcSize, lcType, lcModified, lcAttributes});
    QByteArray Block;
    for (uint16_t Width : {200, 80})
        Block.append(char(Width & 0xFF)).append(char(Width >> 8));
    const int Third = List.ReportView()->columnWidth(2);
    List.SetColumnWidthsBlock(Block);  // four bytes set only the first two columns
    EXPECT_EQ(List.ColumnWidthsBlock().left(4), Block);
    EXPECT_EQ(List.ReportView()->columnWidth(2), Third);
    EXPECT_EQ(List.ColumnWidthsBlock().size(), 10);
    List.SetThumbnailSize(16);
    EXPECT_EQ(List.ThumbnailSize(), 32);
}

}  // namespace
}  // namespace tavrolin

namespace tavrolin {
namespace {

TEST(DirectoryFrame, SynchronisedBrowsingFollowsAndStopsWhenTheFolderIsMissing)
{
    TTempDir Left, Right;
    Left.MakeDir("both");
    Left.MakeDir("only-left");
    Right.MakeDir("both");
    TDirectoryFrame A, B;
    A.SyncPartner = &B;
    B.SyncPartner = &A;
    A.SynchronizeBrowsing = B.SynchronizeBrowsing = true;
    A.OpenPath(Left.Path().string(), "both");
    B.OpenPath(Right.Path().string());
    QString Stopped;
    QObject::connect(&A, &TDirectoryFrame::SyncBrowsingStopped, [&](const QString& Message) { Stopped = Message; });

    A.OpenFocused(false, true);
    EXPECT_EQ(B.Directory(), Right.Path().string() + "/both/");
    A.GoToParent();
    EXPECT_EQ(B.Directory(), Right.Path().string() + "/");
    EXPECT_TRUE(Stopped.isEmpty());

    A.FileListView->FocusRow(A.FileListView->Model().RowByName("only-left", false), true);
    A.OpenFocused(false, true);
    EXPECT_EQ(Stopped.toStdString(), "Directory \"only-left\" not found in \"" + Right.Path().string() +
                                         "/\".\nSynchronization stopped.");
    EXPECT_FALSE(A.SynchronizeBrowsing);
    EXPECT_FALSE(B.SynchronizeBrowsing);
    EXPECT_EQ(B.Directory(), Right.Path().string() + "/");
}

TEST(DirectoryFrame, DriveListShowsMountedVolumesWithoutPseudoFileSystems)
{
    TTempDir Dir;
    TDirectoryFrame Frame;
    Frame.OpenPath(Dir.Path().string());
    Frame.ShowDriveList(false);
    EXPECT_TRUE(Frame.DriveListShown());
    const TFileListModel& Model = Frame.FileListView->Model();
    EXPECT_TRUE(Model.DriveListCaptions());
    const int Root = Model.RowByName("/", false);
    ASSERT_GE(Root, 0);
    EXPECT_EQ(Model.Entry(Root)->Kind, ekDirectory);
    EXPECT_LT(Model.RowByName("/proc", false), 0);
    EXPECT_LT(Model.RowByName("/sys", false), 0);
    EXPECT_EQ(Model.headerData(Model.ColumnOf(lcSize), Qt::Horizontal).toString().toStdString().find("Available") !=
                  std::string::npos,
              true);
    // Opening a drive row leaves the drive list.
    Frame.FileListView->FocusRow(Root, true);
    Frame.OpenFocused(false, false);
    EXPECT_FALSE(Frame.DriveListShown());
    EXPECT_EQ(Frame.Directory(), "/");
    EXPECT_FALSE(Model.DriveListCaptions());
}

}  // namespace
}  // namespace tavrolin

namespace tavrolin {
namespace {

void Press(TDirectoryFrame& Frame, int Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier)
{
    QKeyEvent Event(QEvent::KeyPress, Key, Modifiers);
    QCoreApplication::sendEvent(Frame.FileListView->ActiveView(), &Event);
}

TEST(DirectoryFrame, KeyMapWithCheckBoxes)
{
    TTempDir Dir;
    Dir.WriteFile("a.txt", "aa");
    Dir.WriteFile("b.txt", "bbb");
    Dir.WriteFile("c.dat", "c");
    Dir.MakeDir("sub");
    TDirectoryFrame Frame;
    Frame.SetCheckBoxes(true);
    Frame.OpenPath(Dir.Path().string(), "..");
    const TFileListModel& Model = Frame.FileListView->Model();
    struct TStep {
        int Key;
        Qt::KeyboardModifiers Modifiers;
        const char* Focused;  // focused row afterwards
        int Marked;           // marked count afterwards
    };
    const TStep Steps[] = {
        {Qt::Key_Space, Qt::NoModifier, "..", 0},       // ".." is never marked
        {Qt::Key_Insert, Qt::NoModifier, "sub", 0},     // Insert on "..": nothing to mark, focus moves on
        {Qt::Key_Insert, Qt::NoModifier, "a.txt", 1},   // marks sub
        {Qt::Key_Space, Qt::NoModifier, "a.txt", 2},
        {Qt::Key_Space, Qt::NoModifier, "a.txt", 1},    // toggles back
        {Qt::Key_A, Qt::ControlModifier, "a.txt", 4},
        {Qt::Key_I, Qt::ControlModifier, "a.txt", 0},
        {Qt::Key_End, Qt::ShiftModifier, "c.dat", 3},   // from the focused row to the end
    };
    for (const TStep& Step : Steps) {
        Press(Frame, Step.Key, Step.Modifiers);
        EXPECT_EQ(FocusedName(Frame), Step.Focused) << "key " << Step.Key;
        EXPECT_EQ(Frame.SelectedCount(), Step.Marked) << "key " << Step.Key;
    }
    EXPECT_FALSE(Model.Entry(0)->Flags & efChecked);

    Frame.FileListView->FocusRow(Model.RowByName("sub", false), true);
    Press(Frame, Qt::Key_Return);
    EXPECT_EQ(Frame.Directory(), Dir.Path().string() + "/sub/");
    EXPECT_EQ(Frame.SelectedCount(), 0);
    Press(Frame, Qt::Key_Backspace);
    EXPECT_EQ(Frame.Directory(), Dir.Path().string() + "/");
    EXPECT_EQ(FocusedName(Frame), "sub");
    Press(Frame, Qt::Key_D, Qt::ControlModifier);
    EXPECT_TRUE(Frame.DriveListShown());
}

TEST(DirectoryFrame, KeysThatOtherPartsHandleAreSignalled)
{
    TTempDir Dir;
    Dir.WriteFile("my file.txt", "x");
    TDirectoryFrame Frame;
    Frame.OpenPath(Dir.Path().string(), "my file.txt");
    QStringList Texts;
    std::vector<bool> Deletes;
    QObject::connect(&Frame, &TDirectoryFrame::CommandLineTextRequested, [&](const QString& Text) { Texts << Text; });
    QObject::connect(&Frame, &TDirectoryFrame::DeleteRequested, [&](bool Permanently) { Deletes.push_back(Permanently); });
    Press(Frame, Qt::Key_J, Qt::ControlModifier);
    Press(Frame, Qt::Key_K, Qt::ControlModifier);
    Press(Frame, Qt::Key_Delete);
    Press(Frame, Qt::Key_Delete, Qt::ShiftModifier);
    // Single quotes for the shell of Shift+Enter.
    EXPECT_EQ(Texts, (QStringList{QStringLiteral("'my file.txt'"),
                                  QStringLiteral("'%1/my file.txt'").arg(QString::fromStdString(Dir.Path().string()))}));
    EXPECT_EQ(Deletes, (std::vector<bool>{false, true}));
}

}  // namespace
}  // namespace tavrolin

namespace tavrolin {
namespace {

TEST(DirectoryFrame, ContainerLocationsGoThroughTheOpener)
{
    TTempDir Dir;
    Dir.WriteFile("pack.zip", "not opened here");
    Dir.MakeDir("folder.zip");  // a folder named like an archive is a folder
    TDirectoryFrame Frame;
    const std::string Zip = (Dir / "pack.zip").string();
    TDirectoryFrame::SetContainerOpener({});
    try {
        Frame.OpenPath(Zip + "/inner");
        FAIL() << "no error";
    } catch (const Exception& Error) {
        EXPECT_NE(Error.Message().find(Zip), std::string::npos) << Error.Message();
    }
    std::vector<TContainerLocation> Seen;
    TDirectoryFrame::SetContainerOpener(
        [&](TDirectoryFrame& Panel, const TContainerLocation& Location, const std::string& FocusName) {
            Seen.push_back(Location);
            Panel.FileListView->ClearDirectory();
            Panel.FileListView->AddEntry(TFindRecord{"..", faDirectory, 0, 0, 0, 0});
            Panel.FileListView->AddEntry(TFindRecord{"member.txt", 0, 0, 5, 0, 0});
            Panel.ContainerOpened(Location);
            return FocusName == "member.txt";
        });
    EXPECT_TRUE(Frame.OpenPath(Zip + "/inner", "member.txt"));
    EXPECT_TRUE(Frame.OpenPath("ftp://user@host/pub", "member.txt"));
    ASSERT_EQ(Seen.size(), 2u);
    EXPECT_EQ(Seen[0].Kind, TContainerKind::ZIP);
    EXPECT_EQ(Seen[0].ArchivePath, Zip);
    EXPECT_EQ(Seen[0].InsidePath, "inner");
    EXPECT_EQ(Seen[1].Kind, TContainerKind::FTP);
    EXPECT_TRUE(Frame.InContainer());
    EXPECT_EQ(Frame.CurrentPath(), "ftp://user@host/pub");
    Frame.OpenPath((Dir / "folder.zip").string());
    EXPECT_FALSE(Frame.InContainer());
    EXPECT_EQ(Seen.size(), 2u);
    TDirectoryFrame::SetContainerOpener({});
}

TEST(Volumes, FreeSpaceAnswersInTimeAndMissingPathsStayEmpty)
{
    TTempDir Dir;
    const auto Free = AvailableBytesWithin({Dir.Path().string(), (Dir / "missing").string()}, std::chrono::seconds(5));
    ASSERT_EQ(Free.size(), 2u);
    EXPECT_TRUE(Free[0].has_value());
    EXPECT_FALSE(Free[1].has_value());
    EXPECT_FALSE(IsNetworkOrFuseFileSystem(Dir.Path().string()));
    bool HasRoot = false;
    for (const TVolumeInfo& Volume : MountedVolumes()) {
        HasRoot |= Volume.RootPath == "/";
        EXPECT_NE(Volume.FileSystem, "proc");
        EXPECT_NE(Volume.FileSystem, "sysfs");
    }
    EXPECT_TRUE(HasRoot);
}

}  // namespace
}  // namespace tavrolin

namespace tavrolin {
namespace {

// The root volume always has a drive button; a click opens its root.
TEST(DirectoryFrame, DriveButtonsOpenTheirVolumesRoot)
{
    TTempDir Dir;
    TDirectoryFrame Frame;
    Frame.OpenPath(Dir.Path().string());
    QToolButton* Root = nullptr;
    for (QToolButton* Button : Frame.DriveButtons)
        if (Button->toolTip() == u"/")
            Root = Button;
    ASSERT_NE(Root, nullptr);
    EXPECT_EQ(Root->text(), QStringLiteral("/"));
    for (QToolButton* Button : Frame.DriveButtons)
        EXPECT_LE(Button->toolTip().count(u'/'), 4) << Button->toolTip().toStdString();
    Root->click();
    EXPECT_EQ(Frame.Directory(), "/");
}

// Backspace and Escape in the drive list return to the folder it was opened from.
TEST(DirectoryFrame, DriveListKeysReturnToTheFolderItWasOpenedFrom)
{
    TTempDir Dir;
    Dir.MakeDir("inner");
    for (const int Key : {Qt::Key_Backspace, Qt::Key_Escape}) {
        TDirectoryFrame Frame;
        Frame.OpenPath((Dir / "inner").string());
        Frame.ShowDriveList(false);
        ASSERT_TRUE(Frame.DriveListShown());
        Press(Frame, Key);
        EXPECT_FALSE(Frame.DriveListShown()) << Key;
        EXPECT_EQ(Frame.Directory(), (Dir / "inner").string() + "/") << Key;
    }
}

}  // namespace
}  // namespace tavrolin

namespace tavrolin {
namespace {

void ClickRow(TDirectoryFrame& Frame, int Row)
{
    QAbstractItemView& View = *Frame.FileListView->ActiveView();
    const QPoint At = View.visualRect(Frame.FileListView->Model().index(Row, 0)).center();
    QMouseEvent Press(QEvent::MouseButtonPress, At, View.viewport()->mapToGlobal(At), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(View.viewport(), &Press);
}

void Wait(int Milliseconds)
{
    QEventLoop Loop;
    QTimer::singleShot(Milliseconds, &Loop, &QEventLoop::quit);
    Loop.exec();
}

// A slow second click on the focused row starts the in-place rename; one that comes
// within 700 ms of the panel receiving the focus only activates the panel.
TEST(DirectoryFrame, SlowClickOnTheFocusedRowStartsTheRename)
{
    TTempDir Dir;
    Dir.WriteFile("name.txt", "x");
    for (const bool Slow : {false, true}) {
        SCOPED_TRACE(Slow ? "slow" : "right after the focus");
        TDirectoryFrame Frame;
        Frame.resize(500, 300);
        Frame.show();
        QApplication::setActiveWindow(&Frame);
        Frame.OpenPath(Dir.Path().string(), "name.txt");
        Frame.FileListView->setFocus();
        QApplication::processEvents();
        if (Slow)
            Wait(750);
        ClickRow(Frame, Frame.FileListView->FocusedIndex());
        Wait(QApplication::doubleClickInterval() + 150);
        EXPECT_EQ(Frame.FileListView->IsEditingCaption(), Slow);
    }
}

}  // namespace
}  // namespace tavrolin
