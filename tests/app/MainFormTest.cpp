#include "app/Main.h"
#include "app/MainMenu.h"
#include "app/WindowPlacement.h"
#include "imaging/ICOLoader.h"
#include "imaging/WMFLoader.h"
#include "panels/DirectoryView.h"
#include "platform/Folders.h"
#include "ui/Settings.h"
#include "ui/StyleForm.h"
#include "ui/SettingsIni.h"

#include "support/TempDir.h"

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

using namespace tavrolin;
namespace fs = std::filesystem;

namespace {

void RunEventLoopFor(int Milliseconds)
{
    QEventLoop Loop;
    QTimer::singleShot(Milliseconds, &Loop, &QEventLoop::quit);
    Loop.exec();
}

class TEnvironment {
public:
    TEnvironment(const char* Name, const std::string& Value) : Name(Name)
    {
        if (const char* Old = std::getenv(Name))
            Saved = Old, HadValue = true;
        setenv(Name, Value.c_str(), 1);
    }
    ~TEnvironment()
    {
        if (HadValue)
            setenv(Name, Saved.c_str(), 1);
        else
            unsetenv(Name);
    }

private:
    const char* Name;
    std::string Saved;
    bool HadValue = false;
};

fs::path PrivateFolder(const test::TTempDir& Dir, const char* Name)
{
    const fs::path Folder = Dir.MakeDir(Name);
    chmod(Folder.c_str(), 0700);
    return Folder;
}

class MainFormTest : public testing::Test {
protected:
    MainFormTest() : Runtime("XDG_RUNTIME_DIR", PrivateFolder(Dir, "run").string()) {}
    void SetUp() override
    {
        SetProgramSetup(std::make_unique<TProgramSetupIni>(QString::fromStdString((Dir / "Tavrolin.ini").string())));
    }
    void TearDown() override { FreeProgramSetup(); }

    std::unique_ptr<TMainForm> Open(QStringList Arguments = {})
    {
        auto Form = std::make_unique<TMainForm>(std::move(Arguments));
        Form->show();
        return Form;
    }
    static TProgramSetup& Store() { return *ProgramSetup(); }

    void SendKey(QWidget* To, QEvent::Type Type, int Key, Qt::KeyboardModifiers Modifiers)
    {
        QKeyEvent Event(Type, Key, Modifiers);
        QApplication::sendEvent(To, &Event);
    }

    test::TTempDir Dir;
    TEnvironment Runtime;
};

QStringList Captions(const TMainForm& Form)
{
    QStringList Texts;
    for (const TShiftSpeedButton* Button : Form.ShiftButtons)
        Texts << Button->text();
    return Texts;
}

}  // namespace

