#include "app/Main.h"
#include "panels/DirectoryView.h"
#include "ui/Settings.h"
#include "ui/SettingsIni.h"
#include "viewer/FileView.h"

#include "support/TempDir.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

using namespace tavrolin;

namespace {

class SplitViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        const auto Run = Dir.MakeDir("run");
        chmod(Run.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", Run.c_str(), 1);
        Left = Dir.MakeDir("left").string() + "/";
        Right = Dir.MakeDir("right").string() + "/";
        Dir.WriteFile("left/a.txt", "first");
        Dir.WriteFile("left/b.txt", "second");
        Dir.WriteFile("right/c.txt", "third");
        auto Store = std::make_unique<TProgramSetupIni>(QString::fromStdString((Dir / "Tavrolin.ini").string()));
        Store->WriteString(QStringLiteral("Directory1"), QString::fromStdString(Left));
        Store->WriteString(QStringLiteral("Directory2"), QString::fromStdString(Right));
        SetProgramSetup(std::move(Store));
        Form = std::make_unique<TMainForm>(QStringList());
        Form->show();
        QApplication::processEvents();
        ASSERT_TRUE(Form->LeftPanel && Form->RightPanel);
        Form->LeftPanel->OpenPath(Left, "a.txt");
        Form->RightPanel->OpenPath(Right);
        Form->SetActiveFrame(Form->LeftPanel);
    }
    void TearDown() override
    {
        Form.reset();
        FreeProgramSetup();
    }
    QStringList ViewMenuTitles() const
    {
        QStringList Titles;
        for (QAction* Top : Form->MainMenu->actions())
            if (Top->menu() && PlainCaption(Top->text()) == u"View")
                for (QAction* Item : Top->menu()->actions())
                    Titles << Item->text();
        return Titles;
    }

    test::TTempDir Dir;
    std::string Left, Right;
    std::unique_ptr<TMainForm> Form;
};

TEST_F(SplitViewTest, TheOtherPaneFollowsTheActivePanelAndComesBack)
{
    Form->Actions().Get("ViewFileSplitAction").trigger();
    ASSERT_TRUE(Form->SplitView);
    EXPECT_EQ(Form->RightPanel, nullptr);
    auto* Viewer = qobject_cast<TFileViewFrame*>(Form->RightFrame);
    ASSERT_TRUE(Viewer);
    EXPECT_EQ(Form->LeftPanel->Viewer(), Viewer);
    EXPECT_EQ(Viewer->FileName(), Left + "a.txt");
    EXPECT_EQ(Viewer->ViewKind(), vkText);
    EXPECT_TRUE(Form->Actions().Get("ViewFileSplitAction").isChecked());
    EXPECT_FALSE(Form->Actions().Get("CompareFilesAction").isEnabled());
    EXPECT_FALSE(Form->Actions().Get("CompareDirectoriesAction").isEnabled());
    EXPECT_TRUE(ViewMenuTitles().contains(QStringLiteral("File viewer")));

    TFileListView& List = *Form->LeftPanel->FileListView;
    List.FocusRow(List.Model().RowByName("b.txt", true), true);
    EXPECT_EQ(Viewer->FileName(), Left + "b.txt");

    Form->Actions().Get("ViewFileSplitAction").trigger();
    EXPECT_FALSE(Form->SplitView);
    ASSERT_TRUE(Form->RightPanel);
    EXPECT_EQ(Form->RightPanel->Directory(), Right);
    EXPECT_EQ(Form->LeftPanel->Viewer(), nullptr);
    EXPECT_FALSE(ViewMenuTitles().contains(QStringLiteral("File viewer")));
    EXPECT_FALSE(Form->Actions().Get("ViewFileSplitAction").isChecked());
}

TEST_F(SplitViewTest, ChangingTheViewersDriveEndsSplitViewOnTheDriveList)
{
    Form->Actions().Get("ViewFileSplitAction").trigger();
    ASSERT_TRUE(Form->SplitView);
    Form->Actions().Get("ChangeRightDriveAction").trigger();
    EXPECT_FALSE(Form->SplitView);
    ASSERT_TRUE(Form->RightPanel);
    EXPECT_TRUE(Form->RightPanel->DriveListShown());
}

TEST_F(SplitViewTest, ViewOpensAWindowThatFollowsUnlessAViewerIsAttached)
{
    Form->Actions().Get("ViewFileAction").trigger();
    TFileViewForm* First = nullptr;
    for (QWidget* Window : QApplication::topLevelWidgets())
        if (auto* Viewer = qobject_cast<TFileViewForm*>(Window); Viewer && Viewer->isVisible())
            First = Viewer;
    ASSERT_TRUE(First);
    EXPECT_EQ(Form->LeftPanel->Viewer(), First->Frame);
    EXPECT_EQ(First->Frame->FileName(), Left + "a.txt");
    EXPECT_EQ(First->windowTitle(), QString::fromStdString(Left + "a.txt"));
    EXPECT_EQ(First->geometry(), Form->geometry());
    // A second window shows the file only; the first one keeps following.
    Form->Actions().Get("ViewFileAction").trigger();
    EXPECT_EQ(Form->LeftPanel->Viewer(), First->Frame);
    First->close();  // deletes itself and detaches
    QApplication::processEvents();
    EXPECT_EQ(Form->LeftPanel->Viewer(), nullptr);
}

}  // namespace
