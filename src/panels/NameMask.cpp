#include "panels/NameMask.h"

#include "platform/TextTable.h"

#include <QChar>

#include <algorithm>
#include <cctype>
#include <utility>

namespace tavrolin {

namespace {

TPictureDateReader& PictureDateReader()
{
    static TPictureDateReader Reader;
    return Reader;
}

[[noreturn]] void RaiseInvalidMask()
{
    throw Exception(ProgramMessage("SInvalidMask"));
}

// Names are handled as code points; bytes that are not valid UTF-8 become the
// code points 0xDC80 to 0xDCFF and turn back into the same bytes at the end.
std::u32string DecodeName(const std::string& Text)
{
    std::u32string Result;
    std::size_t Index = 0;
    while (Index < Text.size()) {
        const unsigned char Lead = static_cast<unsigned char>(Text[Index]);
        int Length = Lead < 0x80 ? 1 : (Lead >> 5) == 6 ? 2 : (Lead >> 4) == 14 ? 3 : (Lead >> 3) == 30 ? 4 : 0;
        char32_t Code = Length == 1 ? Lead : Length == 2 ? (Lead & 0x1F) : Length == 3 ? (Lead & 0x0F) : (Lead & 0x07);
        bool Valid = Length > 0 && Index + std::size_t(Length) <= Text.size();
        for (int Part = 1; Valid && Part < Length; ++Part) {
            const unsigned char Next = static_cast<unsigned char>(Text[Index + std::size_t(Part)]);
            Valid = (Next & 0xC0) == 0x80;
            Code = (Code << 6) | (Next & 0x3F);
        }
        const char32_t Minimum[] = {0, 0, 0x80, 0x800, 0x10000};
        if (Valid && (Code < Minimum[Length] || Code > 0x10FFFF || (Code >= 0xD800 && Code < 0xE000)))
            Valid = false;
        if (!Valid) {
            Result += char32_t(0xDC00 + Lead);
            ++Index;
        } else {
            Result += Code;
            Index += std::size_t(Length);
        }
    }
    return Result;
}

std::string EncodeName(const std::u32string& Text)
{
    std::string Result;
    for (char32_t Code : Text) {
        if (Code >= 0xDC80 && Code <= 0xDCFF) {
            Result += char(Code - 0xDC00);
        } else if (Code < 0x80) {
            Result += char(Code);
        } else if (Code < 0x800) {
            Result += char(0xC0 | (Code >> 6));
            Result += char(0x80 | (Code & 0x3F));
        } else if (Code < 0x10000) {
            Result += char(0xE0 | (Code >> 12));
            Result += char(0x80 | ((Code >> 6) & 0x3F));
            Result += char(0x80 | (Code & 0x3F));
        } else {
            Result += char(0xF0 | (Code >> 18));
            Result += char(0x80 | ((Code >> 12) & 0x3F));
            Result += char(0x80 | ((Code >> 6) & 0x3F));
            Result += char(0x80 | (Code & 0x3F));
        }
    }
    return Result;
}

bool IsInvalidMaskCharacter(char32_t Character)
{
    return std::u32string_view(U"\"*/:<>?\\|").find(Character) != std::u32string_view::npos;
}

char32_t LowerCase(char32_t Code)
{
    return Code >= 0xDC80 && Code <= 0xDCFF ? Code : char32_t(QChar::toLower(Code));
}

char32_t UpperCase(char32_t Code)
{
    return Code >= 0xDC80 && Code <= 0xDCFF ? Code : char32_t(QChar::toUpper(Code));
}

std::string Padded(long long Value, int Digits)
{
    std::string Text = std::to_string(Value < 0 ? -Value : Value);
    if (int(Text.size()) < Digits)
        Text.insert(0, std::size_t(Digits) - Text.size(), '0');
    return Value < 0 ? "-" + Text : Text;
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
std::int64_t DaysFromCivil(std::int64_t Year, int Month, int Day)
{
    Year -= Month <= 2;
    const std::int64_t Era = (Year >= 0 ? Year : Year - 399) / 400;
    const std::int64_t YearOfEra = Year - Era * 400;
    const std::int64_t DayOfYear = (153 * (Month + (Month > 2 ? -3 : 9)) + 2) / 5 + Day - 1;
    const std::int64_t DayOfEra = YearOfEra * 365 + YearOfEra / 4 - YearOfEra / 100 + DayOfYear;
    return Era * 146097 + DayOfEra - 719468;
}

void CivilFromDays(std::int64_t Days, int& Year, int& Month, int& Day)
{
    Days += 719468;
    const std::int64_t Era = (Days >= 0 ? Days : Days - 146096) / 146097;
    const std::int64_t DayOfEra = Days - Era * 146097;
    const std::int64_t YearOfEra = (DayOfEra - DayOfEra / 1460 + DayOfEra / 36524 - DayOfEra / 146096) / 365;
    const std::int64_t DayOfYear = DayOfEra - (365 * YearOfEra + YearOfEra / 4 - YearOfEra / 100);
    const std::int64_t MonthPart = (5 * DayOfYear + 2) / 153;
    Day = int(DayOfYear - (153 * MonthPart + 2) / 5 + 1);
    Month = int(MonthPart < 10 ? MonthPart + 3 : MonthPart - 9);
    Year = int(YearOfEra + Era * 400 + (Month <= 2));
}

const char* const ShortMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const LongMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                      "July",    "August",   "September", "October", "November", "December"};
const char* const ShortDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const LongDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

int DayOfWeek(const TDateTimeFields& Fields)
{
    const std::int64_t Days = DaysFromCivil(Fields.Year, Fields.Month, Fields.Day);
    return int(((Days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
}

bool StartsWithNoCase(const std::string& Text, std::size_t Position, std::string_view Word)
{
    if (Position + Word.size() > Text.size())
        return false;
    for (std::size_t Index = 0; Index < Word.size(); ++Index)
        if (std::tolower(static_cast<unsigned char>(Text[Position + Index])) != Word[Index])
            return false;
    return true;
}

// One of the 12-hour markers at Position; Length 0 when there is none.
std::size_t HalfDayMarkerLength(const std::string& Format, std::size_t Position)
{
    if (StartsWithNoCase(Format, Position, "am/pm"))
        return 5;
    if (StartsWithNoCase(Format, Position, "ampm"))
        return 4;
    if (StartsWithNoCase(Format, Position, "a/p"))
        return 3;
    return 0;
}

}  // namespace

void SetPictureDateReader(TPictureDateReader Reader)
{
    PictureDateReader() = std::move(Reader);
}

TDateTimeFields DosTimeToFields(std::uint32_t DosTime)
{
    TDateTimeFields Fields;
    Fields.Year = 1980 + int(DosTime >> 25);
    Fields.Month = std::clamp(int((DosTime >> 21) & 15), 1, 12);
    Fields.Day = std::clamp(int((DosTime >> 16) & 31), 1, 31);
    Fields.Hour = int((DosTime >> 11) & 31);
    Fields.Minute = int((DosTime >> 5) & 63);
    Fields.Second = int(DosTime & 31) * 2;
    return Fields;
}

std::uint32_t FieldsToDosTime(const TDateTimeFields& Fields)
{
    const int Year = std::clamp(Fields.Year, 1980, 2107);
    return std::uint32_t(Year - 1980) << 25 | std::uint32_t(Fields.Month) << 21 | std::uint32_t(Fields.Day) << 16 |
           std::uint32_t(Fields.Hour) << 11 | std::uint32_t(Fields.Minute) << 5 | std::uint32_t(Fields.Second / 2);
}

std::uint32_t LocalSecondsToDosTime(std::int64_t LocalSeconds)
{
    const std::int64_t Days = LocalSeconds >= 0 ? LocalSeconds / 86400 : (LocalSeconds - 86399) / 86400;
    const std::int64_t SecondOfDay = LocalSeconds - Days * 86400;
    TDateTimeFields Fields;
    CivilFromDays(Days, Fields.Year, Fields.Month, Fields.Day);
    if (Fields.Year < 1980)
        return FieldsToDosTime(TDateTimeFields{});
    Fields.Hour = int(SecondOfDay / 3600);
    Fields.Minute = int(SecondOfDay / 60 % 60);
    Fields.Second = int(SecondOfDay % 60);
    return FieldsToDosTime(Fields);
}

TDateTimeFields AddHours(const TDateTimeFields& Fields, std::int64_t Hours)
{
    TDateTimeFields Result = Fields;
    std::int64_t TotalHours = DaysFromCivil(Fields.Year, Fields.Month, Fields.Day) * 24 + Fields.Hour + Hours;
    std::int64_t Days = TotalHours >= 0 ? TotalHours / 24 : (TotalHours - 23) / 24;
    Result.Hour = int(TotalHours - Days * 24);
    CivilFromDays(Days, Result.Year, Result.Month, Result.Day);
    return Result;
}

std::string FormatMaskDate(const std::string& Format, const TDateTimeFields& Fields)
{
    bool TwelveHour = false;
    for (std::size_t Position = 0; Position < Format.size(); ++Position)
        if (HalfDayMarkerLength(Format, Position) > 0)
            TwelveHour = true;

    std::string Result;
    bool AfterHour = false;  // an "m" right after an hour means minutes
    std::size_t Position = 0;
    while (Position < Format.size()) {
        const char Letter = Format[Position];
        const char Lower = char(std::tolower(static_cast<unsigned char>(Letter)));
        std::size_t Count = 1;
        while (Position + Count < Format.size() &&
               std::tolower(static_cast<unsigned char>(Format[Position + Count])) == Lower)
            ++Count;
        bool WasHour = false;
        switch (Lower) {
        case 'y':
            Result += Count <= 2 ? Padded(Fields.Year % 100, 2) : Padded(Fields.Year, 4);
            break;
        case 'm':
            if (AfterHour && Count <= 2) {
                Result += Padded(Fields.Minute, Count >= 2 ? 2 : 1);
            } else {
                Count = std::min<std::size_t>(Count, 4);
                Result += Count == 1   ? Padded(Fields.Month, 1)
                          : Count == 2 ? Padded(Fields.Month, 2)
                          : Count == 3 ? ShortMonthNames[Fields.Month - 1]
                                       : LongMonthNames[Fields.Month - 1];
            }
            break;
        case 'd':
            Count = std::min<std::size_t>(Count, 6);
            if (Count <= 2)
                Result += Padded(Fields.Day, int(Count));
            else if (Count == 3)
                Result += ShortDayNames[DayOfWeek(Fields)];
            else if (Count == 4)
                Result += LongDayNames[DayOfWeek(Fields)];
            else
                Result += FormatMaskDate(Count == 5 ? "yyyy-mm-dd" : "dddd, mmmm d, yyyy", Fields);
            break;
        case 'h': {
            int Hour = Fields.Hour;
            if (TwelveHour)
                Hour = Hour % 12 == 0 ? 12 : Hour % 12;
            Result += Padded(Hour, Count >= 2 ? 2 : 1);
            WasHour = true;
            break;
        }
        case 'n':
            Result += Padded(Fields.Minute, Count >= 2 ? 2 : 1);
            break;
        case 's':
            Result += Padded(Fields.Second, Count >= 2 ? 2 : 1);
            break;
        case 'z':
            Count = std::min<std::size_t>(Count, 3);
            Result += Padded(Fields.Millisecond, Count == 3 ? 3 : 1);
            break;
        case 't':
            Count = std::min<std::size_t>(Count, 2);
            Result += FormatMaskDate(Count == 1 ? "hh:nn" : "hh:nn:ss", Fields);
            break;
        case 'c':
            Count = 1;
            Result += FormatMaskDate("yyyy-mm-dd hh:nn:ss", Fields);
            break;
        case 'a': {
            const std::size_t Length = HalfDayMarkerLength(Format, Position);
            if (Length == 0) {
                Result += Letter;
                Count = 1;
                break;
            }
            const bool Afternoon = Fields.Hour >= 12;
            const std::string Marker = Format.substr(Position, Length);
            if (Length == 3) {
                Result += Afternoon ? Marker[2] : Marker[0];
            } else if (Length == 5) {
                Result += Afternoon ? Marker.substr(3, 2) : Marker.substr(0, 2);
            } else {
                Result += Afternoon ? "PM" : "AM";
            }
            Count = Length;
            break;
        }
        case '\'': {
            const std::size_t End = Format.find('\'', Position + 1);
            const std::size_t Stop = End == std::string::npos ? Format.size() : End;
            Result += Format.substr(Position + 1, Stop - Position - 1);
            Count = Stop + 1 - Position;
            break;
        }
        default:
            Result += Format.substr(Position, Count);
            // Separators between an hour and its minutes keep "m" meaning minutes.
            WasHour = AfterHour && !std::isalpha(static_cast<unsigned char>(Letter));
            break;
        }
        AfterHour = WasHour;
        Position += Count;
    }
    return Result;
}

std::string ApplyNameMask(const std::string& NameText, const std::string& MaskText, int Counter,
                          const std::string& SourceDirectory, std::uint32_t DosTime)
{
    const std::u32string Name = DecodeName(NameText);
    const std::u32string Mask = DecodeName(MaskText);
    std::u32string Output;
    bool Capitalise = false;
    std::size_t NamePos = 0;
    std::size_t MaskPos = 0;
    auto FindInName = [&](char32_t Character) {
        std::size_t Found = Name.find(Character, NamePos);
        return Found == std::u32string::npos ? Name.size() : Found;
    };

    while (MaskPos < Mask.size()) {
        const char32_t Symbol = Mask[MaskPos++];
        const bool Last = MaskPos >= Mask.size();
        switch (Symbol) {
        case U'>': {
            if (Last) {
                NamePos = Name.size();
                break;
            }
            const char32_t Until = Mask[MaskPos++];
            if (Until == U':') {
                const std::size_t Dot = Name.rfind(U'.');
                NamePos = Dot == std::u32string::npos ? Name.size() : Dot;
                break;
            }
            if (IsInvalidMaskCharacter(Until))
                RaiseInvalidMask();
            const std::size_t Found = FindInName(Until);
            NamePos = Found < Name.size() ? Found + 1 : Name.size();
            break;
        }
        case U'|':
            if (NamePos < Name.size())
                ++NamePos;
            break;
        case U'<':
            if (!Output.empty())
                Output.pop_back();
            break;
        case U'*': {
            if (Last) {
                Output.append(Name, NamePos);
                NamePos = Name.size();
                break;
            }
            const char32_t Until = Mask[MaskPos++];
            if (IsInvalidMaskCharacter(Until))
                RaiseInvalidMask();
            const std::size_t Found = FindInName(Until);
            Output.append(Name, NamePos, Found - NamePos);
            Output += Until;
            NamePos = Found < Name.size() ? Found + 1 : Name.size();
            break;
        }
        case U'?':
            if (NamePos < Name.size())
                Output += Name[NamePos++];
            break;
        case U':': {
            if (Last) {
                Output += DecodeName(std::to_string(Counter));
                break;
            }
            const char32_t Next = Mask[MaskPos];
            if (Next == U'"') {
                const std::size_t Close = Mask.find(U'"', MaskPos + 1);
                if (Close == std::u32string::npos)
                    RaiseInvalidMask();
                std::string Format = EncodeName(Mask.substr(MaskPos + 1, Close - MaskPos - 1));
                MaskPos = Close + 1;
                std::uint32_t Time = DosTime;
                if (!Format.empty() && (Format[0] == 'E' || Format[0] == 'e')) {
                    Format.erase(0, 1);
                    if (PictureDateReader()) {
                        const std::uint32_t PictureTime = PictureDateReader()(SourceDirectory + NameText);
                        if (PictureTime != 0)
                            Time = PictureTime;
                    }
                }
                if (Format.empty())
                    Format = "yyyy-mm-dd hh-nn-ss";
                TDateTimeFields Fields = DosTimeToFields(Time);
                std::size_t Offset = Format.find("h+");
                if (Offset != std::string::npos) {
                    std::size_t DigitsEnd = Offset + 2;
                    while (DigitsEnd < Format.size() && std::isdigit(static_cast<unsigned char>(Format[DigitsEnd])))
                        ++DigitsEnd;
                    if (DigitsEnd > Offset + 2) {
                        const std::string Digits = Format.substr(Offset + 2, DigitsEnd - Offset - 2);
                        Fields = AddHours(Fields, std::stoll(Digits));
                        Format.erase(Offset + 1, DigitsEnd - Offset - 1);
                    }
                }
                Output += DecodeName(FormatMaskDate(Format, Fields));
                break;
            }
            if (Next < U'0' || Next > U'9')
                throw Exception(ProgramMessage("SNotInteger", {EncodeName(std::u32string(1, Next))}));
            ++MaskPos;
            Output += DecodeName(Padded(Counter, int(Next - U'0')));
            break;
        }
        case U'"':
            Capitalise = true;
            break;
        default:
            Output += Symbol;
            break;
        }
    }

    if (Capitalise) {
        for (char32_t& Character : Output)
            Character = LowerCase(Character);
        for (std::size_t Index = 0; Index < Output.size(); ++Index)
            if (Index == 0 || Output[Index - 1] == U' ')
                Output[Index] = UpperCase(Output[Index]);
    }
    return EncodeName(Output);
}

}  // namespace tavrolin
