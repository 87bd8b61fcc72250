#include "imaging/TiffStructure.h"

#include "platform/Exceptions.h"

#include <charconv>
#include <set>

namespace tavrolin {

namespace {

std::uint16_t Le16(const std::uint8_t* P) { return std::uint16_t(P[0] | (P[1] << 8)); }
std::uint32_t Le32(const std::uint8_t* P)
{
    return std::uint32_t(P[0]) | (std::uint32_t(P[1]) << 8) | (std::uint32_t(P[2]) << 16) |
           (std::uint32_t(P[3]) << 24);
}

bool ReadExactly(const TReadAt& Read, std::uint64_t Offset, void* Buffer, std::size_t Count)
{
    return Read(Offset, Buffer, Count) == Count;
}

}  // namespace

const TTiffEntry* TTiffDirectory::Find(std::uint16_t Tag) const
{
    for (const TTiffEntry& E : Entries)
        if (E.Tag == Tag)
            return &E;
    return nullptr;
}

bool HasTiffHeader(const TReadAt& Read, std::uint64_t Base)
{
    std::uint8_t Header[8];
    if (!ReadExactly(Read, Base, Header, sizeof Header))
        return false;
    return Header[0] == 'I' && Header[1] == 'I' && Le16(Header + 2) == 42;
}

std::vector<TTiffDirectory> ReadTiffChain(const TReadAt& Read, std::uint64_t Base, std::uint64_t Limit)
{
    std::vector<TTiffDirectory> Chain;
    std::uint8_t Header[8];
    if (!ReadExactly(Read, Base, Header, sizeof Header))
        return Chain;
    std::uint64_t Next = Le32(Header + 4);
    std::set<std::uint64_t> Visited;
    while (Next != 0 && Chain.size() < std::size_t(MaxTiffDirectories)) {
        const std::uint64_t At = Base + Next;
        if (At + 2 > Limit || !Visited.insert(At).second)
            break;
        std::uint8_t CountBytes[2];
        if (!ReadExactly(Read, At, CountBytes, 2))
            break;
        const unsigned Count = Le16(CountBytes);
        if (Count > unsigned(MaxTiffEntries) || At + 2 + Count * 12ull + 4 > Limit)
            break;
        std::vector<std::uint8_t> Bytes(Count * 12u + 4u);
        if (!ReadExactly(Read, At + 2, Bytes.data(), Bytes.size()))
            break;
        TTiffDirectory Directory;
        Directory.Entries.reserve(Count);
        for (unsigned I = 0; I < Count; ++I) {
            const std::uint8_t* P = Bytes.data() + I * 12u;
            Directory.Entries.push_back({Le16(P), Le16(P + 2), Le32(P + 4), Le32(P + 8)});
        }
        Chain.push_back(std::move(Directory));
        Next = Le32(Bytes.data() + Count * 12u);
    }
    return Chain;
}

double ParseExifDateTime(const std::string& Text)
{
    auto Fail = [&Text]() -> double {
        throw Exception("'" + Text + "' is not a valid date and time");
    };
    int Parts[6] = {};
    const char* P = Text.data();
    const char* End = Text.data() + Text.size();
    for (int I = 0; I < 6; ++I) {
        while (P < End && *P == ' ' && I == 3)
            ++P;
        auto [Stop, Error] = std::from_chars(P, End, Parts[I]);
        if (Error != std::errc() || Stop == P)
            return Fail();
        P = Stop;
        if (I < 5) {
            const char Separator = I == 2 ? ' ' : ':';
            if (P >= End || *P != Separator)
                return Fail();
            ++P;
        }
    }
    if (P != End)
        return Fail();
    const int Year = Parts[0], Month = Parts[1], Day = Parts[2];
    if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1 || Parts[3] > 23 || Parts[4] > 59 ||
        Parts[5] > 59)
        return Fail();
    static const int DaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool Leap = (Year % 4 == 0 && Year % 100 != 0) || Year % 400 == 0;
    if (Day > DaysInMonth[Month - 1] + (Month == 2 && Leap ? 1 : 0))
        return Fail();
    // Days from 0001-01-01 by the proleptic Gregorian calendar, then shifted to 1899-12-30.
    auto DayNumber = [](int Y, int M, int D) {
        if (M <= 2) {
            --Y;
            M += 12;
        }
        return 365L * Y + Y / 4 - Y / 100 + Y / 400 + (153L * (M - 3) + 2) / 5 + D;
    };
    const long Days = DayNumber(Year, Month, Day) - DayNumber(1899, 12, 30);
    return double(Days) + (Parts[3] * 3600.0 + Parts[4] * 60.0 + Parts[5]) / 86400.0;
}

}  // namespace tavrolin
