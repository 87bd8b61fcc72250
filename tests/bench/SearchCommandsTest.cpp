// find and dupes of tavrolin-bench: the output forms that outside checks read.
#include "support/TempDir.h"

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <string>

namespace tavrolin {
namespace {

struct TRun {
    int ExitCode = -1;
    std::string Out, Err;
};

TRun RunBench(const QStringList& Arguments)
{
    QProcess Bench;
    Bench.start(QStringLiteral(TAVROLIN_BINARY_DIR "/bench/tavrolin-bench"), Arguments);
    TRun Run;
    if (!Bench.waitForFinished(60000))
        return Run;
    Run.ExitCode = Bench.exitStatus() == QProcess::NormalExit ? Bench.exitCode() : -1;
    Run.Out = Bench.readAllStandardOutput().toStdString();
    Run.Err = Bench.readAllStandardError().toStdString();
    return Run;
}

TEST(SearchCommands, FindAndDupesPrintPathsAndGroups)
{
    test::TTempDir Dir;
    const std::string Root = Dir.Path().string();
    Dir.WriteFile("a/Report.TXT", "total 42");
    Dir.WriteFile("a/b/copy.txt", "total 42");
    Dir.WriteFile("c/readme", std::string("x\0A\0B\0", 6));
    Dir.WriteFile("c/big.bin", std::string(3000, 'q'));
    const QString Q = QString::fromStdString(Root);
    const struct {
        QStringList Arguments;
        std::string Expected;
    } Cases[] = {
        {{"find", Q, "--mask", "*.txt"}, Root + "/a/Report.TXT\n" + Root + "/a/b/copy.txt\n"},
        {{"find", Q, "--mask", "readme"}, Root + "/c/readme\n"},
        // Both limits exclusive: 8 and 3000 bytes are out, 6 is out.
        {{"find", Q, "--min", "7", "--max", "3000"}, Root + "/a/Report.TXT\n" + Root + "/a/b/copy.txt\n"},
        {{"find", Q, "--min", "8", "--max", "3001"}, Root + "/c/big.bin\n"},
        {{"find", Q, "--text", "TOTAL"}, Root + "/a/Report.TXT\n" + Root + "/a/b/copy.txt\n"},
        {{"find", Q, "--text", "TOTAL", "--case"}, ""},
        {{"find", Q, "--text", "ab", "--utf16"}, Root + "/c/readme\n"},
        {{"find", Q, "--hex", "41 00 42"}, Root + "/c/readme\n"},
        {{"dupes", Q, "--by", "content"}, Root + "/a/Report.TXT\n" + Root + "/a/b/copy.txt\n\n"},
        {{"dupes", Q, "--by", "name,size"}, ""},
    };
    for (const auto& Case : Cases) {
        const TRun Run = RunBench(Case.Arguments);
        EXPECT_EQ(Run.ExitCode, 0) << Case.Arguments.join(' ').toStdString() << Run.Err;
        // A folder's files come in byte order of their names, before its subfolders.
        EXPECT_EQ(Run.Out, Case.Expected) << Case.Arguments.join(' ').toStdString();
    }
    const TRun Odd = RunBench({"find", Q, "--hex", "ABC"});
    EXPECT_NE(Odd.ExitCode, 0);
    EXPECT_NE(Odd.Err.find("Incomplete hex string"), std::string::npos) << Odd.Err;
    const TRun Long = RunBench({"find", Q, "--text", QString(8193, u'a')});
    EXPECT_NE(Long.ExitCode, 0);
    EXPECT_NE(Long.Err.find("Text too long"), std::string::npos) << Long.Err;
}

}  // namespace
}  // namespace tavrolin
