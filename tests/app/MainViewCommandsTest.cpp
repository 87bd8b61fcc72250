#include "app/Main.h"
#include "app/MainViewCommands.h"
#include "panels/DirectoryView.h"
#include "panels/DirectoryViewUtils.h"
#include "ui/Settings.h"
#include "ui/SettingsIni.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

using namespace tavrolin;

TEST(ResolveEditorProgram, AbsoluteRelativeOrOnTheSearchPath)
{
    const std::pair<QString, QString> Cases[] = {
        {"/usr/bin/vim", "/usr/bin/vim"},
        {"gedit", "gedit"},
        {"tools/edit.sh", "/opt/tavrolin/tools/edit.sh"},
    };
    for (const auto& [Editor, Program] : Cases)
        EXPECT_EQ(ResolveEditorProgram(Editor, QStringLiteral("/opt/tavrolin/")), Program);
}

namespace {

class PaneCommandsTest : public testing::Test {
protected:
    void SetUp() override
    {
        chmod(Dir.MakeDir("run").c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", (Dir / "run").c_str(), 1);
        SetProgramSetup(std::make_unique<TProgramSetupIni>(QString::fromStdString((Dir / "Tavrolin.ini").string())));
        Dir.WriteFile("a/one.txt", "1");
        Dir.WriteFile("b/two.txt", "2");
        Form = std::make_unique<TMainForm>(QStringList{});
        Form->show();
        ASSERT_NE(Form->LeftPanel, nullptr);
        ASSERT_NE(Form->RightPanel, nullptr);
        Form->LeftPanel->OpenPath(A);
        Form->RightPanel->OpenPath(B);
        Form->SetActiveFrame(Form->LeftPanel);
    }
    void TearDown() override
    {
        Form.reset();
        FreeProgramSetup();
        unsetenv("XDG_RUNTIME_DIR");
    }
    void Trigger(const char* Name)
    {
        QAction& Action = Form->Actions().Get(Name);
        ASSERT_TRUE(Action.isEnabled()) << Name;
        Action.trigger();
    }

    test::TTempDir Dir;
    const std::string A = AddTrailingDelimiter((Dir / "a").string());
    const std::string B = AddTrailingDelimiter((Dir / "b").string());
    std::unique_ptr<TMainForm> Form;
};

}  // namespace

TEST_F(PaneCommandsTest, ViewSameDirectoryOpensTheOtherPanesFolder)
{
    Trigger("ViewSameDirAction");
    EXPECT_EQ(Form->LeftPanel->Directory(), B);
    EXPECT_EQ(Form->RightPanel->Directory(), B);
}

TEST_F(PaneCommandsTest, SwapDirectoriesExchangesThePanes)
{
    Trigger("SwapDirectoriesAction");
    EXPECT_EQ(Form->LeftPanel->Directory(), B);
    EXPECT_EQ(Form->RightPanel->Directory(), A);
    Form->RightPanel->ShowDriveList(false);
    Trigger("SwapDirectoriesAction");
    EXPECT_TRUE(Form->LeftPanel->DriveListShown());
    EXPECT_EQ(Form->RightPanel->Directory(), B);
}

TEST_F(PaneCommandsTest, ChangeAPanesDriveShowsItsDriveList)
{
    Trigger("ChangeRightDriveAction");
    EXPECT_TRUE(Form->RightPanel->DriveListShown());
    EXPECT_FALSE(Form->LeftPanel->DriveListShown());
    Trigger("ChangeLeftDriveAction");
    EXPECT_TRUE(Form->LeftPanel->DriveListShown());
}

TEST_F(PaneCommandsTest, SortActionsToggleTheDirectionOfTheCurrentColumn)
{
    const TFileListModel& Model = Form->LeftPanel->FileListView->Model();
    struct TStep {
        const char* Action;
        TFileListColumn SortBy;
        bool Reverse;
    };
    const TStep Steps[] = {
        {"SortByNameAction", lcName, false},
        {"SortByNameAction", lcName, true},
        {"SortBySizeAction", lcSize, false},
        {"SortBySizeAction", lcSize, true},
        {"SortByModifiedAction", lcModified, false},
    };
    Trigger("SortBySizeAction");
    for (const TStep& Step : Steps) {
        Trigger(Step.Action);
        EXPECT_EQ(Model.SortBy(), Step.SortBy) << Step.Action;
        EXPECT_EQ(Model.ReverseSort(), Step.Reverse) << Step.Action;
    }
}
