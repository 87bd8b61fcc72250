#include "containers/EntryNames.h"

namespace tavrolin {

namespace {

void AppendCleanPart(std::string& Result, std::string_view Part)
{
    if (Part.empty() || Part == "." || Part == "..")
        return;
    if (!Result.empty())
        Result += '/';
    for (const char Character : Part) {
        const auto Code = static_cast<unsigned char>(Character);
        Result += Code < 0x20 || Code == 0x7f ? '_' : Character;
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
        size_t End = Raw.find_first_of(std::string_view("/\\\0", 3), Start);
        if (End == std::string_view::npos)
            End = Raw.size();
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
