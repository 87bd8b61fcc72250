#include "app/CompareDirsSetup.h"
#include "app/Main.h"
#include "panels/DirectoryView.h"
#include "ui/Settings.h"
#include "ui/SettingsIni.h"

#include "support/TempDir.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <sys/stat.h>

using namespace tavrolin;
using tavrolin::test::TTempDir;
namespace fs = std::filesystem;

namespace {

// Answers the windows of a command: the options dialog with the chosen boxes, every
// message box by the button captioned Caption (else its first one); the texts seen are
// kept.
class TCommandAnswers {
public:
    TCommandAnswers(bool Modified, bool Size, bool Data, QString Caption = QStringLiteral("OK"))
        : Modified(Modified), Size(Size), Data(Data), Caption(std::move(Caption))
    {
        QObject::connect(&Timer, &QTimer::timeout, [this] { Act(); });
        Timer.start(10);
    }
    std::vector<std::string> Messages;

private:
    void Act()
    {
        QWidget* Modal = QApplication::activeModalWidget();
        if (auto* Setup = qobject_cast<TCompareViewsSetup*>(Modal)) {
            Setup->ModifiedCheckBox->setChecked(Modified);
            Setup->SizeCheckBox->setChecked(Size);
            Setup->DataCheckBox->setChecked(Data);
            Setup->OKBtn->click();
        } else if (Modal) {
            auto* Label = Modal->findChild<QLabel*>(QStringLiteral("Message"));
            if (!Label)
                return;
            Messages.push_back(Label->text().toStdString());
            const QList<QPushButton*> Buttons = Modal->findChildren<QPushButton*>();
            for (QPushButton* Button : Buttons)
                if (QString(Button->text()).remove(u'&') == Caption) {
                    Button->click();
                    return;
                }
            if (!Buttons.isEmpty())
                Buttons.front()->click();
        }
    }
    bool Modified, Size, Data;
    QString Caption;
    QTimer Timer;
};

class CompareCommands : public testing::Test {
protected:
    void SetUp() override
    {
        const fs::path Runtime = Dir.MakeDir("run");
        chmod(Runtime.c_str(), 0700);
        if (const char* Old = std::getenv("XDG_RUNTIME_DIR"))
            OldRuntime = Old;
        setenv("XDG_RUNTIME_DIR", Runtime.c_str(), 1);
        setenv("XDG_DATA_HOME", Dir.MakeDir("data").c_str(), 1);
        SetProgramSetup(std::make_unique<TProgramSetupIni>(QString::fromStdString((Dir / "Tavrolin.ini").string())));
        Form = std::make_unique<TMainForm>(QStringList{});
        Form->show();
        QApplication::processEvents();
        ASSERT_TRUE(Form->LeftPanel && Form->RightPanel);
    }
    void TearDown() override
    {
        Form.reset();
        FreeProgramSetup();
        unsetenv("XDG_DATA_HOME");
        if (OldRuntime.empty())
            unsetenv("XDG_RUNTIME_DIR");
        else
            setenv("XDG_RUNTIME_DIR", OldRuntime.c_str(), 1);
    }
    void Show(const std::string& Left, const std::string& Right)
    {
        Form->LeftPanel->OpenPath((Dir / Left).string() + "/");
        Form->RightPanel->OpenPath((Dir / Right).string() + "/");
        Form->SetActiveFrame(Form->LeftPanel);
    }
    static std::set<std::string> Marked(const TDirectoryFrame& Panel)
    {
        std::set<std::string> Names;
        for (const TPanelItem& Item : Panel.MarkedItems())
            Names.insert(Item.Name);
        return Names;
    }
    void Trigger(const char* Action) { Form->Actions().Get(Action).trigger(); }

    TTempDir Dir;
    std::string OldRuntime;
    std::unique_ptr<TMainForm> Form;
};

}  // namespace

