#include "platform/SingleInstance.h"

#include "support/TempDir.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using namespace tavrolin;
namespace fs = std::filesystem;

// A copy is running (this test, listening on the user's socket); the program started
// again with a relative path hands the absolute path over and ends at once.
TEST(HandOver, SecondCopyHandsItsPathOverAndEndsWithoutWritingSettings)
{
    test::TTempDir Dir;
    const fs::path Run = Dir.MakeDir("run");
    chmod(Run.c_str(), 0700);
    const fs::path Registry = Dir.MakeDir("registry");
    const fs::path Work = Dir.MakeDir("work");
    Dir.WriteFile("work/photo one.jpg", "x");

    TSingleInstance Running((Run / "Tavrolin.instance").string());
    ASSERT_TRUE(Running.Listen());
    std::vector<std::string> Received;
    Running.OnReceive = [&Received](const std::string& Path) {
        Received.push_back(Path);
        return true;
    };

    QProcess Second;
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(Run.string()));
    Environment.insert("ORVASK_REGISTRY_USER_DIR", QString::fromStdString(Registry.string()));
    Environment.insert("XDG_CONFIG_HOME", QString::fromStdString((Dir / "config").string()));
    Environment.insert("QT_QPA_PLATFORM", "offscreen");
    Second.setProcessEnvironment(Environment);
    Second.setWorkingDirectory(QString::fromStdString(Work.string()));
    Second.start(QStringLiteral(TAVROLIN_BINARY_DIR "/src/app/tavrolin"), {QStringLiteral("photo one.jpg")});
    ASSERT_TRUE(Second.waitForStarted(5000));
    QElapsedTimer Clock;
    Clock.start();
    while (Second.state() != QProcess::NotRunning && Clock.elapsed() < 30000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        Second.waitForFinished(10);
    }
    ASSERT_EQ(Second.state(), QProcess::NotRunning) << "the second copy kept running";
    EXPECT_EQ(Second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(Second.exitCode(), 0) << Second.readAllStandardError().toStdString();
    EXPECT_EQ(Received, (std::vector<std::string>{(Work / "photo one.jpg").string()}));

    for (const char* Key : {"IsMaximized", "LeftPanelWidth", "ColorScheme", "Directory1"})
        EXPECT_FALSE(test::AnyFileMentions(Registry, Key)) << Key;
    // The second copy made no temporary folder of its own.
    std::vector<std::string> InRun;
    for (const auto& Entry : fs::directory_iterator(Run))
        InRun.push_back(Entry.path().filename().string());
    EXPECT_EQ(InRun, (std::vector<std::string>{"Tavrolin.instance"}));
}
