#include "app/ConsoleCommands.h"
#include "app/Main.h"
#include "containers/ContainerOpener.h"
#include "panels/DirectoryView.h"
#include "ui/Settings.h"
#include "ui/SettingsIni.h"

#include "support/FtpServer.h"
#include "support/TempDir.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

using namespace tavrolin;
using tavrolin::test::TTempDir;
namespace fs = std::filesystem;

namespace {

void RunEventLoopFor(int Milliseconds)
{
    QEventLoop Loop;
    QTimer::singleShot(Milliseconds, &Loop, &QEventLoop::quit);
    Loop.exec();
}

// The main window on a folder of its own, with its private folder in the test's folder.
class ConsoleCommands : public testing::Test {
protected:
    void SetUp() override
    {
        const fs::path Run = Dir.MakeDir("run");
        chmod(Run.c_str(), 0700);
        if (const char* Old = std::getenv("XDG_RUNTIME_DIR"))
            OldRuntime = Old;
        setenv("XDG_RUNTIME_DIR", Run.c_str(), 1);
        SetProgramSetup(std::make_unique<TProgramSetupIni>(QString::fromStdString((Dir / "Tavrolin.ini").string())));
        Dir.WriteFile("work/it's $(x).txt", "");
        Form = std::make_unique<TMainForm>(QStringList{});
        Form->show();
        RunEventLoopFor(100);
        ASSERT_TRUE(Form->ActiveFrame());
        Form->ActiveFrame()->OpenPath((Dir / "work").string() + "/");
    }
    void TearDown() override
    {
        Form.reset();
        FreeProgramSetup();
        if (OldRuntime.empty())
            unsetenv("XDG_RUNTIME_DIR");
        else
            setenv("XDG_RUNTIME_DIR", OldRuntime.c_str(), 1);
    }

    void Enter(const QString& Line, Qt::KeyboardModifiers Modifiers)
    {
        Form->CommandEdit->setEditText(Line);
        QKeyEvent Event(QEvent::KeyPress, Qt::Key_Return, Modifiers);
        QApplication::sendEvent(Form->CommandEdit->lineEdit(), &Event);
    }

    std::string WaitForOutput(const std::string& Ending)
    {
        const fs::path Output = fs::path(Form->TempFolder.toStdString()) / "Output";
        QElapsedTimer Timer;
        Timer.start();
        std::string Text;
        while (Timer.elapsed() < 10000) {
            if (fs::exists(Output) && (Text = TTempDir::ReadFile(Output)).find(Ending) != std::string::npos)
                break;
            RunEventLoopFor(20);
        }
        return Text;
    }

    TTempDir Dir;
    std::string OldRuntime;
    std::unique_ptr<TMainForm> Form;
};

}  // namespace

TEST_F(ConsoleCommands, ShiftEnterRunsTheShellInTheActiveFolderAndKeepsTheHistory)
{
    // Ctrl+J adds the focused name quoted for the shell.
    TDirectoryFrame& Panel = *Form->ActiveFrame();
    Panel.FileListView->FocusRow(Panel.FileListView->Model().RowByName("it's $(x).txt", false), true);
    Form->CommandEdit->setEditText(QStringLiteral("ls"));
    QKeyEvent CtrlJ(QEvent::KeyPress, Qt::Key_J, Qt::ControlModifier);
    QApplication::sendEvent(Panel.FileListView->ActiveView(), &CtrlJ);
    EXPECT_EQ(Form->CommandEdit->currentText(), QStringLiteral("ls 'it'\\''s $(x).txt'"));

    Enter(Form->CommandEdit->currentText() + "; echo end", Qt::ShiftModifier);
    EXPECT_EQ(WaitForOutput("end\n"), "it's $(x).txt\nend\n");
    EXPECT_TRUE(Form->CommandEdit->currentText().isEmpty());
    Enter(QStringLiteral("echo second"), Qt::ShiftModifier);
    EXPECT_EQ(WaitForOutput("second\n"), "second\n");
    Enter(QStringLiteral("echo second"), Qt::ShiftModifier);
    ASSERT_EQ(Form->CommandEdit->count(), 2);
    EXPECT_EQ(Form->CommandEdit->itemText(0), QStringLiteral("echo second"));

    // Blanks only: nothing runs, nothing is added.
    Enter(QStringLiteral("   "), Qt::ShiftModifier);
    EXPECT_EQ(Form->CommandEdit->count(), 2);
}

TEST_F(ConsoleCommands, EnterStartsTheProgramWithArgumentsWithoutAShell)
{
    Enter(QStringLiteral("touch 'made by enter' $(id)"), Qt::NoModifier);
    QElapsedTimer Timer;
    Timer.start();
    while (!fs::exists(Dir / "work/$(id)") && Timer.elapsed() < 10000)
        RunEventLoopFor(20);
    EXPECT_TRUE(fs::exists(Dir / "work/made by enter"));
    EXPECT_TRUE(fs::exists(Dir / "work/$(id)"));
    EXPECT_EQ(Form->CommandEdit->itemText(0), QStringLiteral("touch 'made by enter' $(id)"));
}

TEST_F(ConsoleCommands, AnFTPPanelSendsTheLineToTheServer)
{
    Dir.WriteFile("ftp/pub/file.txt", "x");
    test::TFtpServer Server(Dir / "ftp");
    InstallContainerOpener(FailingPasswordPrompt());
    TDirectoryFrame& Panel = *Form->ActiveFrame();
    Panel.OpenPath(Server.Location("/pub"));
    ASSERT_TRUE(Panel.InContainer());
    // The greeting of the new connection is the command output.
    const fs::path Output = fs::path(Form->TempFolder.toStdString()) / "Output";
    EXPECT_EQ(TTempDir::ReadFile(Output).rfind("220", 0), 0u) << TTempDir::ReadFile(Output);

    Enter(QStringLiteral("MKD made-by-console"), Qt::NoModifier);
    const std::string Reply = TTempDir::ReadFile(Output);
    EXPECT_EQ(Reply.rfind("257", 0), 0u) << Reply;
    EXPECT_TRUE(fs::is_directory(Dir / "ftp/pub/made-by-console"));
    // The panel shows the new folder; the line stays and the history is not changed.
    EXPECT_GE(Panel.FileListView->Model().RowByName("made-by-console", false), 0);
    EXPECT_EQ(Form->CommandEdit->currentText(), QStringLiteral("MKD made-by-console"));
    EXPECT_EQ(Form->CommandEdit->count(), 0);
}
