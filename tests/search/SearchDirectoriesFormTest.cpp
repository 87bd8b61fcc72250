#include "search/SearchDirectoriesForm.h"

#include "panels/DirectoryView.h"
#include "panels/FileListModel.h"
#include "search/SearchRunner.h"
#include "ui/ValueEdits.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

using namespace tavrolin;
using namespace tavrolin::test;
namespace fs = std::filesystem;

namespace {

TEST(SearchDirectoriesForm, CheckBoxRules)
{
    TSearchDirectoriesForm Form(nullptr);
    EXPECT_FALSE(Form.MaxImageDiffEdit->isEnabled());
    Form.DataCheckBox->click();
    EXPECT_TRUE(Form.SizeCheckBox->isChecked());
    Form.ImageCheckBox->click();
    EXPECT_FALSE(Form.DataCheckBox->isChecked());
    EXPECT_TRUE(Form.MaxImageDiffEdit->isEnabled());
    Form.DataCheckBox->click();
    EXPECT_FALSE(Form.ImageCheckBox->isChecked());
    Form.SizeCheckBox->click();
    EXPECT_FALSE(Form.DataCheckBox->isChecked());
}

TEST(SearchDirectoriesForm, DuplicateGroupsGetIdsAndShadesAndPlainSearchDropsThem)
{
    TTempDir Dir;
    Dir.WriteFile("a/one", "same");
    Dir.WriteFile("b/two", "same");
    Dir.WriteFile("c/three", "other");
    Dir.WriteFile("c/four", "other");
    Dir.WriteFile("lone", "alone here");
    TSearchDirectoriesForm Form(nullptr);
    Form.AddDirectory(QString::fromStdString(Dir.Path().string()));
    Form.AddDirectory(QString::fromStdString(Dir.Path().string()));  // listed once
    EXPECT_EQ(Form.DirListBox->count(), 1);
    Form.DataCheckBox->click();
    Form.StartButtonClick();

    const TFileListModel& Model = Form.ResultFrame->FileListView->Model();
    ASSERT_EQ(Model.Count(), 4);
    const int IdColumn = Model.ColumnOf(lcID);
    ASSERT_EQ(IdColumn, 4);
    // Ranked by name descending: "two" starts group 1, "three" group 2.
    const char* Expected[][2] = {{"b/two", "1"}, {"a/one", "1"}, {"c/three", "2"}, {"c/four", "2"}};
    for (int Row = 0; Row < 4; ++Row) {
        const TFileEntry& Entry = *Model.Entry(Row);
        EXPECT_EQ(Entry.Name, (Dir / Expected[Row][0]).string());
        EXPECT_EQ(Model.data(Model.index(Row, IdColumn)).toString(), QString::fromLatin1(Expected[Row][1]));
        EXPECT_EQ(Entry.Mark, GroupShade(int(Entry.Group)));
        EXPECT_EQ(Model.data(Model.index(Row, 0), Qt::BackgroundRole).value<QColor>(),
                  QColor(Entry.Mark, Entry.Mark, Entry.Mark));
    }
    EXPECT_EQ(Form.ResultFrame->SelectionLabel->text(), QStringLiteral("4 files found"));
    EXPECT_EQ(Form.FocusedPath(), (Dir / "b/two").string());

    Form.DataCheckBox->click();
    Form.SizeCheckBox->click();
    Form.MaskEdit->setText(QStringLiteral("t*"));
    Form.StartButtonClick();
    EXPECT_EQ(Model.ColumnOf(lcID), -1);
    EXPECT_EQ(Model.Count(), 2);
    EXPECT_FALSE(Model.data(Model.index(0, 0), Qt::BackgroundRole).isValid());
    Form.ClearResults();
    EXPECT_EQ(Model.Count(), 0);
}

TEST(SearchDirectoriesForm, SizeLimitsStayExclusiveForFractionalExpressions)
{
    TTempDir Dir;
    Dir.WriteFile("a", std::string(1126, 'a'));
    Dir.WriteFile("b", std::string(1127, 'b'));
    TSearchDirectoriesForm Form(nullptr);
    Form.AddDirectory(QString::fromStdString(Dir.Path().string()));
    const TFileListModel& Model = Form.ResultFrame->FileListView->Model();
    auto Found = [&](const char* Min, const char* Max) {
        Form.MinSizeEdit->setText(QString::fromLatin1(Min));
        Form.MaxSizeEdit->setText(QString::fromLatin1(Max));
        Form.StartButtonClick();
        std::vector<std::string> Names;
        for (int Row = 0; Row < Model.Count(); ++Row)
            Names.push_back(fs::path(Model.Entry(Row)->Name).filename().string());
        std::sort(Names.begin(), Names.end());
        return Names;
    };
    // 1.1*kb is 1126.4: 1126 lies below it, 1127 above it.
    EXPECT_EQ(Found("", "1.1*kb"), std::vector<std::string>{"a"});
    EXPECT_EQ(Found("1.1*kb", ""), std::vector<std::string>{"b"});
    EXPECT_EQ(Found("1126", "1127"), std::vector<std::string>{});
    EXPECT_EQ(Found("1125", "1128"), (std::vector<std::string>{"a", "b"}));
}

TEST(SearchDirectoriesForm, SearchesFoldersWhoseNamesAreNotUtf8)
{
    // A panel showing such a folder hands over its bytes; the text shown cannot keep them.
    TTempDir Dir;
    Dir.WriteFile("x\xff/inside", "1");
    Dir.WriteFile("x\xfe/other", "2");
    TSearchDirectoriesForm Form(nullptr);
    Form.AddDirectory((Dir / "x\xff").string());
    Form.AddDirectory((Dir / "x\xfe").string());
    EXPECT_EQ(Form.DirListBox->count(), 2);
    Form.StartButtonClick();
    const TFileListModel& Model = Form.ResultFrame->FileListView->Model();
    ASSERT_EQ(Model.Count(), 2);
    std::vector<std::string> Paths{Model.Entry(0)->Name, Model.Entry(1)->Name};
    std::sort(Paths.begin(), Paths.end());
    EXPECT_EQ(Paths, (std::vector<std::string>{(Dir / "x\xfe/other").string(), (Dir / "x\xff/inside").string()}));
}

TEST(SearchDirectoriesForm, ShadesAndDifferenceTexts)
{
    EXPECT_EQ(GroupShade(1), 255);
    EXPECT_EQ(GroupShade(2), 203);
    EXPECT_EQ(GroupShade(3), 229);
    EXPECT_EQ(GroupShade(4), 177);
    EXPECT_EQ(DifferenceText(0.4567), QStringLiteral("0.46%"));
    EXPECT_EQ(DifferenceText(12.34), QStringLiteral("12%"));
    EXPECT_EQ(DifferenceText(0), QStringLiteral("0%"));
}

TEST(SearchRunner, CancelEndsTheSearchAndKeepsRowsSoFar)
{
    TTempDir Dir;
    for (int I = 0; I < 200; ++I)
        Dir.WriteFile("d" + std::to_string(I % 20) + "/f" + std::to_string(I), std::string(5000, 'x'));
    TSearchCriteria Criteria;
    Criteria.Directories = {Dir.Path().string()};
    Criteria.Text = "never there";
    TSearchRunner Runner(std::make_unique<TFileSearch>(Criteria));
    Runner.Cancel();
    while (!Runner.Finished())
        Runner.WaitForRows(10);
    EXPECT_TRUE(Runner.Cancelled());
    EXPECT_TRUE(Runner.Error().empty());

    Criteria.Text.clear();
    TSearchRunner Complete(std::make_unique<TFileSearch>(Criteria));
    size_t Rows = 0;
    while (!Complete.Finished()) {
        Complete.WaitForRows(10);
        Rows += Complete.TakeRows().size();
    }
    Rows += Complete.TakeRows().size();
    EXPECT_EQ(Rows, 200u);
}

}  // namespace