TEST_F(MainFormTest, FirstStartWithoutStoredValues)
{
    auto Form = Open();
    EXPECT_EQ(Form->windowTitle(), ApplicationTitle());
    EXPECT_EQ(Form->ColorSchemeIndex, 1);
    EXPECT_TRUE(Form->Actions().Get("ColorClassicItem").isChecked());
    EXPECT_EQ(Form->Panel1->palette().color(QPalette::Window), QColor(0, 0, 128));
    EXPECT_EQ(Form->PanelViewStyles[1], vsDetails);
    EXPECT_EQ(Form->PanelViewStyles[2], vsDetails);
    EXPECT_EQ(Form->ThumbnailSize, 160);
    EXPECT_FALSE(Form->Actions().Get("ExitCleanRegistryItem").isVisible());
    EXPECT_EQ(Form->Splitter->handleWidth(), 8);
    EXPECT_LE(std::abs(Form->Panel1->width() - Form->Panel2->width()), 1);
    // Docked; the platform may keep the frame inside the screen by a few pixels.
    QScreen* Screen = Form->screen();
    const QRect Docked = DockedGeometry(Screen->availableGeometry(), Screen->geometry().size());
    const QRect Frame = Form->frameGeometry();
    EXPECT_LE(std::abs(Frame.left() - Docked.left()), 4);
    EXPECT_LE(std::abs(Frame.right() - Docked.right()), 4);
    EXPECT_LE(std::abs(Frame.bottom() - Docked.bottom()), 4);
    EXPECT_LE(std::abs(Frame.height() - Docked.height()), 4);
    EXPECT_EQ(Form->ShiftButtons.size(), 8u);
    EXPECT_EQ(Captions(*Form).front(), QStringLiteral("F1: Keyboard shortcuts"));
    // No "Shortcuts" folder beside the program: the user's data folder holds them.
    EXPECT_EQ(Form->ShortcutsFolder,
              QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Tavrolin/Shortcuts/");

    const std::string Temp = Form->TempFolder.toStdString();
    ASSERT_FALSE(Temp.empty());
    EXPECT_EQ(Temp.rfind(UserRuntimeFolder(), 0), 0u);
    struct stat Status {};
    ASSERT_EQ(lstat(Temp.c_str(), &Status), 0);
    EXPECT_EQ(Status.st_mode & 0777, 0700u);
    test::TTempDir Outside;
    const fs::path Kept = Outside.WriteFile("kept.txt", "x");
    fs::create_directory_symlink(Outside.Path(), Temp + "link");
    const QRect Geometry = Form->geometry();
    Form.reset();
    EXPECT_FALSE(fs::exists(fs::symlink_status(Temp)));
    EXPECT_TRUE(fs::exists(Kept));

    EXPECT_FALSE(Store().ReadBoolDef("IsMaximized", true));
    EXPECT_EQ(Store().ReadIntegerDef("TopLeft", 0), PackPlacement(Geometry.x(), Geometry.y()));
    EXPECT_EQ(Store().ReadIntegerDef("WidthHeight", 0), PackPlacement(Geometry.width(), Geometry.height()));
    EXPECT_TRUE(Store().ValueExists("LeftPanelWidth"));
    EXPECT_EQ(Store().ReadIntegerDef("ColorScheme", -1), 1);
    EXPECT_EQ(Store().ReadIntegerDef("ViewStyle", -1), 3);
    EXPECT_EQ(Store().ReadIntegerDef("ViewStyle2", -1), 3);
    EXPECT_EQ(Store().ReadIntegerDef("ThumbnailSize", -1), 160);
    EXPECT_TRUE(Store().ReadBoolDef("Checkboxes", false));
    EXPECT_TRUE(Store().ReadBoolDef("ShowAttr", false));
    EXPECT_FALSE(Store().ReadBoolDef("ShowGenericFileIcons", true));
    EXPECT_TRUE(Store().ReadBoolDef("UseMonitorColorProfile", false));
}

TEST_F(MainFormTest, RestoresStoredPlacementAndOptions)
{
    Store().WriteInteger("TopLeft", PackPlacement(10, 20));
    Store().WriteInteger("WidthHeight", PackPlacement(700, 500));
    Store().WriteInteger("LeftPanelWidth", 250);
    Store().WriteInteger("ColorScheme", 3);
    Store().WriteInteger("ViewStyle", 2);
    Store().WriteInteger("ThumbnailSize", 200);
    Store().WriteBool("ShowAttr", false);
    Store().WriteBool("UseShellThumbnailLoader", true);
    Store().WriteFloat("DefaultCropWidthHeightRatio", 1.5);
    auto Form = Open();
    // The client area is kept, whatever frame the window system adds around it.
    EXPECT_EQ(Form->geometry(), QRect(10, 20, 700, 500));
    EXPECT_EQ(Form->Panel1->width(), 250);
    EXPECT_TRUE(Form->Actions().Get("ColorBlackItem").isChecked());
    EXPECT_FALSE(Form->Actions().Get("ColorClassicItem").isChecked());
    EXPECT_EQ(Form->PanelViewStyles[1], vsList);
    EXPECT_EQ(Form->PanelViewStyles[2], vsList);  // "ViewStyle2" defaults to "ViewStyle"
    EXPECT_EQ(Form->ThumbnailSize, 200);
    EXPECT_DOUBLE_EQ(Form->DefaultCropRatio, 1.5);
    EXPECT_FALSE(Form->Actions().Get("ShowAttrItem").isChecked());
    EXPECT_TRUE(Form->Actions().Get("UseShellThumbnailLoaderItem").isChecked());
    Form->Actions().Get("ShowHiddenFilesItem").trigger();
    Form.reset();
    EXPECT_EQ(Store().ReadIntegerDef("TopLeft", 0), PackPlacement(10, 20));
    EXPECT_EQ(Store().ReadIntegerDef("ColorScheme", -1), 3);
    EXPECT_FALSE(Store().ReadBoolDef("ShowHiddenFiles", true));
    EXPECT_EQ(Store().ReadIntegerDef("LeftPanelWidth", -1), 250);

    // Save, restore, compare: no drift over several starts, also at negative positions of
    // a monitor left of or above the main one.
    for (const QPoint Corner : {QPoint(10, 20), QPoint(-3, -2)}) {
        Store().WriteInteger("TopLeft", PackPlacement(Corner.x(), Corner.y()));
        for (int Start = 0; Start < 3; ++Start) {
            Form = Open();
            EXPECT_EQ(Form->geometry(), QRect(Corner, QSize(700, 500))) << Start;
            Form.reset();
        }
        EXPECT_EQ(Store().ReadIntegerDef("TopLeft", 0), PackPlacement(Corner.x(), Corner.y()));
    }
}

TEST_F(MainFormTest, LeftPanelWidthNotSmallerThanTheWindowGivesTheHalfSplit)
{
    Store().WriteInteger("TopLeft", PackPlacement(0, 0));
    Store().WriteInteger("WidthHeight", PackPlacement(600, 400));
    Store().WriteInteger("LeftPanelWidth", 600);
    auto Form = Open();
    EXPECT_EQ(Form->Panel1->width(), (600 - 8) / 2);
}

TEST_F(MainFormTest, MaximisedWindowStoresOnlyThat)
{
    Store().WriteBool("IsMaximized", true);
    auto Form = Open();
    EXPECT_TRUE(Form->isMaximized());
    EXPECT_TRUE(Form->DockOnNextResize);
    Form.reset();
    EXPECT_TRUE(Store().ReadBoolDef("IsMaximized", false));
    EXPECT_FALSE(Store().ValueExists("TopLeft"));
    EXPECT_FALSE(Store().ValueExists("WidthHeight"));
}

TEST_F(MainFormTest, BottomBarFollowsTheHeldModifiers)
{
    auto Form = Open();
    const QStringList Plain = Captions(*Form);
    SendKey(Form.get(), QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
    EXPECT_EQ(Captions(*Form)[7], QStringLiteral("F8: Delete"));
    SendKey(Form->CommandEdit, QEvent::KeyPress, Qt::Key_Control, Qt::ShiftModifier);
    EXPECT_EQ(Captions(*Form)[4], QString());
    SendKey(Form->CommandEdit, QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(Captions(*Form)[4], QStringLiteral("F5: Update"));
    EXPECT_EQ(Form->ModifierState, ssCtrl);
    SendKey(Form.get(), QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(Captions(*Form), Plain);
}

TEST_F(MainFormTest, FunctionKeyButtonsShareANarrowBarWhenCaptionsAreLong)
{
    auto Form = Open();
    const auto Right = [&](size_t Index) { return Form->ShiftButtons[Index]->geometry().right(); };
    // English captions fit whole at 1024 pixels: only the room around them is given up.
    Form->resize(1024, 768);
    RunEventLoopFor(20);
    for (const TShiftSpeedButton* Button : Form->ShiftButtons)
        EXPECT_GE(Button->width(), Button->CaptionWidth()) << Button->text().toStdString();
    EXPECT_LE(Right(7), Form->ButtonBar->width() - 1);
    Form->resize(1600, 800);
    RunEventLoopFor(20);
    const int Designed = Form->ShiftButtons[0]->width();
    // Captions as long as a translation's.
    Form->Actions().Get("MoveAction").setText(QStringLiteral("Verschieben/umbenennen und noch etwas mehr..."));
    Form->Actions().Get("RecycleAction").setText(QStringLiteral("In den Papierkorb verschieben, sicher"));
    RunEventLoopFor(20);
    const int Long = Form->ShiftButtons[5]->width();
    EXPECT_GT(Long, Designed);
    EXPECT_EQ(Form->ShiftButtons[6]->x(), Form->ShiftButtons[5]->geometry().right() + 1);
    for (const QSize Size : {QSize(1024, 768), QSize(800, 600)}) {
        SCOPED_TRACE(Size.width());
        Form->resize(Size);
        RunEventLoopFor(20);
        EXPECT_LE(Right(7), Form->ButtonBar->width() - 1);
        EXPECT_EQ(Form->ShiftButtons[0]->x(), 0);
        for (size_t I = 1; I < Form->ShiftButtons.size(); ++I)
            EXPECT_EQ(Form->ShiftButtons[I]->x(), Right(I - 1) + 1);
        // No button is cut below its fair share of the bar.
        for (const TShiftSpeedButton* Button : Form->ShiftButtons)
            EXPECT_GE(Button->width(), std::min(Button->CaptionWidth(), Form->ButtonBar->width() / 8));
        // The caption stays whole for the tests and tool tips; only the painting is cut.
        EXPECT_EQ(Form->ShiftButtons[5]->text(), QStringLiteral("F6: Verschieben/umbenennen und noch etwas mehr"));
    }
    Form->resize(1600, 800);
    RunEventLoopFor(20);
    EXPECT_EQ(Form->ShiftButtons[5]->width(), Long);
}

TEST_F(MainFormTest, ModifierReleasedElsewhereIsNoticedWhenIdle)
{
    auto Form = Open();
    SendKey(Form.get(), QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier);
    EXPECT_EQ(Captions(*Form)[4], QStringLiteral("F5: Update"));
    // The release reaches another window: the main window sees no key event, but the
    // keyboard state says no key is down any more.
    QWidget Elsewhere;
    Elsewhere.show();
    QTest::keyRelease(Elsewhere.windowHandle(), Qt::Key_Control, Qt::NoModifier);
    EXPECT_EQ(Captions(*Form)[4], QStringLiteral("F5: Update"));
    RunEventLoopFor(20);
    EXPECT_EQ(Captions(*Form)[4], QStringLiteral("F5: Copy"));
    EXPECT_EQ(Form->ModifierState, 0u);
}

TEST_F(MainFormTest, SynchronizedBrowsingWithTwoDirectoryPanels)
{
    auto Form = Open();
    ASSERT_NE(Form->LeftPanel, nullptr);
    ASSERT_NE(Form->RightPanel, nullptr);
    QAction& Sync = Form->Actions().Get("SyncModeAction");
    Sync.trigger();
    EXPECT_TRUE(Sync.isChecked());
    Sync.trigger();
    EXPECT_FALSE(Sync.isChecked());
}

TEST_F(MainFormTest, OptionQueriesKeepWhatWasEntered)
{
    auto Form = Open();
    struct TCase {
        const char* Item;
        QString Typed;  // empty: Escape
    };
    auto Answer = [](const QString& Typed) {
        QTimer::singleShot(0, [Typed] {
            QWidget* Box = QApplication::activeModalWidget();
            ASSERT_NE(Box, nullptr);
            auto* Edit = Box->findChild<QLineEdit*>();
            ASSERT_NE(Edit, nullptr);
            QWidget* Target = Edit;
            int Key = Qt::Key_Escape;
            if (!Typed.isEmpty()) {
                Edit->setText(Typed);
                Key = Qt::Key_Return;
            }
            QKeyEvent Press(QEvent::KeyPress, Key, Qt::NoModifier);
            QApplication::sendEvent(Target, &Press);
        });
    };
    Answer("64");
    Form->Actions().Get("SetThumbnailSizeItem").trigger();
    EXPECT_EQ(Form->ThumbnailSize, 64);
    Answer("");
    Form->Actions().Get("SetThumbnailSizeItem").trigger();
    EXPECT_EQ(Form->ThumbnailSize, 64);
    Answer("1.5");
    Form->Actions().Get("DefaultCropRatioItem").trigger();
    EXPECT_DOUBLE_EQ(Form->DefaultCropRatio, 1.5);
    Answer("/usr/bin/gedit");
    Form->Actions().Get("SpecifyEditorItem").trigger();
    EXPECT_EQ(Store().ReadStringDef("Editor", ""), "/usr/bin/gedit");
    Answer("");
    Form->Actions().Get("SpecifyCompareToolItem").trigger();
    EXPECT_FALSE(Store().ValueExists("CompareCommand"));
    Form.reset();
    EXPECT_EQ(Store().ReadIntegerDef("ThumbnailSize", 0), 64);
}

TEST_F(MainFormTest, ActionsWithoutTheirWorkStayDisabled)
{
    auto Form = Open();
    for (const char* Name : {"MapNetworkDriveAction"})
        EXPECT_FALSE(Form->Actions().Get(Name).isEnabled()) << Name;
    for (const char* Name : {"ExitAction", "KeyboardShortcutsAction", "ShowAttrItem", "ColorBlackItem",
                             "SpecifyEditorItem", "SyncModeAction", "CompareSearchAction", "FindFileAction",
                             "FileFormatAssociationsItem", "CheckForUpdatesItem", "SupportItem",
                             "ProgramLanguageItem"})
        EXPECT_TRUE(Form->Actions().Get(Name).isEnabled()) << Name;
    // Items this system cannot offer at all are not shown.
    for (const char* Name : {"MapNetworkDriveAction", "DisconnectNetworkDriveAction"})
        EXPECT_FALSE(Form->Actions().Get(Name).isVisible()) << Name;
}

TEST_F(MainFormTest, DoubleStarEndsWithoutWritingSettings)
{
    const QString IniFile = QString::fromStdString((Dir / "Tavrolin.ini").string());
    auto Form = Open({QStringLiteral("**")});
    EXPECT_EQ(ProgramSetup(), nullptr);
    Form.reset();
    EXPECT_FALSE(fs::exists(IniFile.toStdString()));
}

TEST(CaptionRule, FolderLabelAndTitle)
{
    struct TCase {
        QString Location, Label, Title;
    };
    const TCase Cases[] = {
        {"/home/user/Pictures/", "/home/user/Pictures>", "Pictures - Tavrolin"},
        {"/home/user", "/home/user>", "user - Tavrolin"},
        {"/", "/>", "/ - Tavrolin"},
        {"C:\\", "C:\\>", "C:\\ - Tavrolin"},
        {"D:\\Photos\\", "D:\\Photos>", "Photos - Tavrolin"},
        {"ftp://example.org/pub/", "ftp://example.org/pub>", "pub - Tavrolin"},
    };
    for (const TCase& Case : Cases) {
        const TCaptionTexts Texts = CaptionForLocation(Case.Location);
        EXPECT_EQ(Texts.FolderLabel, Case.Label) << Case.Location.toStdString();
        EXPECT_EQ(Texts.Title, Case.Title) << Case.Location.toStdString();
    }
}

TEST(DefaultRightDirectory, CurrentFolderUnlessStartedFromTheProgramOrHomeFolder)
{
    struct TCase {
        QString Current, Program, Home, Stored, Expected;
    };
    const TCase Cases[] = {
        {"/tmp/work", "/opt/tavrolin/", "/home/user", "/srv/", "/tmp/work/"},
        {"/opt/tavrolin", "/opt/tavrolin/", "/home/user", "/srv/", "/srv/"},
        {"/opt/tavrolin/", "/opt/tavrolin/", "/home/user", "/opt/tavrolin/", "/opt/tavrolin/"},
        {"/opt/Tavrolin", "/opt/tavrolin/", "/home/user", "/srv/", "/opt/Tavrolin/"},  // names compare exactly
        {"/home/user", "/opt/tavrolin/", "/home/user", "/srv/", "/srv/"},  // a desktop launcher's start
        {"/home/user/", "/opt/tavrolin/", "/home/user/", "/srv/", "/srv/"},
        {"/home/user/Documents", "/opt/tavrolin/", "/home/user", "/srv/", "/home/user/Documents/"},
    };
    for (const TCase& Case : Cases)
        EXPECT_EQ(DefaultRightDirectory(Case.Current, Case.Program, Case.Home, Case.Stored), Case.Expected)
            << Case.Current.toStdString();
}

// Without stored folders both panes open the home folder, never the program's own folder;
// started from the home folder, the stored right folder comes back.
TEST_F(MainFormTest, DefaultFoldersAreTheHomeFolder)
{
    const fs::path Home = Dir.MakeDir("home");
    const fs::path Elsewhere = Dir.MakeDir("elsewhere");
    TEnvironment HomeVariable("HOME", Home.string());
    const fs::path Started = fs::current_path();
    fs::current_path(Home);
    const std::string HomeFolder = Home.string() + "/";
    {
        auto Form = Open();
        EXPECT_EQ(Form->LeftPanel->Directory(), HomeFolder);
        EXPECT_EQ(Form->RightPanel->Directory(), HomeFolder);
        Form->RightPanel->OpenPath(Elsewhere.string() + "/");
    }
    EXPECT_EQ(Store().ReadStringDef("Directory2", {}).toStdString(), Elsewhere.string() + "/");
    {
        auto Form = Open();
        EXPECT_EQ(Form->RightPanel->Directory(), Elsewhere.string() + "/");
    }
    fs::current_path(Started);
}

// Neither the bottom bar nor a long folder in the folder label may make the window wider
// than the docked width: the buttons are cut off at the right edge, the folder at its left.
TEST_F(MainFormTest, TheWindowKeepsItsDockedWidth)
{
    const struct {
        const char* Name;
        int FolderLength;
    } Cases[] = {{"bottom bar only", 0}, {"long folder", 300}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        auto Form = Open();
        if (Case.FolderLength > 0)
            Form->FolderLabel->setText(QString(Case.FolderLength, u'x') + u'>');
        RunEventLoopFor(200);
        QScreen* Screen = Form->screen();
        const QRect Docked = DockedGeometry(Screen->availableGeometry(), Screen->geometry().size());
        EXPECT_LT(Form->minimumWidth(), Screen->geometry().width());
        EXPECT_LE(std::abs(Form->frameGeometry().width() - Docked.width()), 4);
        // Left to right from x = 0, in creation order.
        const QList<QWidget*> Buttons = Form->ButtonBar->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_EQ(Buttons.size(), 11);
        int Left = 0;
        for (const QWidget* Button : Buttons) {
            EXPECT_EQ(Button->x(), Left);
            Left += Button->width();
        }
        EXPECT_EQ(Buttons.front(), Form->ShiftButtons.front());
        Form.reset();
        FreeProgramSetup();
        fs::remove(Dir / "Tavrolin.ini");
        SetUp();
    }
}

TEST_F(MainFormTest, AStoredFolderThatIsNotUtf8SurvivesTheSession)
{
    const std::string Name("caf\xe9-\xff", 6);
    const std::string Folder = (Dir.Path() / Name).string() + "/";
    fs::create_directory(Dir.Path() / Name);
    Store().WriteStringBytes("Directory1", Folder);
    // The left panel opens it (a folder it could not open would be stored as "" on quit).
    auto Form = Open();
    Form.reset();
    EXPECT_EQ(Store().ReadStringBytesDef("Directory1", ""), Folder);
}

// "Count directory contents size" is a mode: on, it counts the active panel's folders at
// once and every folder opened afterwards; off, folders opened show no size.
TEST_F(MainFormTest, CountDirectoryContentsSizeIsAToggle)
{
    Dir.WriteFile("top/first/a.bin", std::string(3000, 'a'));
    Dir.WriteFile("top/first/deeper/b.bin", std::string(2000, 'b'));
    Dir.WriteFile("top/second/inner/c.bin", std::string(700, 'c'));
    Dir.WriteFile("other/third/d.bin", std::string(400, 'd'));
    Store().WriteString("Directory1", QString::fromStdString((Dir / "top").string() + "/"));
    auto Form = Open();
    TDirectoryFrame& Left = *Form->LeftPanel;
    Left.FileListView->setFocus();
    Form->SetActiveFrame(&Left);
    const auto SizeOf = [&Left](const std::string& Name) {
        const int Row = Left.FileListView->Model().RowByName(Name, false);
        return Row < 0 ? std::uint64_t(-1) : Left.FileListView->Model().Entry(Row)->Size;
    };
    QAction& Toggle = Form->Actions().Get("DirectorySizeAction");
    ASSERT_TRUE(Toggle.isCheckable());
    EXPECT_EQ(SizeOf("first"), 0u);

    Toggle.trigger();
    EXPECT_TRUE(Toggle.isChecked());
    EXPECT_TRUE(Left.CountDirectoryContents);
    EXPECT_TRUE(Form->RightPanel->CountDirectoryContents);
    EXPECT_EQ(SizeOf("first"), 5000u);
    EXPECT_EQ(SizeOf("second"), 700u);
    Left.OpenPath((Dir / "other").string() + "/");
    EXPECT_EQ(SizeOf("third"), 400u);

    Toggle.trigger();
    EXPECT_FALSE(Toggle.isChecked());
    EXPECT_FALSE(Left.CountDirectoryContents);
    Left.OpenPath((Dir / "top").string() + "/");
    EXPECT_EQ(SizeOf("first"), 0u);
}

// Without saved widths Name takes what the other columns leave, also after the window
// grew; both panes keep their share of the width. Saved widths are kept as they are.
TEST_F(MainFormTest, ColumnLayoutWithoutSavedWidths)
{
    Store().WriteInteger("TopLeft", PackPlacement(0, 0));
    Store().WriteInteger("WidthHeight", PackPlacement(900, 600));
    auto Form = Open();
    RunEventLoopFor(50);
    const auto Check = [](TFileListView& List) {
        QTreeView& View = *List.ReportView();
        int Total = 0;
        for (int Section = 0; Section < List.Model().columnCount(); ++Section)
            Total += View.columnWidth(Section);
        EXPECT_TRUE(List.NameFillsTheRest());
        EXPECT_EQ(Total, View.viewport()->width());
        // The other columns fit their usual texts.
        const QFontMetrics Metrics(View.font());
        EXPECT_GT(View.columnWidth(3), Metrics.horizontalAdvance(QStringLiteral("28 Sep 2026 22:22:22")));
    };
    // At 1024 pixels the other columns give way (Type first) so that nothing needs a
    // scroll bar; they get their width back when the window grows again.
    std::vector<int> TypeWidths;
    for (const QSize Size : {QSize(1300, 600), QSize(1600, 800), QSize(1024, 768), QSize(1400, 700)}) {
        SCOPED_TRACE(Size.width());
        Form->resize(Size);
        RunEventLoopFor(50);
        EXPECT_LE(std::abs(Form->Panel1->width() - Form->Panel2->width()), 1);
        Check(*Form->LeftPanel->FileListView);
        Check(*Form->RightPanel->FileListView);
        TypeWidths.push_back(Form->LeftPanel->FileListView->ReportView()->columnWidth(2));
    }
    EXPECT_LT(TypeWidths[2], TypeWidths[1]);
    EXPECT_EQ(TypeWidths[3], TypeWidths[1]);
    // A pane the user made narrower keeps its share.
    Form->Splitter->SetSizesKeepingShare(500, 1400 - 8 - 500);
    const double Share = double(Form->Panel1->width()) / (Form->Panel1->width() + Form->Panel2->width());
    Form->resize(1700, 700);
    RunEventLoopFor(50);
    EXPECT_NEAR(double(Form->Panel1->width()) / (Form->Panel1->width() + Form->Panel2->width()), Share, 0.01);
    const int NameWidth = Form->LeftPanel->FileListView->ReportView()->columnWidth(0);
    Form.reset();

    Form = Open();
    EXPECT_FALSE(Form->LeftPanel->FileListView->NameFillsTheRest());
    EXPECT_EQ(Form->LeftPanel->FileListView->ReportView()->columnWidth(0), NameWidth);
}

TEST(WithAccessKeys, EachCaptionGetsALetterOfItsOwn)
{
    EXPECT_EQ(WithAccessKeys({"File", "Edit", "Tools", "View", "Options", "Shortcuts", "Help"}),
              QStringList({"&File", "&Edit", "&Tools", "&View", "&Options", "&Shortcuts", "&Help"}));
    EXPECT_EQ(WithAccessKeys({"File", "Find", "F&ormat", "Fi"}), QStringList({"&File", "F&ind", "F&ormat", "Fi"}));
}

// Alt with a menu's letter opens that menu from the panels.
TEST_F(MainFormTest, AltWithALetterOpensItsMenu)
{
    auto Form = Open();
    QApplication::setActiveWindow(Form.get());
    Form->LeftPanel->FileListView->setFocus();
    QApplication::processEvents();
    for (const auto& [Key, Title] : {std::pair{Qt::Key_F, "File"}, std::pair{Qt::Key_V, "View"}, std::pair{Qt::Key_H, "Help"}}) {
        QTest::keyClick(QApplication::focusWidget(), Key, Qt::AltModifier);
        QApplication::processEvents();
        auto* Popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(Popup, nullptr) << Title;
        EXPECT_EQ(PlainCaption(Popup->title()), QString::fromUtf8(Title));
        Popup->close();
        QApplication::processEvents();
    }
}

// A colour scheme hands its background to the icon and metafile loaders, which paint
// transparent parts in it.
TEST_F(MainFormTest, ColourSchemeBackgroundReachesTheIconAndMetafileLoaders)
{
    auto Form = Open();
    for (int Index = 0; Index < 4; ++Index) {
        Form->ApplyColorScheme(Index);
        const QColor Back = Form->Panel1->palette().color(QPalette::Window);
        const TColor Expected = TColor(Back.red()) | TColor(Back.green()) << 8 | TColor(Back.blue()) << 16;
        EXPECT_EQ(ICOLoader().BackgroundColor, Expected) << Index;
        EXPECT_EQ(WMFLoader().BackgroundColor, Expected) << Index;
    }
    Form->ApplyColorScheme(1);
}
