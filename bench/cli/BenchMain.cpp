// tavrolin-bench SUBCOMMAND ARGUMENTS...: runs one operation of the program without windows.
#include "BenchCommand.h"

#include "containers/ContainerOpener.h"

#include "platform/Exceptions.h"

#include <QApplication>
#include <QCoreApplication>

#include <cstdlib>
#include <memory>

#include <algorithm>
#include <cstdio>

namespace tavrolin::bench {

std::vector<TBenchCommand>& BenchCommands()
{
    static std::vector<TBenchCommand> Commands;
    return Commands;
}

}  // namespace tavrolin::bench

using namespace tavrolin::bench;

static void PrintUsage()
{
    std::vector<TBenchCommand> Sorted = BenchCommands();
    std::sort(Sorted.begin(), Sorted.end(),
              [](const TBenchCommand& A, const TBenchCommand& B) { return A.Name < B.Name; });
    std::fprintf(stderr, "usage: tavrolin-bench SUBCOMMAND ARGUMENTS...\n");
    for (const TBenchCommand& Command : Sorted)
        std::fprintf(stderr, "  %s %s\n", Command.Name.c_str(), Command.Usage.c_str());
}

int main(int argc, char** argv)
{
    const TBenchCommand* Found = nullptr;
    for (const TBenchCommand& Command : BenchCommands())
        if (argc >= 2 && Command.Name == argv[1])
            Found = &Command;
    if (Found && Found->Widgets && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::unique_ptr<QCoreApplication> Application(
        Found && Found->Widgets ? new QApplication(argc, argv) : new QCoreApplication(argc, argv));
    tavrolin::InstallContainerOpener(tavrolin::FailingPasswordPrompt());
    if (argc < 2) {
        PrintUsage();
        return 2;
    }
    const std::string Name = argv[1];
    for (const TBenchCommand& Command : BenchCommands()) {
        if (Command.Name != Name)
            continue;
        try {
            return Command.Run(std::vector<std::string>(argv + 2, argv + argc));
        } catch (const std::exception& Error) {
            std::fprintf(stderr, "error: %s\n", Error.what());
            return 1;
        }
    }
    PrintUsage();
    return 2;
}
