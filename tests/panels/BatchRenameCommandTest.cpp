#include "panels/BatchRenameCommand.h"
#include "panels/DirectoryView.h"
#include "ui/InputQuery.h"
#include "ui/MessageDialog.h"
#include "ui/Settings.h"
#include "ui/SettingsIni.h"

#include "support/TempDir.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>

using namespace tavrolin;
using tavrolin::test::TTempDir;
namespace fs = std::filesystem;

namespace {

// What the mask query showed while the test typed into it.
struct TQuerySeen {
    QString Caption;
    bool OkForBrokenMask = true;
    QString PromptForBrokenMask;
    QString PromptForMask;
    QString FailureMessage;
};

// Types a broken mask, then Mask, and presses OK in the mask query; a message box that
// comes up afterwards is noted and closed. Polls while the command runs its windows.
class TQueryAnswers {
public:
    TQueryAnswers(QString Mask, TQuerySeen& Seen) : Mask(std::move(Mask)), Seen(Seen)
    {
        QObject::connect(&Timer, &QTimer::timeout, [this] { Act(); });
        Timer.start(10);
    }

private:
    void Act()
    {
        QWidget* Modal = QApplication::activeModalWidget();
        if (auto* Form = qobject_cast<TInputQueryForm*>(Modal)) {
            Seen.Caption = Form->windowTitle();
            if (Mask.isEmpty()) {
                Seen.PromptForMask = Form->Edit->text();  // the remembered mask
                Form->CancelButton->click();
                return;
            }
            Form->Edit->setText(QStringLiteral("*\""));
            Seen.OkForBrokenMask = Form->OkButton->isEnabled();
            Seen.PromptForBrokenMask = Form->Prompt->text();
            Form->Edit->setText(Mask);
            Seen.PromptForMask = Form->Prompt->text();
            Form->OkButton->click();
        } else if (Modal) {
            if (auto* Label = Modal->findChild<QLabel*>(QStringLiteral("Message"))) {
                Seen.FailureMessage = Label->text();
                for (QPushButton* Button : Modal->findChildren<QPushButton*>())
                    if (Button->text() == "OK")
                        Button->click();
            }
        }
    }

    QString Mask;
    TQuerySeen& Seen;
    QTimer Timer;
};

class BatchRenameCommand : public testing::Test {
protected:
    void SetUp() override
    {
        SetProgramSetup(std::make_unique<TProgramSetupIni>(QString::fromStdString((Dir / "Tavrolin.ini").string())));
        for (const char* Name : {"work/a.txt", "work/b.txt", "work/IMG_002 b.txt"})
            Dir.WriteFile(Name, Name);
        Frame.OpenPath((Dir / "work").string() + "/");
        Frame.MarkAll(true);
    }
    void TearDown() override { FreeProgramSetup(); }

    std::string OutputFile() const { return (Dir / "Output").string(); }

    TTempDir Dir;
    TDirectoryFrame Frame;
};

}  // namespace

TEST_F(BatchRenameCommand, PreviewThenRenamesAndWritesTheUndoScript)
{
    TQuerySeen Seen;
    TQueryAnswers Answers(QStringLiteral("IMG_:3 *"), Seen);
    RunBatchRenameCommand(Frame, TBatchMode::bmAutoRename, nullptr, [this] { return OutputFile(); });

    EXPECT_EQ(Seen.Caption, "Auto rename");
    EXPECT_FALSE(Seen.OkForBrokenMask);
    EXPECT_TRUE(Seen.PromptForBrokenMask.endsWith("\n\n\"?\"\n\nMask:")) << Seen.PromptForBrokenMask.toStdString();
    EXPECT_TRUE(Seen.PromptForMask.endsWith("\n\n\"IMG_001 a.txt\"\n\nMask:")) << Seen.PromptForMask.toStdString();
    EXPECT_EQ(ProgramSetup()->ReadStringDef("RenameMask", ""), "IMG_:3 *");
    // Rows in list order: a.txt, b.txt, "IMG_002 b.txt"; the second one's new name is taken.
    EXPECT_TRUE(fs::exists(Dir / "work/IMG_001 a.txt"));
    EXPECT_TRUE(fs::exists(Dir / "work/b.txt"));
    EXPECT_EQ(TTempDir::ReadFile(Dir / "work/b.txt"), "work/b.txt");
    EXPECT_EQ(TTempDir::ReadFile(Dir / "work/IMG_003 IMG_002 b.txt"), "work/IMG_002 b.txt");
    EXPECT_TRUE(Seen.FailureMessage.startsWith("1 file could not be renamed\n")) << Seen.FailureMessage.toStdString();
    const std::string Script = TTempDir::ReadFile(OutputFile());
    EXPECT_NE(Script.find("mv -n -- 'IMG_001 a.txt' 'a.txt'\n"), std::string::npos) << Script;
    EXPECT_EQ(fs::status(OutputFile()).permissions() & fs::perms::all, fs::perms(0600));
}

TEST_F(BatchRenameCommand, MoveToSubfoldersRemembersItsMaskForTheRun)
{
    TQuerySeen Seen;
    {
        TQueryAnswers Answers(QStringLiteral("sorted"), Seen);
        RunBatchRenameCommand(Frame, TBatchMode::bmMoveToSubfolders, nullptr, [this] { return OutputFile(); });
    }
    EXPECT_EQ(Seen.Caption, "Move to sub folders");
    EXPECT_TRUE(fs::exists(Dir / "work/sorted/a.txt"));
    EXPECT_TRUE(fs::exists(Dir / "work/sorted/IMG_002 b.txt"));
    EXPECT_TRUE(Seen.FailureMessage.isEmpty());
    EXPECT_FALSE(ProgramSetup()->ValueExists("RenameMask"));

    TQuerySeen Again;
    TQueryAnswers Cancel(QString(), Again);
    Dir.WriteFile("work/c.txt", "c");
    Frame.RefreshPanel();
    Frame.MarkAll(true);
    RunBatchRenameCommand(Frame, TBatchMode::bmMoveToSubfolders, nullptr, [this] { return OutputFile(); });
    EXPECT_EQ(Again.PromptForMask, "sorted");
    EXPECT_TRUE(fs::exists(Dir / "work/c.txt"));
}
