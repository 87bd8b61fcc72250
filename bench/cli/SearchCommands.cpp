// tavrolin-bench find DIR... [--mask M] [--min N] [--max N] [--text T] [--hex H] [--utf16] [--case] [--threads N]
//   prints the matching paths, one a line, in the order the results list gets them
// tavrolin-bench dupes DIR... --by LIST [--diff PERCENT] [--threads N]
//   LIST from name,size,time,content,image; prints the groups in their numbering order,
//   one path a line, an empty line after each group
// tavrolin-bench compare FILE1 FILE2   (prints "equal" or "different")
#include "BenchCommand.h"

#include "imaging/MultiCoreProcessing.h"
#include "platform/Exceptions.h"
#include "platform/FileCompare.h"
#include "search/FileSearch.h"

#include <charconv>
#include <cstdio>

namespace tavrolin::bench {

namespace {

int64_t NumberArgument(const std::string& Option, const std::string& Text)
{
    int64_t Value = 0;
    const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
    if (Error != std::errc() || End != Text.data() + Text.size())
        throw Exception(Option + " needs a whole number, not \"" + Text + "\"");
    return Value;
}

TSearchCriteria ParseSearchArguments(const std::vector<std::string>& Arguments, bool Dupes)
{
    TSearchCriteria Criteria;
    std::string Text, Hex;
    bool Unicode = false;
    for (size_t I = 0; I < Arguments.size(); ++I) {
        const std::string& Argument = Arguments[I];
        auto Value = [&]() -> const std::string& {
            if (I + 1 >= Arguments.size())
                throw Exception(Argument + " needs a value");
            return Arguments[++I];
        };
        if (Argument == "--mask" && !Dupes)
            Criteria.Mask = Value();
        else if (Argument == "--min" && !Dupes)
            Criteria.MinSize = NumberArgument(Argument, Value());
        else if (Argument == "--max" && !Dupes)
            Criteria.MaxSize = uint64_t(NumberArgument(Argument, Value()));
        else if (Argument == "--text" && !Dupes)
            Text = Value();
        else if (Argument == "--hex" && !Dupes)
            Hex = Value();
        else if (Argument == "--utf16" && !Dupes)
            Unicode = true;
        else if (Argument == "--case" && !Dupes)
            Criteria.CaseSensitive = true;
        else if (Argument == "--by" && Dupes)
            Criteria.Compare = ParseCompareList(Value());
        else if (Argument == "--diff" && Dupes)
            Criteria.MaxImageDifference = std::stod(Value());
        else if (Argument == "--threads")
            SetProcessorCount(int(NumberArgument(Argument, Value())));
        else if (Argument.rfind("--", 0) == 0)
            throw Exception("unknown option " + Argument);
        else
            Criteria.Directories.push_back(Argument);
    }
    if (Criteria.Directories.empty())
        throw Exception("no folder given");
    if (Dupes && !Criteria.Compare)
        throw Exception("--by needs at least one of name,size,time,content,image");
    if (!Hex.empty())
        Criteria.Text = MakeSearchText(Hex, TTextEncoding::teHex);
    else
        Criteria.Text = MakeSearchText(Text, Unicode ? TTextEncoding::teUnicode : TTextEncoding::teEightBit);
    return Criteria;
}

int RunSearch(const std::vector<std::string>& Arguments, bool Dupes)
{
    TFileSearch Search(ParseSearchArguments(Arguments, Dupes));
    const std::atomic<bool> Cancel{false};
    int LastGroup = 0;
    Search.Run(Cancel, [&](std::vector<TResultRow>& Rows) {
        for (const TResultRow& Row : Rows) {
            if (LastGroup && Row.Group != LastGroup)
                std::fputc('\n', stdout);
            LastGroup = Row.Group;
            std::fwrite(Row.Path.data(), 1, Row.Path.size(), stdout);
            std::fputc('\n', stdout);
        }
    });
    if (LastGroup)
        std::fputc('\n', stdout);
    for (const auto& [Folder, Reason] : Search.Walk().Unreadable)
        std::fprintf(stderr, "%s: %s\n", Folder.c_str(), Reason.c_str());
    return 0;
}

int RunCompare(const std::vector<std::string>& Arguments)
{
    if (Arguments.size() != 2)
        throw Exception("compare needs two files");
    const bool Equal = FilesEqual(Arguments[0], Arguments[1]);
    std::printf("%s\n", Equal ? "equal" : "different");
    return Equal ? 0 : 1;
}

const TBenchCommandRegistrar FindCommand(
    "find", "DIR... [--mask M] [--min N] [--max N] [--text T] [--hex H] [--utf16] [--case] [--threads N]",
    [](const std::vector<std::string>& Arguments) { return RunSearch(Arguments, false); });
const TBenchCommandRegistrar DupesCommand(
    "dupes", "DIR... --by name,size,time,content,image [--diff PERCENT] [--threads N]",
    [](const std::vector<std::string>& Arguments) { return RunSearch(Arguments, true); });
const TBenchCommandRegistrar CompareCommand("compare", "FILE1 FILE2", RunCompare);

}  // namespace

}  // namespace tavrolin::bench
