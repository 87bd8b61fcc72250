// The panel's file commands with the real dialogs: a timer plays the user, filling in
// the prompts and pressing the buttons of each box as it comes up.
#include "panels/DirectoryView.h"
#include "ui/ProgressIndicator.h"

#include "PanelTestSupport.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>

using namespace tavrolin;
using namespace tavrolin::test;
namespace fs = std::filesystem;

namespace {

// One step of the user: the text to type into the box's edit (none when empty) and the
// button to press (its caption without "&").
struct TUserStep {
    QString Text;
    QString Button;
};

class TUser {
public:
    TUser(const TUser&) = delete;
    TUser& operator=(const TUser&) = delete;
    TUser(std::initializer_list<TUserStep> Script) : Steps(Script)
    {
        QObject::connect(&Timer, &QTimer::timeout, [this] { Act(); });
        Timer.start(10);
    }
    std::vector<QString> Messages;  // the texts of the boxes answered
    std::size_t Left() const { return Steps.size(); }

private:
    void Act()
    {
        QWidget* Box = QApplication::activeModalWidget();
        if (!Box || qobject_cast<TProgressForm*>(Box) || Steps.empty())
            return;
        const TUserStep Step = Steps.front();
        Steps.pop_front();
        QString Text;
        for (QLabel* Label : Box->findChildren<QLabel*>())
            Text += Label->text();
        Messages.push_back(Text);
        if (!Step.Text.isEmpty())
            if (QLineEdit* Edit = Box->findChild<QLineEdit*>())
                Edit->setText(Step.Text);
        for (QPushButton* Button : Box->findChildren<QPushButton*>())
            if (QString(Button->text()).remove(u'&') == Step.Button) {
                Button->click();
                return;
            }
        ADD_FAILURE() << "no button " << Step.Button.toStdString() << " in " << Text.toStdString();
        Box->close();
    }

