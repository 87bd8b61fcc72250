#include "viewer/FileRating.h"

#include "platform/FileSystem.h"

namespace tavrolin {
namespace {

// Position of the rating's "+" in Path, or npos.
std::size_t RatingPosition(const std::string& Path)
{
    const std::size_t Last = Path.find_last_of("+/\\");
    if (Last == std::string::npos || Path[Last] != '+' || Last + 1 >= Path.size())
        return std::string::npos;
    const char Digit = Path[Last + 1];
    return Digit >= '1' && Digit <= '5' ? Last : std::string::npos;
}

}  // namespace

int ReadRating(const std::string& Path)
{
    const std::size_t Plus = RatingPosition(Path);
    return Plus == std::string::npos ? 0 : Path[Plus + 1] - '0';
}

std::string RatedPath(const std::string& Path, int Rating)
{
    std::string Result = Path;
    const std::size_t Plus = RatingPosition(Path);
    if (Plus != std::string::npos) {
        if (Rating > 0) {
            Result[Plus + 1] = char('0' + Rating);
        } else {
            const std::size_t From = Plus > 0 && Path[Plus - 1] == ' ' ? Plus - 1 : Plus;
            Result.erase(From, Plus + 2 - From);
        }
        return Result;
    }
    if (Rating <= 0)
        return Result;
    const std::string Mark = " +" + std::string(1, char('0' + Rating));
    const std::size_t Dot = Path.find_last_of('.');
    const std::size_t Slash = Path.find_last_of("/\\");
    if (Dot != std::string::npos && (Slash == std::string::npos || Dot > Slash))
        Result.insert(Dot, Mark);
    else
        Result += Mark;
    return Result;
}

std::string SetFileRating(const std::string& Path, int Rating)
{
    const std::string Target = RatedPath(Path, Rating);
    if (Target != Path)
        RenameNoReplace(Path, Target);
    return Target;
}

}  // namespace tavrolin
