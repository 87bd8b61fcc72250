// list and extract of tavrolin-bench take the location of an archive known by its first
// bytes (the file's path and "/"), as the panel shows it.
#include "support/TempDir.h"

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace tavrolin {
namespace {

namespace fs = std::filesystem;

int RunBench(const QStringList& Arguments, std::string& Out)
{
    QProcess Bench;
    Bench.start(QStringLiteral(TAVROLIN_BINARY_DIR "/bench/tavrolin-bench"), Arguments);
    if (!Bench.waitForFinished(60000))
        return -1;
    Out = Bench.readAllStandardOutput().toStdString() + Bench.readAllStandardError().toStdString();
    return Bench.exitStatus() == QProcess::NormalExit ? Bench.exitCode() : -1;
}

QString Q(const fs::path& Path)
{
    return QString::fromStdString(Path.string());
}

TEST(ContainerCommands, NamelessArchiveLocationsListAndExtract)
{
    test::TTempDir Dir;
    Dir.WriteFile("src/top/a.txt", "alpha");
    Dir.WriteFile("src/top/sub/b.txt", "bee");
    ASSERT_EQ(std::system(("cd '" + (Dir / "src").string() + "' && tar -cJf ../backup top && xz -c top/a.txt > ../text")
                              .c_str()),
              0);
    const std::string Backup = (Dir / "backup").string();
    std::string Out;
    ASSERT_EQ(RunBench({"list", Q(Backup + "/top")}, Out), 0) << Out;
    EXPECT_NE(Out.find("a.txt"), std::string::npos) << Out;
    EXPECT_NE(Out.find("sub"), std::string::npos) << Out;

    // One folder, and the whole root.
    ASSERT_EQ(RunBench({"extract", Q(Backup + "/top/sub"), Q(Dir / "one")}, Out), 0) << Out;
    EXPECT_EQ(test::TTempDir::ReadFile(Dir / "one/sub/b.txt"), "bee");
    ASSERT_EQ(RunBench({"extract", Q(Backup + "/"), Q(Dir / "all")}, Out), 0) << Out;
    EXPECT_EQ(test::TTempDir::ReadFile(Dir / "all/top/a.txt"), "alpha");
    EXPECT_EQ(test::TTempDir::ReadFile(Dir / "all/top/sub/b.txt"), "bee");

    // A compressed stream of text is no container; neither is the archive file without "/".
    EXPECT_NE(RunBench({"extract", Q(Dir / "text/"), Q(Dir / "none")}, Out), 0);
    EXPECT_NE(RunBench({"extract", Q(Backup), Q(Dir / "none")}, Out), 0);
    EXPECT_FALSE(fs::exists(Dir / "none/top"));
}

}  // namespace
}  // namespace tavrolin
