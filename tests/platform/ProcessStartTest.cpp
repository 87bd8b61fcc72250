#include "platform/ProcessStart.h"

#include "platform/FileSystem.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace tavrolin;
using tavrolin::test::TTempDir;
namespace fs = std::filesystem;

namespace {

bool WaitFor(const fs::path& Path, std::chrono::milliseconds Limit)
{
    const auto End = std::chrono::steady_clock::now() + Limit;
    while (!fs::exists(Path)) {
        if (std::chrono::steady_clock::now() > End)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace

TEST(StartDetachedProcess, PassesArgumentsUnchangedInTheGivenFolder)
{
    TTempDir Temp;
    Temp.MakeDir("work");
    StartDetachedProcess("/bin/sh", {"-c", "printf '%s|%s' \"$1\" \"$(pwd)\" > out.tmp && mv out.tmp out", "sh", "a b;$HOME*"},
                         (Temp / "work").string());
    ASSERT_TRUE(WaitFor(Temp / "work/out", std::chrono::seconds(10)));
    EXPECT_EQ(TTempDir::ReadFile(Temp / "work/out"), "a b;$HOME*|" + (Temp / "work").string());
}

TEST(StartDetachedProcess, AProgramThatCannotStartRaisesTheSystemsReason)
{
    TTempDir Temp;
    struct TCase {
        std::string Program;
        std::string Folder;
        std::string Reason;
    };
    Temp.WriteFile("not-executable", "#!/bin/sh\n");
    const TCase Cases[] = {
        {(Temp / "missing").string(), "", "System error 2: No such file or directory"},
        {"/bin/sh", (Temp / "no-folder").string(), "System error 2: No such file or directory"},
        {(Temp / "not-executable").string(), "", "System error 13: Permission denied"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Program + " in " + Case.Folder);
        try {
            StartDetachedProcess(Case.Program, {}, Case.Folder);
            ADD_FAILURE() << "started";
        } catch (const EFileSystem& Error) {
            EXPECT_EQ(Error.Message(), "Cannot start " + Case.Program + ". " + Case.Reason);
        }
    }
}

TEST(StartDetachedProcess, TheStartedProgramCanWaitForTheStarterToEnd)
{
    TTempDir Temp;
    const fs::path Marker = Temp / "ended";
    int Release[2];
    ASSERT_EQ(pipe(Release), 0);
    // A starter process of its own, so that its end can be watched.
    const pid_t Starter = fork();
    if (Starter == 0) {
        close(Release[1]);
        TDetachedStart Options;
        Options.InputUntilThisProcessEnds = true;
        Options.IdlePriority = true;
        try {
            StartDetachedProcess("/bin/sh", {"-c", "read -r Ended; : > \"$0\"", Marker.string()}, "", Options);
        } catch (...) {
            _exit(1);
        }
        char Byte;
        [[maybe_unused]] const ssize_t Ignored = read(Release[0], &Byte, 1);
        _exit(0);
    }
    close(Release[0]);
    EXPECT_FALSE(WaitFor(Marker, std::chrono::milliseconds(300)));
    close(Release[1]);
    int Status = 0;
    waitpid(Starter, &Status, 0);
    EXPECT_EQ(WEXITSTATUS(Status), 0);
    EXPECT_TRUE(WaitFor(Marker, std::chrono::seconds(10)));
}
