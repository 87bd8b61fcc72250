#include "InstallLog.h"

#include "platform/AtomicFile.h"
#include "platform/Exceptions.h"
#include "platform/FileSystem.h"

#include <algorithm>

namespace tavrolin::uninstall {

namespace {

bool EqualIgnoringCase(const std::string& A, const std::string& B)
{
    return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char X, char Y) {
               const auto Lower = [](char C) { return C >= 'A' && C <= 'Z' ? static_cast<char>(C + 32) : C; };
               return Lower(X) == Lower(Y);
           });
}

}  // namespace

TLogLines ReadInstallLog(const std::string& Path)
{
    std::string Text;
    try {
        if (!ReadWholeFile(Path, Text))
            throw Exception("Cannot open file \"" + Path + "\". " + SystemErrorText(ENOENT));
    } catch (const EFileSystem& Error) {
        throw Exception("Cannot open file \"" + Path + "\". " + SystemErrorText(Error.ErrorNumber));
    }
    return SplitLogLines(Text);
}

TLogLines SplitLogLines(const std::string& Text)
{
    TLogLines Lines;
    std::size_t Start = 0;
    for (std::size_t Position = 0; Position < Text.size(); ++Position) {
        if (Text[Position] != '\r' && Text[Position] != '\n')
            continue;
        Lines.push_back(Text.substr(Start, Position - Start));
        if (Text[Position] == '\r' && Position + 1 < Text.size() && Text[Position + 1] == '\n')
            ++Position;
        Start = Position + 1;
    }
    if (Start < Text.size())
        Lines.push_back(Text.substr(Start));
    return Lines;
}

void DropLinesAfterLastMarker(TLogLines& Lines)
{
    while (!Lines.empty() && (Lines.back().empty() || Lines.back()[0] != ':'))
        Lines.pop_back();
}

void DropEmptyLines(TLogLines& Lines)
{
    Lines.erase(std::remove(Lines.begin(), Lines.end(), std::string()), Lines.end());
}

std::string LogValue(const TLogLines& Lines, const std::string& Name)
{
    for (const std::string& Line : Lines) {
        const std::size_t Equals = Line.find('=');
        if (Equals != std::string::npos && EqualIgnoringCase(Line.substr(0, Equals), Name))
            return Line.substr(Equals + 1);
    }
    return std::string();
}

std::optional<std::vector<std::string>> SectionItems(const TLogLines& Lines, const std::string& Marker)
{
    const auto Found = std::find_if(Lines.begin(), Lines.end(),
                                    [&](const std::string& Line) { return EqualIgnoringCase(Line, Marker); });
    if (Found == Lines.end())
        return std::nullopt;
    std::vector<std::string> Items;
    for (auto Line = Found + 1; Line != Lines.end() && (Line->empty() || (*Line)[0] != ':'); ++Line)
        Items.push_back(*Line);
    return Items;
}

}  // namespace tavrolin::uninstall
