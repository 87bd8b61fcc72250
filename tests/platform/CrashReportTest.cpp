#include "platform/CrashReport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace tavrolin {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool CrashHandlerBuilt = false;
#else
constexpr bool CrashHandlerBuilt = true;
#endif

[[gnu::noinline]] int CrashThroughNull(volatile int* Pointer)
{
    return *Pointer;
}

[[gnu::noinline]] int OverflowTheStack(int Depth)
{
    if (Depth < 0)
        return 0;  // never: keeps the compiler from calling it endless
    volatile char Block[4096];
    Block[0] = char(Depth);
    return OverflowTheStack(Depth + 1) + Block[0];
}

// Runs Crash in a child that has the handler; gives the report it left.
std::string ReportOfChild(void (*Crash)(), int& Signal)
{
    const test::TTempDir Folder;
    const std::string File = (Folder / "state/tavrolin/crash-report.txt").string();
    const pid_t Child = fork();
    if (Child == 0) {
        InstallCrashHandler(File);
        Crash();
        _exit(0);
    }
    int Status = 0;
    waitpid(Child, &Status, 0);
    Signal = WIFSIGNALED(Status) ? WTERMSIG(Status) : 0;
    return ReadCrashReport(File);
}

TEST(CrashReport, ACrashLeavesAReportWithTheSignalAndAResolvedTrace)
{
    if (!CrashHandlerBuilt)
        GTEST_SKIP() << "the sanitizers report crashes themselves";
    int Signal = 0;
    const std::string Report = ReportOfChild([] { CrashThroughNull(nullptr); }, Signal);
    EXPECT_EQ(Signal, SIGSEGV);  // the program still ends by the signal
    EXPECT_EQ(Report.rfind("Signal: SIGSEGV", 0), 0u) << Report;
    EXPECT_NE(Report.find("Accessed address: 0x0000000000000000"), std::string::npos) << Report;
    EXPECT_NE(Report.find("Access: Read"), std::string::npos) << Report;
    EXPECT_NE(Report.find("CrashThroughNull"), std::string::npos) << Report;
    EXPECT_NE(Report.find("CrashReportTest.cpp:"), std::string::npos) << Report;
}

TEST(CrashReport, AStackOverflowIsReportedFromTheAlternateStack)
{
    if (!CrashHandlerBuilt)
        GTEST_SKIP() << "the sanitizers report crashes themselves";
    int Signal = 0;
    const std::string Report = ReportOfChild([] { OverflowTheStack(0); }, Signal);
    EXPECT_EQ(Signal, SIGSEGV);
    EXPECT_EQ(Report.rfind("Signal: SIGSEGV", 0), 0u) << Report;
}

}  // namespace
}  // namespace tavrolin
