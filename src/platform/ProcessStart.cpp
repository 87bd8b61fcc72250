#include "platform/ProcessStart.h"

#include "platform/FileSystem.h"
#include "platform/TextTable.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tavrolin {

namespace {

[[noreturn]] void RaiseStartError(const std::string& Program, int ErrorNumber)
{
    throw EFileSystem(
        ProgramMessage("SCannotStart", {Program, std::to_string(ErrorNumber), SystemErrorText(ErrorNumber)}),
        ErrorNumber);
}

// Writing ends of input pipes of started programs; kept open until this process ends.
std::vector<int>& HeldInputs()
{
    static std::vector<int> Inputs;
    return Inputs;
}

// In the started process between fork and exec: async-signal-safe calls only.
[[noreturn]] void ReportAndExit(int ErrorPipe)
{
    const int ErrorNumber = errno;
    [[maybe_unused]] const ssize_t Ignored = ::write(ErrorPipe, &ErrorNumber, sizeof ErrorNumber);
    ::_exit(127);
}

}  // namespace

void StartDetachedProcess(const std::string& Program, const std::vector<std::string>& Arguments,
                          const std::string& Folder, const TDetachedStart& Options)
{
    std::vector<char*> Argv;
    Argv.push_back(const_cast<char*>(Program.c_str()));
    for (const std::string& Argument : Arguments)
        Argv.push_back(const_cast<char*>(Argument.c_str()));
    Argv.push_back(nullptr);

    int ErrorPipe[2];
    if (::pipe2(ErrorPipe, O_CLOEXEC) != 0)
        RaiseStartError(Program, errno);
    int InputPipe[2] = {-1, -1};
    if (Options.InputUntilThisProcessEnds && ::pipe2(InputPipe, O_CLOEXEC) != 0) {
        const int ErrorNumber = errno;
        ::close(ErrorPipe[0]);
        ::close(ErrorPipe[1]);
        RaiseStartError(Program, ErrorNumber);
    }
    const int Null = Options.Quiet ? ::open("/dev/null", O_RDWR | O_CLOEXEC) : -1;

    // Two forks: the grandchild runs the program and, its parent having ended at once,
    // belongs to init, so nobody has to wait for it.
    const pid_t Child = ::fork();
    if (Child == 0) {
        ::setsid();
        const pid_t Grandchild = ::fork();
        if (Grandchild < 0)
            ReportAndExit(ErrorPipe[1]);
        if (Grandchild > 0)
            ::_exit(0);
        if (!Folder.empty() && ::chdir(Folder.c_str()) != 0)
            ReportAndExit(ErrorPipe[1]);
        if (Options.IdlePriority)
            ::setpriority(PRIO_PROCESS, 0, 19);
        if (Null >= 0) {
            ::dup2(Null, 0);
            ::dup2(Null, 1);
            ::dup2(Null, 2);
        }
        if (InputPipe[0] >= 0)
            ::dup2(InputPipe[0], 0);
        ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
        ::execv(Program.c_str(), Argv.data());
        ReportAndExit(ErrorPipe[1]);
    }
    const int ForkError = errno;
    ::close(ErrorPipe[1]);
    if (InputPipe[0] >= 0)
        ::close(InputPipe[0]);
    if (Null >= 0)
        ::close(Null);
    if (Child < 0) {
        ::close(ErrorPipe[0]);
        if (InputPipe[1] >= 0)
            ::close(InputPipe[1]);
        RaiseStartError(Program, ForkError);
    }
    int Status = 0;
    while (::waitpid(Child, &Status, 0) < 0 && errno == EINTR) {
    }
    int ErrorNumber = 0;
    ssize_t Read = 0;
    do {
        Read = ::read(ErrorPipe[0], &ErrorNumber, sizeof ErrorNumber);
    } while (Read < 0 && errno == EINTR);
    ::close(ErrorPipe[0]);
    if (Read == static_cast<ssize_t>(sizeof ErrorNumber)) {
        if (InputPipe[1] >= 0)
            ::close(InputPipe[1]);
        RaiseStartError(Program, ErrorNumber);
    }
    if (InputPipe[1] >= 0)
        HeldInputs().push_back(InputPipe[1]);
}

}  // namespace tavrolin
