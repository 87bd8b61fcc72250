#pragma once
// Starting other programs with an argument list, never through a shell.

#include <string>
#include <vector>

namespace tavrolin {

struct TDetachedStart {
    bool IdlePriority = false;     // lowest scheduling priority (nice 19)
    bool Quiet = false;            // standard input, output and error on /dev/null
    // Standard input is a pipe whose writing end this process keeps open until it ends,
    // so the started program can wait for that end by reading its input to the end.
    bool InputUntilThisProcessEnds = false;
};

// Starts Program (a path; not looked up on PATH when it holds a "/") with Arguments in
// Folder (empty: the current directory) as a process of its own session that is not
// waited for. No descriptor of this process but the standard ones is inherited. Raises
// EFileSystem with the system's text when the program cannot be started.
void StartDetachedProcess(const std::string& Program, const std::vector<std::string>& Arguments,
                          const std::string& Folder, const TDetachedStart& Options = {});

}  // namespace tavrolin
