// resize and filter of tavrolin-bench write their outputs whole or not at all, through a
// new file beside the target: nothing placed at a fixed temporary name is followed.
#include "support/TempDir.h"

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace tavrolin {
namespace {

namespace fs = std::filesystem;

int RunBench(const QStringList& Arguments, QString* Output = nullptr)
{
    QProcess Bench;
    Bench.start(QStringLiteral(TAVROLIN_BINARY_DIR "/bench/tavrolin-bench"), Arguments);
    if (!Bench.waitForFinished(60000))
        return -1;
    if (Output)
        *Output = QString::fromUtf8(Bench.readAllStandardOutput() + Bench.readAllStandardError());
    return Bench.exitStatus() == QProcess::NormalExit ? Bench.exitCode() : -1;
}

// A 4 x 2 colour picture, red first as in the file.
std::string SmallPpm()
{
    std::string Data = "P6\n# a comment\n4 2\n255\n";
    for (int i = 0; i < 8; ++i)
        Data += {char(10 * i), char(100 + i), char(200 - i)};
    return Data;
}

QString Q(const fs::path& Path) { return QString::fromStdString(Path.string()); }

TEST(ImagingCommands, OutputsReplaceTheTargetOnlyWhenComplete)
{
    test::TTempDir Folder;
    const fs::path In = Folder.WriteFile("in.ppm", SmallPpm());
    const fs::path Victim = Folder.WriteFile("victim.txt", "keep me");
    const struct {
        const char* Name;
        QStringList Arguments;  // OUT is put after IN
    } Commands[] = {
        {"resize", {"resize", "8x4"}},
        {"resize to png", {"resize", "2x1", "--lanczos"}},
        {"filter", {"filter", "autocolor"}},
    };
    for (const auto& Command : Commands) {
        SCOPED_TRACE(Command.Name);
        const fs::path Out = Folder / (std::string(Command.Name) == "resize to png" ? "out.png" : "out.ppm");
        fs::remove(Out);
        fs::remove(Out.string() + ".tmp");
        // A link at the name the old code wrote through first.
        fs::create_symlink(Victim, Out.string() + ".tmp");
        QStringList Arguments{Command.Arguments[0], Q(In), Q(Out)};
        Arguments += Command.Arguments.mid(1);
        QString Output;
        ASSERT_EQ(RunBench(Arguments, &Output), 0) << Output.toStdString();
        EXPECT_EQ(test::TTempDir::ReadFile(Victim), "keep me");
        EXPECT_TRUE(fs::is_symlink(Out.string() + ".tmp")) << "the link stays as it was";
        ASSERT_TRUE(fs::is_regular_file(Out));
        const std::string Written = test::TTempDir::ReadFile(Out);
        EXPECT_EQ(Written.substr(0, 2), Out.extension() == ".png" ? "\x89P" : "P6");
        fs::remove(Out.string() + ".tmp");
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(Folder.Path()), fs::directory_iterator()), 4)
        << "no temporary files are left";
}

TEST(ImagingCommands, AFailedWriteLeavesTheOldOutput)
{
    test::TTempDir Folder;
    const fs::path In = Folder.WriteFile("in.ppm", SmallPpm());
    const fs::path Old = Folder.WriteFile("out.xyz", "old picture");
    QString Output;
    EXPECT_NE(RunBench({"resize", Q(In), Q(Old), "3x3"}, &Output), 0) << "no saver for the extension";
    EXPECT_EQ(test::TTempDir::ReadFile(Old), "old picture");
    EXPECT_EQ(std::distance(fs::directory_iterator(Folder.Path()), fs::directory_iterator()), 2);

    const fs::path Cut = Folder.WriteFile("cut.ppm", SmallPpm().substr(0, 30));
    const fs::path Out = Folder.WriteFile("out.ppm", "old picture");
    EXPECT_NE(RunBench({"filter", Q(Cut), Q(Out), "noise"}, &Output), 0);
    EXPECT_NE(Output.indexOf(QStringLiteral("truncated")), -1) << Output.toStdString();
    EXPECT_EQ(test::TTempDir::ReadFile(Out), "old picture");
    // A header that asks for far more samples than the file has.
    const fs::path Huge = Folder.WriteFile("huge.ppm", "P6\n60000 60000\n255\n" + std::string(64, 'x'));
    EXPECT_NE(RunBench({"filter", Q(Huge), Q(Out), "noise"}, &Output), 0);
    EXPECT_NE(Output.indexOf(QStringLiteral("truncated")), -1) << Output.toStdString();
    EXPECT_EQ(test::TTempDir::ReadFile(Out), "old picture");
}

TEST(ImagingCommands, PpmSamplesRoundTripAndTheOperationRunsAsOftenAsAsked)
{
    test::TTempDir Folder;
    const fs::path In = Folder.WriteFile("in.ppm", SmallPpm());
    const fs::path Out = Folder / "same.ppm";
    QString Output;
    // The same size is a copy: the samples come back in file order.
    ASSERT_EQ(RunBench({"resize", Q(In), Q(Out), "4x2", "--repeat", "3"}, &Output), 0) << Output.toStdString();
    EXPECT_EQ(test::TTempDir::ReadFile(Out), "P6\n4 2\n255\n" + SmallPpm().substr(SmallPpm().size() - 24));
    EXPECT_NE(Output.indexOf(QStringLiteral(" ms, ")), -1);
    EXPECT_EQ(RunBench({"resize", Q(In), Q(Out), "4x2", "--repeat", "0"}, &Output), 1);
}

}  // namespace
}  // namespace tavrolin