TEST_F(CompareCommands, CompareDirectoriesMarksWhatDiffers)
{
    for (const char* Name : {"l/same", "r/same", "l/left-only", "r/right-only"})
        Dir.WriteFile(Name, "12345");
    Dir.WriteFile("l/content", "aaaaa");
    Dir.WriteFile("r/content", "aaaab");
    Dir.WriteFile("l/size", "1");
    Dir.WriteFile("r/size", "22");
    Show("l", "r");
    {
        TCommandAnswers Answers(false, true, true);
        Trigger("CompareDirectoriesAction");
        EXPECT_TRUE(Answers.Messages.empty());
    }
    EXPECT_EQ(Marked(*Form->LeftPanel), (std::set<std::string>{"left-only", "content", "size"}));
    EXPECT_EQ(Marked(*Form->RightPanel), (std::set<std::string>{"right-only", "content", "size"}));
    {
        // By size alone the equal-sized files with other contents are alike.
        TCommandAnswers Answers(false, true, false);
        Trigger("CompareDirectoriesAction");
    }
    EXPECT_EQ(Marked(*Form->LeftPanel), (std::set<std::string>{"left-only", "size"}));

    Dir.WriteFile("r2/same", "12345");
    Show("r2", "r2");
    TCommandAnswers Answers(true, true, true);
    Trigger("CompareDirectoriesAction");
    EXPECT_EQ(Answers.Messages, (std::vector<std::string>{"No differences found"}));
    EXPECT_TRUE(Marked(*Form->LeftPanel).empty());
}

TEST_F(CompareCommands, CompareFocusedFilesWithoutATool)
{
    Dir.WriteFile("l/a", "same bytes");
    Dir.WriteFile("r/b", "same bytes");
    Dir.WriteFile("r/c", "other byte");
    Show("l", "r");
    TCommandAnswers Answers(false, false, false);
    Form->LeftPanel->FileListView->FocusRow(Form->LeftPanel->FileListView->Model().RowByName("a", false), false);
    for (const char* Other : {"b", "c"}) {
        Form->RightPanel->FileListView->FocusRow(Form->RightPanel->FileListView->Model().RowByName(Other, false), false);
        Trigger("CompareFilesAction");
    }
    EXPECT_EQ(Answers.Messages, (std::vector<std::string>{"The files are identical", "File contents is different"}));
}

TEST_F(CompareCommands, SynchronizeAsksThenReportsAndKeepsTheLog)
{
    Dir.WriteFile("src/new", "new");
    Dir.WriteFile("src/sub/deep", "deep");
    Dir.WriteFile("dst/extra", "extra");
    Dir.WriteFile("dst/sub/old", "old");
    Show("src", "dst");
    {
        // "No": the top level only.
        TCommandAnswers Answers(false, false, false, QStringLiteral("No"));
        Trigger("SynchronizeDirectoriesAction");
        ASSERT_EQ(Answers.Messages.size(), 2u);
        EXPECT_NE(Answers.Messages[0].find("Do you wish to include subdirectories?"), std::string::npos);
        EXPECT_EQ(Answers.Messages[1], "1 file updated and 1 deleted.");
    }
    EXPECT_TRUE(fs::exists(Dir / "dst/new"));
    EXPECT_FALSE(fs::exists(Dir / "dst/extra"));
    EXPECT_TRUE(fs::exists(Dir / "dst/sub/old"));
    const fs::path Output = fs::path(Form->TempFolder.toStdString()) / "Output";
    EXPECT_EQ(TTempDir::ReadFile(Output),
              "Copy " + (Dir / "dst/new").string() + "\nDelete " + (Dir / "dst/extra").string() +
                  "\n\n1 file updated and 1 deleted.\n");

    // Into the source's own folder: refused before anything changes.
    Show("src", "src/sub");
    TCommandAnswers Answers(false, false, false, QStringLiteral("Yes"));
    Trigger("SynchronizeDirectoriesAction");
    EXPECT_TRUE(fs::exists(Dir / "src/sub/deep"));
    ASSERT_EQ(Answers.Messages.size(), 2u);
    EXPECT_EQ(Answers.Messages[1], "The destination directory is inside the source directory");
}