    std::deque<TUserStep> Steps;
    QTimer Timer;
};

int RowOf(TDirectoryFrame& Frame, const std::string& Name)
{
    return Frame.FileListView->Model().RowByName(Name, false);
}

TEST(DirectoryViewOperations, RenameInPlaceNeverReplacesUnasked)
{
    TTempDir Dir;
    Dir.WriteFile("a.txt", "a");
    Dir.WriteFile("taken.txt", "taken");
    TDirectoryFrame Frame;
    Frame.OpenPath(Dir.Path().string());
    TFileEntry* Entry = Frame.FileListView->Model().Entry(RowOf(Frame, "a.txt"));
    ASSERT_NE(Entry, nullptr);

    TUser Refuses{{"", "No"}};
    Frame.FileListViewEdited(Entry, QStringLiteral("taken.txt"));
    EXPECT_EQ(Refuses.Left(), 0u);
    EXPECT_TRUE(Refuses.Messages.at(0).contains("A file with that name already exists, overwrite"));
    EXPECT_EQ(TTempDir::ReadFile(Dir / "taken.txt"), "taken");
    EXPECT_EQ(Entry->Name, "a.txt");

    Frame.FileListViewEdited(Entry, QStringLiteral("b.doc"));
    EXPECT_TRUE(fs::exists(Dir / "b.doc"));
    EXPECT_FALSE(fs::exists(Dir / "a.txt"));
    EXPECT_EQ(Entry->Name, "b.doc");
    EXPECT_EQ(Entry->ExtensionText(), "DOC");

    TUser Replaces{{"", "Yes"}};
    const int RowsBefore = Frame.FileListView->Model().Count();
    Frame.FileListViewEdited(Entry, QStringLiteral("taken.txt"));
    EXPECT_EQ(TTempDir::ReadFile(Dir / "taken.txt"), "a");
    EXPECT_FALSE(fs::exists(Dir / "b.doc"));
    EXPECT_GE(RowOf(Frame, "taken.txt"), 0);
    EXPECT_LT(RowOf(Frame, "b.doc"), 0);
    EXPECT_EQ(Frame.FileListView->Model().Count(), RowsBefore - 1);
}

TEST(DirectoryViewOperations, RenameRefusesNamesThatAreNotNames)
{
    TTempDir Dir;
    Dir.WriteFile("a.txt", "a");
    Dir.MakeDir("sub");
    TDirectoryFrame Frame;
    Frame.OpenPath(Dir.Path().string());
    TFileEntry* Entry = Frame.FileListView->Model().Entry(RowOf(Frame, "a.txt"));
    ASSERT_NE(Entry, nullptr);
    for (const QString& Name : {QStringLiteral("sub/x.txt"), QStringLiteral(".."), QString::fromUtf8("b\0c", 3)}) {
        TUser User{{"", "OK"}};
        Frame.FileListViewEdited(Entry, Name);
        EXPECT_EQ(User.Left(), 0u) << Name.toStdString();
        ASSERT_FALSE(User.Messages.empty());
        EXPECT_TRUE(User.Messages[0].startsWith("Unable to rename \"a.txt\".")) << User.Messages[0].toStdString();
        EXPECT_EQ(TTempDir::ReadFile(Dir / "a.txt"), "a");
        EXPECT_EQ(Entry->Name, "a.txt");
    }
    EXPECT_FALSE(fs::exists(Dir / "sub" / "x.txt"));
    EXPECT_FALSE(fs::exists(Dir / "b"));
}

TEST(DirectoryViewOperations, RenamedRowTakesItsPlaceAndKeepsTheFocus)
{
    TTempDir Dir;
    Dir.WriteFile("a.txt", "a");
    Dir.WriteFile("m.txt", "m");
    TDirectoryFrame Frame;
    Frame.OpenPath(Dir.Path().string(), "a.txt");
    TFileEntry* Entry = Frame.FileListView->FocusedEntry();
    ASSERT_NE(Entry, nullptr);
    ASSERT_EQ(Entry->Name, "a.txt");

    Frame.FileListViewEdited(Entry, QStringLiteral("z.doc"));
    ASSERT_TRUE(fs::exists(Dir / "z.doc"));
    EXPECT_GT(RowOf(Frame, "z.doc"), RowOf(Frame, "m.txt"));
    ASSERT_NE(Frame.FileListView->FocusedEntry(), nullptr);
    EXPECT_EQ(Frame.FileListView->FocusedEntry()->Name, "z.doc");

    // The next refresh meets the row under its new name: nothing is dropped or re-added.
    Dir.WriteFile("b.txt", "b");
    Frame.RefreshEntries();
    EXPECT_TRUE(WaitUntil([&] { return RowOf(Frame, "b.txt") >= 0; }));
    EXPECT_EQ(Frame.FileListView->FocusedEntry(), Entry);
    EXPECT_EQ(Frame.FileListView->Model().Count(), 4);
}

std::vector<std::string> MarkedNames(TDirectoryFrame& Frame)
{
    std::vector<std::string> Names;
    for (const TPanelItem& Item : Frame.MarkedItems())
        Names.push_back(Item.Name);
    std::sort(Names.begin(), Names.end());
    return Names;
}

TEST(DirectoryViewOperations, MaskSelectAndQuickSearch)
{
    TTempDir Dir;
    for (const char* Name : {"a.txt", "b.jpg", "c.txt", "noext"})
        Dir.WriteFile(Name, "x");
    TDirectoryFrame Frame;
    Frame.SetCheckBoxes(true);
    Frame.OpenPath(Dir.Path().string(), "b.jpg");
    const struct {
        int Mode;
        const char* Mask;
        std::vector<std::string> Marked;
    } Steps[] = {
        {+1, "*.txt", {"a.txt", "c.txt"}},
        {+1, "*.", {"a.txt", "c.txt", "noext"}},
        {-1, "C*", {"a.txt", "noext"}},
        {0, "*.*", {"b.jpg", "c.txt"}},
    };
    for (const auto& Step : Steps) {
        TUser User{{QString::fromLatin1(Step.Mask), "OK"}};
        Frame.MaskSelect(Step.Mode);
        EXPECT_EQ(User.Left(), 0u) << Step.Mask;
        EXPECT_EQ(MarkedNames(Frame), Step.Marked) << Step.Mask;
    }
    // The first select moved the focus from the unmarked b.jpg to a.txt, and selected it.
    Frame.MarkAll(false);
    Frame.FileListView->FocusRow(RowOf(Frame, "b.jpg"), true);
    {
        TUser User{{"*.txt", "OK"}};
        Frame.MaskSelect(+1);
    }
    EXPECT_EQ(Frame.FileListView->FocusedEntry()->Name, "a.txt");
    EXPECT_TRUE(Frame.FileListView->IsSelected(RowOf(Frame, "a.txt")));

    // Quick search focuses the first match while typing; Cancel goes back.
    const struct {
        const char* Typed;
        const char* Button;
        const char* Focused;
    } Searches[] = {{"EXT", "OK", "noext"}, {"c.t", "Cancel", "noext"}};
    for (const auto& Search : Searches) {
        TUser User{{QString::fromLatin1(Search.Typed), QString::fromLatin1(Search.Button)}};
        Frame.QuickSearch();
        EXPECT_EQ(User.Left(), 0u) << Search.Typed;
        EXPECT_EQ(Frame.FileListView->FocusedEntry()->Name, Search.Focused) << Search.Typed;
    }
}

TEST(DirectoryViewOperations, DeleteOfTheFocusedRowLeavesNothingMarked)
{
    TTempDir Dir;
    Dir.WriteFile("one.txt", "1");
    Dir.WriteFile("two.txt", "2");
    TDirectoryFrame Frame;
    Frame.OpenPath(Dir.Path().string(), "one.txt");
    TUser Confirms{{"", "Yes"}};
    Frame.DeleteItems(false);
    EXPECT_EQ(Confirms.Left(), 0u);
    EXPECT_TRUE(Confirms.Messages.at(0).contains("Delete \"one.txt\" from"));
    EXPECT_FALSE(fs::exists(Dir / "one.txt"));
    EXPECT_LT(RowOf(Frame, "one.txt"), 0);
    EXPECT_EQ(Frame.SelectedCount(), 0);
}

TEST(DirectoryViewOperations, CheckedRowsComeIntoViewAndDeleteGivesTheFocusBack)
{
    TTempDir Dir;
    for (const char* Name : {"src/a.txt", "src/b.txt", "src/c.txt"})
        Dir.WriteFile(Name, "x");
    Dir.MakeDir("dst");
    TDirectoryFrame Frame;
    Frame.SetCheckBoxes(true);
    Frame.OpenPath((Dir / "src").string(), "a.txt");
    Frame.SetRowMarked(RowOf(Frame, "b.txt"), true);
    {
        TUser User{{"../dst", "OK"}};
        Frame.CopyItems("proposal", false);
        EXPECT_EQ(User.Left(), 0u);
    }
    EXPECT_TRUE(fs::exists(Dir / "dst" / "b.txt"));
    EXPECT_EQ(Frame.FileListView->FocusedEntry()->Name, "b.txt");

    Frame.FileListView->FocusRow(RowOf(Frame, "a.txt"), false);
    Frame.SetRowMarked(RowOf(Frame, "c.txt"), true);
    TUser Confirms{{"", "Yes"}};
    Frame.DeleteItems(false);
    EXPECT_EQ(Confirms.Left(), 0u);
    EXPECT_FALSE(fs::exists(Dir / "src" / "c.txt"));
    EXPECT_EQ(Frame.FileListView->FocusedEntry()->Name, "a.txt");
}

TEST(DirectoryViewOperations, CopyAsksForTheDestinationAndUnmarksCopiedRows)
{
    TTempDir Dir;
    Dir.WriteFile("src/a.txt", "a");
    Dir.WriteFile("src/b.txt", "b");
    Dir.WriteFile("dst/b.txt", "old");
    TDirectoryFrame Frame;
    Frame.OpenPath((Dir / "src").string());
    Frame.SetRowMarked(RowOf(Frame, "a.txt"), true);
    Frame.SetRowMarked(RowOf(Frame, "b.txt"), true);
    TUser User{{"../dst", "OK"}, {"", "No"}};
    Frame.CopyItems("proposal", false);
    EXPECT_EQ(User.Left(), 0u);
    EXPECT_TRUE(User.Messages.at(1).contains("Overwrite"));
    EXPECT_EQ(TTempDir::ReadFile(Dir / "dst" / "a.txt"), "a");
    EXPECT_EQ(TTempDir::ReadFile(Dir / "dst" / "b.txt"), "old");
    // The skipped row stays marked.
    EXPECT_FALSE(Frame.IsRowMarked(RowOf(Frame, "a.txt")));
    EXPECT_TRUE(Frame.IsRowMarked(RowOf(Frame, "b.txt")));

    TUser Moves{{QString::fromStdString((Dir / "dst").string()) + "/*.bak", "OK"}};
    Frame.MoveItems("proposal", false);
    EXPECT_TRUE(fs::exists(Dir / "dst" / "b.bak"));
    EXPECT_LT(RowOf(Frame, "b.txt"), 0);
    EXPECT_TRUE(fs::exists(Dir / "src" / "a.txt"));
}

TEST(DirectoryViewOperations, MakeDirectoryAddsAndFocusesTheRow)
{
    TTempDir Dir;
    TDirectoryFrame Frame;
    Frame.OpenPath(Dir.Path().string());
    TUser User{{"fresh", "OK"}};
    Frame.MakeDirectory();
    EXPECT_TRUE(fs::is_directory(Dir / "fresh"));
    ASSERT_GE(RowOf(Frame, "fresh"), 0);
    EXPECT_EQ(Frame.FileListView->FocusedIndex(), RowOf(Frame, "fresh"));
}

}  // namespace
