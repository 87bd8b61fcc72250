#include "panels/FileEntry.h"

#include <cmath>

namespace tavrolin {

namespace {

// Days from 1970-01-01 to a proleptic Gregorian date (Howard Hinnant's algorithm).
int64_t DaysFromCivil(int64_t Year, unsigned Month, unsigned Day)
{
    Year -= Month <= 2;
    const int64_t Era = (Year >= 0 ? Year : Year - 399) / 400;
    const unsigned YearOfEra = unsigned(Year - Era * 400);
    const unsigned DayOfYear = (153 * (Month + (Month > 2 ? -3 : 9)) + 2) / 5 + Day - 1;
    const unsigned DayOfEra = YearOfEra * 365 + YearOfEra / 4 - YearOfEra / 100 + DayOfYear;
    return Era * 146097 + int64_t(DayOfEra) - 719468;
}

void CivilFromDays(int64_t Days, int& Year, int& Month, int& Day)
{
    Days += 719468;
    const int64_t Era = (Days >= 0 ? Days : Days - 146096) / 146097;
    const unsigned DayOfEra = unsigned(Days - Era * 146097);
    const unsigned YearOfEra = (DayOfEra - DayOfEra / 1460 + DayOfEra / 36524 - DayOfEra / 146096) / 365;
    const unsigned DayOfYear = DayOfEra - (365 * YearOfEra + YearOfEra / 4 - YearOfEra / 100);
    const unsigned MonthIndex = (5 * DayOfYear + 2) / 153;
    Day = int(DayOfYear - (153 * MonthIndex + 2) / 5 + 1);
    Month = int(MonthIndex < 10 ? MonthIndex + 3 : MonthIndex - 9);
    Year = int(int64_t(YearOfEra) + Era * 400 + (Month <= 2));
}

// 1899-12-30, day 0 of the Modified scale, counted from 1970-01-01.
constexpr int64_t EpochOffsetDays = -25569;

char UpperAscii(char Character)
{
    return Character >= 'a' && Character <= 'z' ? char(Character - 'a' + 'A') : Character;
}

}  // namespace

std::array<char, 7> ExtensionOf(std::string_view Name, TFileEntryKind Kind)
{
    std::array<char, 7> Result{};
    if (Kind == ekDirectory) {
        Result[0] = '.';
        return Result;
    }
    if (Kind != ekFile)
        return Result;
    const size_t Dot = Name.find_last_of('.');
    if (Dot == std::string_view::npos)
        return Result;
    const size_t Separator = Name.find_last_of("\\/:");
    if (Separator != std::string_view::npos && Separator > Dot)
        return Result;
    std::string_view Suffix = Name.substr(Dot + 1, 6);
    for (size_t I = 0; I < Suffix.size(); ++I)
        Result[I] = UpperAscii(Suffix[I]);
    return Result;
}

double ModifiedFromCivil(int Year, int Month, int Day, int Hour, int Minute, double Second)
{
    const int64_t Days = DaysFromCivil(Year, unsigned(Month), unsigned(Day)) - EpochOffsetDays;
    return double(Days) + (Hour * 3600.0 + Minute * 60.0 + Second) / 86400.0;
}

TCivilTime CivilFromModified(double Modified)
{
    TCivilTime Time{};
    const double WholeDays = std::floor(Modified);
    int64_t Milliseconds = std::llround((Modified - WholeDays) * 86400000.0);
    int64_t Days = int64_t(WholeDays);
    if (Milliseconds >= 86400000) {
        Milliseconds -= 86400000;
        ++Days;
    }
    CivilFromDays(Days + EpochOffsetDays, Time.Year, Time.Month, Time.Day);
    Time.Hour = int(Milliseconds / 3600000);
    Time.Minute = int(Milliseconds / 60000 % 60);
    Time.Second = int(Milliseconds / 1000 % 60);
    Time.Millisecond = int(Milliseconds % 1000);
    return Time;
}

double ModifiedFromUnix(int64_t UnixSeconds, int32_t Nanoseconds)
{
    const int64_t Local = UnixSeconds + LocalTimeOffsetSeconds(UnixSeconds);
    const int64_t Days = Local >= 0 ? Local / 86400 : (Local - 86399) / 86400;
    const int64_t SecondOfDay = Local - Days * 86400;
    return double(Days - EpochOffsetDays) + (double(SecondOfDay) + Nanoseconds * 1e-9) / 86400.0;
}

double ModifiedFromDos(uint32_t DosTime)
{
    if (DosTime == 0)
        return 0;
    const int Year = 1980 + int(DosTime >> 25);
    const int Month = int((DosTime >> 21) & 15);
    const int Day = int((DosTime >> 16) & 31);
    const int Hour = int((DosTime >> 11) & 31);
    const int Minute = int((DosTime >> 5) & 63);
    const int Second = int(DosTime & 31) * 2;
    if (Month < 1 || Month > 12 || Day < 1 || Hour > 23 || Minute > 59 || Second > 59)
        return 0;
    static const int MonthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool Leap = (Year % 4 == 0 && Year % 100 != 0) || Year % 400 == 0;
    if (Day > MonthDays[Month - 1] || (Month == 2 && Day == 29 && !Leap))
        return 0;
    return ModifiedFromCivil(Year, Month, Day, Hour, Minute, Second);
}

uint32_t DosFromModified(double Modified)
{
    if (Modified == 0)
        return 0;
    const TCivilTime Time = CivilFromModified(Modified);
    if (Time.Year < 1980 || Time.Year > 2107)
        return 0;
    return uint32_t(Time.Year - 1980) << 25 | uint32_t(Time.Month) << 21 | uint32_t(Time.Day) << 16 |
           uint32_t(Time.Hour) << 11 | uint32_t(Time.Minute) << 5 | uint32_t(Time.Second / 2);
}

TFileEntry EntryFromFindRecord(const TFindRecord& Record)
{
    TFileEntry Entry;
    Entry.Name = Record.Name;
    if (Record.Name == "..")
        Entry.Kind = ekParent;
    else if (Record.Size == -1)
        Entry.Kind = ekSpecialFolder;
    else if (Record.Attributes & faDirectory)
        Entry.Kind = ekDirectory;
    else
        Entry.Kind = ekFile;
    if (Entry.Kind == ekSpecialFolder)
        Entry.SpecialFolder = Record.SpecialFolder;
    else
        Entry.Size = Record.Size < 0 ? 0 : uint64_t(Record.Size);
    Entry.Attributes = Record.Attributes;
    Entry.FileTime = Record.DosTime;
    Entry.Modified = Record.Modified != 0 ? Record.Modified : ModifiedFromDos(Record.DosTime);
    if (Record.Modified != 0 && Entry.FileTime == 0)
        Entry.FileTime = DosFromModified(Record.Modified);
    Entry.Extension = ExtensionOf(Entry.Name, Entry.Kind);
    if (Record.Attributes & faReparsePoint)
        Entry.Flags |= efLink;
    return Entry;
}

TFileEntry EntryFromDirectoryItem(const TDirectoryItem& Item)
{
    TFileEntry Entry;
    Entry.Name = Item.Name;
    Entry.Kind = (Item.Attributes & faDirectory) ? ekDirectory : ekFile;
    Entry.Size = Item.Size;
    Entry.Attributes = Item.Attributes;
    Entry.Modified = ModifiedFromUnix(Item.ModifiedSeconds, Item.ModifiedNanoseconds);
    Entry.FileTime = DosFromModified(Entry.Modified);
    Entry.Extension = ExtensionOf(Entry.Name, Entry.Kind);
    if (Item.Attributes & faReparsePoint)
        Entry.Flags |= efLink;
    if (Item.BrokenLink)
        Entry.Flags |= efBrokenLink;
    return Entry;
}

TFileEntry ParentEntry()
{
    TFileEntry Entry;
    Entry.Name = "..";
    Entry.Kind = ekParent;
    Entry.Attributes = faDirectory;
    return Entry;
}

}  // namespace tavrolin
