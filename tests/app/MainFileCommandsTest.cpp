// The main window's file commands as a user runs them: the panel an operation started
// from stays the active one, with its cursor on the same row or, when that row went
// away, on the row that took its place.
#include "app/Main.h"
#include "panels/DirectoryView.h"
#include "ui/ProgressIndicator.h"
#include "ui/Settings.h"
#include "ui/SettingsIni.h"

#include "support/TempDir.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

using namespace tavrolin;
namespace fs = std::filesystem;

namespace {

// Presses the button captioned Caption (without "&") of every question box that comes up.
class TAnswerAll {
public:
    explicit TAnswerAll(QString Caption) : Caption(std::move(Caption))
    {
        QObject::connect(&Timer, &QTimer::timeout, [this] { Act(); });
        Timer.start(10);
    }
    int Answered = 0;

private:
    void Act()
    {
        QWidget* Box = QApplication::activeModalWidget();
        if (!Box || qobject_cast<TProgressForm*>(Box))
            return;
        for (QPushButton* Button : Box->findChildren<QPushButton*>())
            if (QString(Button->text()).remove(u'&') == Caption) {
                ++Answered;
                Button->click();
                return;
            }
    }

    QString Caption;
    QTimer Timer;
};

class MainFileCommandsTest : public testing::Test {
protected:
    void SetUp() override
    {
        const fs::path Runtime = Dir.MakeDir("run");
        chmod(Runtime.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", Runtime.c_str(), 1);
        for (const char* Name : {"left/a.txt", "left/b.txt", "left/c.txt", "right/keep.txt", "right/old.txt"})
            Dir.WriteFile(Name, Name);
        SetProgramSetup(std::make_unique<TProgramSetupIni>(QString::fromStdString((Dir / "Tavrolin.ini").string())));
        ProgramSetup()->WriteString("Directory1", QString::fromStdString((Dir / "left").string() + "/"));
        ProgramSetup()->WriteString("Directory2", QString::fromStdString((Dir / "right").string() + "/"));
        // Started in the right folder: the right pane shows the current directory.
        Started = fs::current_path();
        fs::current_path(Dir / "right");
        Form = std::make_unique<TMainForm>(QStringList{});
        Form->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        Form.reset();
        FreeProgramSetup();
        fs::current_path(Started);
    }

    // Makes the pane active with its cursor on Name.
    void Focus(TDirectoryFrame& Panel, const std::string& Name)
    {
        QApplication::setActiveWindow(Form.get());
        Panel.FileListView->setFocus();
        Panel.FileListView->FocusRow(Panel.FileListView->Model().RowByName(Name, false), false);
        QApplication::processEvents();
    }
    std::string FocusedName(TDirectoryFrame& Panel) const
    {
        const TFileEntry* Entry = Panel.FileListView->FocusedEntry();
        return Entry ? Entry->Name : std::string();
    }

    test::TTempDir Dir;
    fs::path Started;
    std::unique_ptr<TMainForm> Form;
};

}  // namespace

TEST_F(MainFileCommandsTest, TheActivePanelKeepsTheFocusAfterAnOperation)
{
    struct TCase {
        const char* Action;
        const char* Answer;
        int Pane;
        const char* Focused;
        const char* FocusedAfter;
    };
    const TCase Cases[] = {
        {"CopyAction", "OK", 1, "b.txt", "b.txt"},
        {"CopyAction", "Cancel", 2, "old.txt", "old.txt"},
        {"DeleteAction", "Yes", 1, "b.txt", "c.txt"},  // the next row takes the cursor
        {"DeleteAction", "No", 2, "old.txt", "old.txt"},
        {"MoveAction", "OK", 2, "old.txt", "keep.txt"},  // the last row: the one above
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(std::string(Case.Action) + " answered " + Case.Answer);
        TDirectoryFrame& Panel = *(Case.Pane == 1 ? Form->LeftPanel : Form->RightPanel);
        Focus(Panel, Case.Focused);
        ASSERT_EQ(Form->ActivePane(), Case.Pane);
        {
            TAnswerAll User(QString::fromUtf8(Case.Answer));
            Form->Actions().Get(Case.Action).trigger();
            QApplication::processEvents();
            EXPECT_GE(User.Answered, 1);
        }
        // The window system gives the main window back its activation.
        QApplication::setActiveWindow(Form.get());
        QApplication::processEvents();
        EXPECT_EQ(Form->ActivePane(), Case.Pane);
        QWidget* Focused = QApplication::focusWidget();
        EXPECT_TRUE(Focused == Panel.FileListView || Panel.FileListView->isAncestorOf(Focused));
        EXPECT_EQ(FocusedName(Panel), Case.FocusedAfter);
    }
    EXPECT_TRUE(fs::exists(Dir / "right" / "b.txt"));
    EXPECT_FALSE(fs::exists(Dir / "left" / "b.txt"));
    EXPECT_TRUE(fs::exists(Dir / "left" / "old.txt"));
}
