// A "globs2" file of the MIME database and names to sort by it. The input is the file's
// text, a NUL, then one name per line. A name's key must be matched by exactly the
// patterns that match the name, so that the database answers both alike.
#include "panels/TypeNames.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

std::string Lower(std::string_view Text)
{
    std::string Result(Text);
    for (char& C : Result)
        if (C >= 'A' && C <= 'Z')
            C = char(C - 'A' + 'a');
    return Result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    std::string_view Input(reinterpret_cast<const char*>(Data), Size);
    const std::size_t Split = Input.find('\0');
    std::string_view Names = Split == std::string_view::npos ? std::string_view() : Input.substr(Split + 1);
    std::vector<std::string> Patterns;
    tavrolin::TMimeGlobs::AddPatternsOfGlobsFile(Input.substr(0, Split), Patterns);
    if (Patterns.size() > 200)
        Patterns.resize(200);
    const tavrolin::TMimeGlobs Globs(Patterns);
    while (!Names.empty()) {
        const std::size_t End = std::min(Names.find('\n'), Names.size());
        const std::string_view Name = Names.substr(0, End);
        Names.remove_prefix(std::min(End + 1, Names.size()));
        if (Name.size() > 64)
            continue;
        const std::string Key = Globs.KeyOf(Name);
        const std::string LowerName = Lower(Name), LowerKey = Lower(Key);
        for (const std::string& Pattern : Patterns) {
            const std::string LowerPattern = Lower(Pattern);
            const bool NameMatches = tavrolin::MatchesGlob(LowerName, LowerPattern);
            if (Key.empty() ? NameMatches : Key[0] != '/' && NameMatches != tavrolin::MatchesGlob(LowerKey, LowerPattern))
                std::abort();
        }
    }
    return 0;
}
