#include "containers/FtpListing.h"

#include "panels/FileEntry.h"

#include <array>
#include <cctype>

namespace tavrolin {

namespace {

bool ReadNumber(std::string_view Text, std::int64_t& Value)
{
    if (Text.empty() || Text.size() > 18)
        return false;
    Value = 0;
    for (const char Character : Text) {
        if (Character < '0' || Character > '9')
            return false;
        Value = Value * 10 + (Character - '0');
    }
    return true;
}

int MonthOf(std::string_view Text)
{
    static constexpr std::array<std::string_view, 12> Months = {"jan", "feb", "mar", "apr", "may", "jun",
                                                                "jul", "aug", "sep", "oct", "nov", "dec"};
    if (Text.size() != 3)
        return 0;
    for (size_t Index = 0; Index < Months.size(); ++Index) {
        bool Same = true;
        for (size_t Char = 0; Char < 3; ++Char)
            Same = Same && std::tolower(static_cast<unsigned char>(Text[Char])) == Months[Index][Char];
        if (Same)
            return int(Index) + 1;
    }
    return 0;
}

// Words of Line with where each begins, up to MaxWords (the rest is not split).
struct TWord {
    std::string_view Text;
    size_t Start;
};
std::vector<TWord> SplitWords(std::string_view Line, size_t MaxWords)
{
    std::vector<TWord> Words;
    size_t Position = 0;
    while (Words.size() < MaxWords) {
        while (Position < Line.size() && (Line[Position] == ' ' || Line[Position] == '\t'))
            ++Position;
        if (Position >= Line.size())
            break;
        const size_t Start = Position;
        while (Position < Line.size() && Line[Position] != ' ' && Line[Position] != '\t')
            ++Position;
        Words.push_back({Line.substr(Start, Position - Start), Start});
    }
    return Words;
}

bool ParseTime(std::string_view Text, int& Hour, int& Minute)
{
    const size_t Colon = Text.find(':');
    std::int64_t H = 0, M = 0;
    if (Colon == std::string_view::npos || !ReadNumber(Text.substr(0, Colon), H) ||
        !ReadNumber(Text.substr(Colon + 1, 2), M) || H > 23 || M > 59)
        return false;
    Hour = int(H);
    Minute = int(M);
    return true;
}

bool ParseUnix(std::string_view Line, const TListingToday& Today, TFtpListItem& Item)
{
    if (Line.size() < 10)
        return false;
    switch (Line[0]) {
    case '-': Item.Kind = TFtpItemKind::File; break;
    case 'd': Item.Kind = TFtpItemKind::Directory; break;
    case 'l': Item.Kind = TFtpItemKind::Link; break;
    case 'b': case 'c': case 'p': case 's': Item.Kind = TFtpItemKind::Other; break;
    default: return false;
    }
    const std::vector<TWord> Words = SplitWords(Line, 9);
    // The date is three words: month, day, and a time or a year; the size stands before
    // it and the name after it (some servers leave out the group or the link count).
    for (size_t Index = 2; Index + 2 < Words.size(); ++Index) {
        const int Month = MonthOf(Words[Index].Text);
        std::int64_t Day = 0, Size = 0;
        if (Month == 0 || !ReadNumber(Words[Index + 1].Text, Day) || Day < 1 || Day > 31 ||
            !ReadNumber(Words[Index - 1].Text, Size))
            continue;
        const TWord& YearOrTime = Words[Index + 2];
        std::int64_t Year = 0;
        int Hour = 0, Minute = 0;
        if (ParseTime(YearOrTime.Text, Hour, Minute))
            Year = Month > Today.Month ? Today.Year - 1 : Today.Year;
        else if (!ReadNumber(YearOrTime.Text, Year) || Year < 1900 || Year > 9999)
            continue;
        size_t NameStart = YearOrTime.Start + YearOrTime.Text.size();
        if (NameStart < Line.size() && Line[NameStart] == ' ')
            ++NameStart;
        std::string_view Name = Line.substr(std::min(NameStart, Line.size()));
        if (Item.Kind == TFtpItemKind::Link) {
            const size_t Arrow = Name.find(" -> ");
            if (Arrow != std::string_view::npos)
                Name = Name.substr(0, Arrow);
        }
        if (Name.empty())
            return false;
        Item.Name = std::string(Name);
        Item.Size = Size;
        Item.Modified = ModifiedFromCivil(int(Year), Month, int(Day), Hour, Minute, 0);
        return true;
    }
    return false;
}

bool ParseDos(std::string_view Line, TFtpListItem& Item)
{
    const std::vector<TWord> Words = SplitWords(Line, 3);
    if (Words.size() < 3)
        return false;
    const std::string_view Date = Words[0].Text;
    std::int64_t Month = 0, Day = 0, Year = 0;
    if (Date.size() < 8 || (Date[2] != '-' && Date[2] != '/') || !ReadNumber(Date.substr(0, 2), Month) ||
        !ReadNumber(Date.substr(3, 2), Day) || !ReadNumber(Date.substr(6), Year) || Month < 1 || Month > 12 ||
        Day < 1 || Day > 31)
        return false;
    if (Year < 100)
        Year += Year < 70 ? 2000 : 1900;
    int Hour = 0, Minute = 0;
    std::string_view Time = Words[1].Text;
    if (!ParseTime(Time, Hour, Minute))
        return false;
    if (Time.size() >= 2) {
        const char Half = char(std::toupper(static_cast<unsigned char>(Time[Time.size() - 2])));
        if (Half == 'P' && Hour < 12)
            Hour += 12;
        else if (Half == 'A' && Hour == 12)
            Hour = 0;
    }
    const TWord& SizeWord = Words[2];
    std::int64_t Size = 0;
    if (SizeWord.Text == "<DIR>")
        Item.Kind = TFtpItemKind::Directory;
    else if (ReadNumber(SizeWord.Text, Size))
        Item.Kind = TFtpItemKind::File;
    else
        return false;
    size_t NameStart = SizeWord.Start + SizeWord.Text.size();
    while (NameStart < Line.size() && Line[NameStart] == ' ')
        ++NameStart;
    if (NameStart >= Line.size())
        return false;
    Item.Name = std::string(Line.substr(NameStart));
    Item.Size = Size;
    Item.Modified = ModifiedFromCivil(int(Year), int(Month), int(Day), Hour, Minute, 0);
    return true;
}

}  // namespace

bool ParseFtpListLine(std::string_view Line, const TListingToday& Today, TFtpListItem& Item)
{
    while (!Line.empty() && (Line.back() == '\r' || Line.back() == '\n'))
        Line.remove_suffix(1);
    Item = TFtpListItem();
    if (Line.empty())
        return false;
    if (std::isdigit(static_cast<unsigned char>(Line[0])))
        return ParseDos(Line, Item);
    return ParseUnix(Line, Today, Item);
}

std::vector<TFtpListItem> ParseFtpListing(std::string_view Text, const TListingToday& Today)
{
    std::vector<TFtpListItem> Items;
    size_t Start = 0;
    while (Start < Text.size()) {
        size_t End = Text.find('\n', Start);
        if (End == std::string_view::npos)
            End = Text.size();
        TFtpListItem Item;
        if (ParseFtpListLine(Text.substr(Start, End - Start), Today, Item))
            Items.push_back(std::move(Item));
        Start = End + 1;
    }
    return Items;
}

}  // namespace tavrolin
