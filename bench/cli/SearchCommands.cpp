// tavrolin-bench compare FILE1 FILE2   (prints "equal" or "different")
// The byte-wise file comparison of the directory comparison and the duplicate search.
#include "BenchCommand.h"

#include "platform/Exceptions.h"
#include "platform/FileCompare.h"

#include <cstdio>

namespace tavrolin::bench {

namespace {

int RunCompare(const std::vector<std::string>& Arguments)
{
    if (Arguments.size() != 2)
        throw Exception("compare needs two files");
    const bool Equal = FilesEqual(Arguments[0], Arguments[1]);
    std::printf("%s\n", Equal ? "equal" : "different");
    return Equal ? 0 : 1;
}

const TBenchCommandRegistrar CompareCommand("compare", "FILE1 FILE2", RunCompare);

}  // namespace

}  // namespace tavrolin::bench
