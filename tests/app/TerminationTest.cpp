#include "support/TempDir.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

bool HasTempFolder(const fs::path& Run)
{
    for (const auto& Entry : fs::directory_iterator(Run)) {
        if (Entry.path().filename().string().rfind("Tavrolin-", 0) == 0)
            return true;
    }
    return false;
}

}  // namespace

// A termination signal ends the program the normal way: the main window writes its
// settings, and the private temporary folder and the instance socket are removed.
TEST(Termination, SignalEndsTheProgramAndRemovesItsTemporaryFolder)
{
    for (const int Signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(Signal);
        tavrolin::test::TTempDir Dir;
        const fs::path Run = Dir.MakeDir("run");
        chmod(Run.c_str(), 0700);
        const fs::path Registry = Dir.MakeDir("registry");
        const fs::path Work = Dir.MakeDir("work");

        QProcess Program;
        QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
        Environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(Run.string()));
        Environment.insert("ORVASK_REGISTRY_USER_DIR", QString::fromStdString(Registry.string()));
        Environment.insert("XDG_CONFIG_HOME", QString::fromStdString((Dir / "config").string()));
        Environment.insert("QT_QPA_PLATFORM", "offscreen");
        Program.setProcessEnvironment(Environment);
        Program.setWorkingDirectory(QString::fromStdString(Work.string()));
        Program.start(QStringLiteral(TAVROLIN_BINARY_DIR "/src/app/tavrolin"), {});
        ASSERT_TRUE(Program.waitForStarted(5000));

        QElapsedTimer Clock;
        Clock.start();
        while (!HasTempFolder(Run) && Program.state() == QProcess::Running && Clock.elapsed() < 30000)
            QThread::msleep(20);
        ASSERT_TRUE(HasTempFolder(Run)) << Program.readAllStandardError().toStdString();

        kill(static_cast<pid_t>(Program.processId()), Signal);
        ASSERT_TRUE(Program.waitForFinished(30000)) << "the program kept running";
        EXPECT_EQ(Program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(Program.exitCode(), 128 + Signal) << Program.readAllStandardError().toStdString();
        // Neither the temporary folder nor the instance socket is left behind.
        EXPECT_TRUE(fs::is_empty(Run));
        bool SettingsWritten = false;
        for (const auto& Entry : fs::recursive_directory_iterator(Registry)) {
            if (Entry.is_regular_file() &&
                tavrolin::test::TTempDir::ReadFile(Entry.path()).find("LeftPanelWidth") != std::string::npos)
                SettingsWritten = true;
        }
        EXPECT_TRUE(SettingsWritten);
    }
}
