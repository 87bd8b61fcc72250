#include "containers/EntryNames.h"

namespace tavrolin {

namespace {

bool IsSeparator(char Character)
{
    return Character == '/' || Character == '\\' || Character == '\0';
}

void AppendCleanPart(std::string& Result, std::string_view Part)
{
    if (Part.empty() || Part == "." || Part == "..")
        return;
    if (!Result.empty())
        Result += '/';
    const size_t Start = Result.size();
    Result.append(Part);
    for (size_t At = Start; At < Result.size(); ++At) {
        const auto Code = static_cast<unsigned char>(Result[At]);
        if (Code < 0x20 || Code == 0x7f)
            Result[At] = '_';
    }
}

}  // namespace

std::string CleanEntryPath(std::string_view Raw)
{
    // A drive letter ("C:") at the start, as archives made elsewhere carry them.
    if (Raw.size() >= 2 && Raw[1] == ':' &&
        ((Raw[0] >= 'A' && Raw[0] <= 'Z') || (Raw[0] >= 'a' && Raw[0] <= 'z')))
        Raw.remove_prefix(2);
    std::string Result;
    Result.reserve(Raw.size());
    size_t Start = 0;
    while (Start <= Raw.size()) {
        size_t End = Start;
        while (End < Raw.size() && !IsSeparator(Raw[End]))
            ++End;
        AppendCleanPart(Result, Raw.substr(Start, End - Start));
        Start = End + 1;
    }
    return Result;
}

std::string CleanEntryName(std::string_view Raw)
{
    if (Raw.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos)
        return std::string();
    std::string Result;
    AppendCleanPart(Result, Raw);
    return Result;
}

}  // namespace tavrolin
