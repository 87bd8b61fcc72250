#include "search/SearchCriteria.h"

#include "panels/DirectoryViewUtils.h"
#include "platform/Exceptions.h"
#include "platform/TextTable.h"

#include <QString>

namespace tavrolin {

namespace {

int HexDigitValue(char Digit)
{
    if (Digit >= '0' && Digit <= '9')
        return Digit - '0';
    if (Digit >= 'a' && Digit <= 'f')
        return Digit - 'a' + 10;
    if (Digit >= 'A' && Digit <= 'F')
        return Digit - 'A' + 10;
    return -1;
}

bool IsBlank(char Character)
{
    return Character == ' ' || Character == '\t';
}

std::string HexBytes(std::string_view Text)
{
    std::string Digits;
    for (char Character : Text)
        if (!IsBlank(Character))
            Digits += Character;
    if (Digits.size() % 2 != 0)
        throw Exception(ProgramMessage("SIncompleteHex"));
    std::string Bytes;
    for (size_t I = 0; I < Digits.size(); I += 2) {
        const int High = HexDigitValue(Digits[I]), Low = HexDigitValue(Digits[I + 1]);
        if (High < 0 || Low < 0)
            throw Exception(ProgramMessage("SNotInteger", {"$" + Digits.substr(I, 2)}));
        Bytes += char(High * 16 + Low);
    }
    return Bytes;
}

}  // namespace

std::string MakeSearchText(std::string_view Text, TTextEncoding Encoding)
{
    switch (Encoding) {
    case TTextEncoding::teHex:
        return HexBytes(Text);
    case TTextEncoding::teUnicode: {
        const QString Wide = QString::fromUtf8(Text.data(), qsizetype(Text.size()));
        std::string Bytes;
        for (QChar Unit : Wide) {
            Bytes += char(Unit.unicode() & 0xFF);
            Bytes += char(Unit.unicode() >> 8);
        }
        return Bytes;
    }
    case TTextEncoding::teEightBit:
        break;
    }
    return std::string(Text);
}

std::string NameForMask(std::string_view Name)
{
    std::string Upper = UpperCaseText(Name);
    if (Upper.find('.') == std::string::npos)
        Upper += '.';
    return Upper;
}

TSearchMask::TSearchMask(std::string_view Mask)
{
    size_t First = 0, Last = Mask.size();
    while (First < Last && IsBlank(Mask[First]))
        ++First;
    while (Last > First && IsBlank(Mask[Last - 1]))
        --Last;
    Pattern = UpperCaseText(Mask.substr(First, Last - First));
    All = Pattern.empty() || Pattern == "*.*" || Pattern == "*";
    if (!All && Pattern.find_first_of(".*?") == std::string::npos)
        Pattern += '.';
}

bool TSearchMask::Matches(std::string_view Name) const
{
    return All || MatchesWildcard(NameForMask(Name), Pattern);
}

uint32_t ParseCompareList(std::string_view List)
{
    uint32_t Bits = 0;
    while (!List.empty()) {
        const size_t Comma = List.find(',');
        const std::string_view Word = List.substr(0, Comma);
        if (Word == "name")
            Bits |= ccName;
        else if (Word == "size")
            Bits |= ccSize;
        else if (Word == "time")
            Bits |= ccModified;
        else if (Word == "content")
            Bits |= ccData | ccSize;
        else if (Word == "image")
            Bits |= ccImage;
        else if (!Word.empty())
            throw Exception(ProgramMessage("SUnknownComparison", {std::string(Word)}));
        if (Comma == std::string_view::npos)
            break;
        List.remove_prefix(Comma + 1);
    }
    return Bits;
}

}  // namespace tavrolin
