#pragma once
// Subcommands of tavrolin-bench. Each *Commands.cpp file registers its subcommands with a
// static TBenchCommandRegistrar; main() looks the first argument up in the table.

#include <functional>
#include <string>
#include <vector>

namespace tavrolin::bench {

// Runs one subcommand; Arguments are the words after the subcommand name. Returns the
// process exit code. Failures may also be raised as exceptions; main() prints them.
using TBenchRunner = std::function<int(const std::vector<std::string>& Arguments)>;

struct TBenchCommand {
    std::string Name;
    std::string Usage;  // argument synopsis shown by "tavrolin-bench help"
    TBenchRunner Run;
    bool Widgets = false;  // runs widgets: the tool makes a QApplication (offscreen without a display)
};

std::vector<TBenchCommand>& BenchCommands();

struct TBenchCommandRegistrar {
    TBenchCommandRegistrar(std::string Name, std::string Usage, TBenchRunner Run, bool Widgets = false)
    {
        BenchCommands().push_back({std::move(Name), std::move(Usage), std::move(Run), Widgets});
    }
};

}  // namespace tavrolin::bench
