#include "panels/FileListSort.h"

#include "panels/NaturalOrder.h"

#include <algorithm>
#include <cstring>
#include <future>

namespace tavrolin {

namespace {

template <typename T>
int Three(T A, T B)
{
    return A < B ? -1 : B < A ? 1 : 0;
}

int CompareByColumn(const TFileEntry& A, const TFileEntry& B, TFileListColumn Column)
{
    int Result = 0;
    switch (Column) {
    case lcNone:
        return 0;
    case lcName:
        return NaturalCompare(A.Name, B.Name);
    case lcType:
        Result = NaturalCompare(A.ExtensionText(), B.ExtensionText());
        break;
    case lcSize:
        Result = Three(A.Size, B.Size);
        break;
    case lcModified:
        Result = Three(A.Modified, B.Modified);
        break;
    case lcAttributes:
        Result = Three(A.Attributes, B.Attributes);
        break;
    case lcID:
        Result = Three(A.Group, B.Group);
        break;
    }
    return Result != 0 ? Result : NaturalCompare(A.Name, B.Name);
}

bool IsAscii(std::string_view Text)
{
    for (char Character : Text)
        if (static_cast<unsigned char>(Character) >= 0x80)
            return false;
    return true;
}

char LowerAscii(char Character)
{
    return Character >= 'A' && Character <= 'Z' ? char(Character + 32) : Character;
}

}  // namespace

int CompareEntries(const TFileEntry& A, const TFileEntry& B, const TSortOrder& Order)
{
    if (A.Kind != B.Kind)
        return A.Kind < B.Kind ? -1 : 1;
    int Result = CompareByColumn(A, B, Order.SortBy);
    if (Order.ReverseSort)
        Result = -Result;
    if (Order.UseFilter && A.FilterKey != B.FilterKey) {
        if (A.FilterKey == 0 || B.FilterKey == 0)
            return A.FilterKey == 0 ? 1 : -1;
        return A.FilterKey > B.FilterKey ? -1 : 1;
    }
    return Result;
}

TNameFilter::TNameFilter(const QString& Filter) : Lower(Filter.toLower())
{
    LowerUtf8 = Lower.toStdString();
    Ascii = IsAscii(LowerUtf8);
}

uint32_t TNameFilter::KeyOf(std::string_view Name) const
{
    if (Lower.isEmpty())
        return 0;
    if (Ascii && IsAscii(Name)) {
        const size_t Length = LowerUtf8.size();
        for (size_t Start = 0; Start + Length <= Name.size(); ++Start) {
            size_t I = 0;
            while (I < Length && LowerAscii(Name[Start + I]) == LowerUtf8[I])
                ++I;
            if (I == Length)
                return Start + 1 < Name.size() ? 1 + uint32_t(static_cast<unsigned char>(LowerAscii(Name[Start + 1]))) : 1;
        }
        return 0;
    }
    const QString LowerName = QString::fromUtf8(Name.data(), qsizetype(Name.size())).toLower();
    const qsizetype Found = LowerName.indexOf(Lower);
    if (Found < 0)
        return 0;
    return Found + 1 < LowerName.size() ? 1 + uint32_t(LowerName[Found + 1].unicode()) : 1;
}

namespace {

// What the sort compares, copied from each row into one contiguous array: following
// the row pointers made the sort wait on a cache miss at nearly every comparison.
// Names up to InlineLength bytes are compared from the copy; longer ones from the row.
constexpr size_t InlineLength = 22;
constexpr uint8_t NotInline = 0xFF;

struct TSortKey {
    uint64_t Column = 0;  // the sort column's value, as bits (see ColumnBits)
    uint32_t Index = 0;   // the row's place in Rows
    uint32_t FilterKey = 0;
    TFileEntryKind Kind = ekFile;
    uint8_t Length = NotInline;
    char Name[InlineLength]{};
};

uint64_t ColumnBits(const TFileEntry& Entry, TFileListColumn Column)
{
    uint64_t Bits = 0;
    switch (Column) {
    case lcType:
        static_assert(sizeof(Entry.Extension) < sizeof(Bits));
        std::memcpy(&Bits, Entry.Extension.data(), sizeof(Entry.Extension));
        break;
    case lcSize:
        Bits = Entry.Size;
        break;
    case lcModified:
        static_assert(sizeof(Entry.Modified) == sizeof(Bits));
        std::memcpy(&Bits, &Entry.Modified, sizeof(Bits));
        break;
    case lcAttributes:
        Bits = Entry.Attributes;
        break;
    case lcID:
        Bits = Entry.Group;
        break;
    case lcNone:
    case lcName:
        break;
    }
    return Bits;
}

TSortKey MakeKey(const TFileEntry& Entry, uint32_t Index, TFileListColumn Column)
{
    TSortKey Key;
    Key.Column = ColumnBits(Entry, Column);
    Key.Index = Index;
    Key.FilterKey = Entry.FilterKey;
    Key.Kind = Entry.Kind;
    if (Entry.Name.size() <= InlineLength) {
        Key.Length = uint8_t(Entry.Name.size());
        std::memcpy(Key.Name, Entry.Name.data(), Entry.Name.size());
    }
    return Key;
}

// The same order as CompareEntries, read from the keys.
class TKeyCompare {
public:
    TKeyCompare(const std::vector<std::unique_ptr<TFileEntry>>& Rows, const TSortOrder& Order) : Rows(Rows), Order(Order) {}

    bool operator()(const TSortKey& A, const TSortKey& B) const { return Compare(A, B) < 0; }

private:
    int Compare(const TSortKey& A, const TSortKey& B) const
    {
        if (A.Kind != B.Kind)
            return A.Kind < B.Kind ? -1 : 1;
        int Result = CompareColumn(A, B);
        if (Result == 0 && Order.SortBy != lcNone)
            Result = CompareNames(A, B);
        if (Order.ReverseSort)
            Result = -Result;
        if (Order.UseFilter && A.FilterKey != B.FilterKey) {
            if (A.FilterKey == 0 || B.FilterKey == 0)
                return A.FilterKey == 0 ? 1 : -1;
            return A.FilterKey > B.FilterKey ? -1 : 1;
        }
        return Result;
    }

    int CompareColumn(const TSortKey& A, const TSortKey& B) const
    {
        switch (Order.SortBy) {
        case lcType: {
            char ExtensionA[sizeof(uint64_t)], ExtensionB[sizeof(uint64_t)];
            std::memcpy(ExtensionA, &A.Column, sizeof(ExtensionA));
            std::memcpy(ExtensionB, &B.Column, sizeof(ExtensionB));
            return NaturalCompare(ExtensionA, ExtensionB);
        }
        case lcModified: {
            double ModifiedA, ModifiedB;
            std::memcpy(&ModifiedA, &A.Column, sizeof(ModifiedA));
            std::memcpy(&ModifiedB, &B.Column, sizeof(ModifiedB));
            return Three(ModifiedA, ModifiedB);
        }
        case lcSize:
        case lcAttributes:
        case lcID:
            return Three(A.Column, B.Column);
        case lcNone:
        case lcName:
            break;
        }
        return 0;
    }

    int CompareNames(const TSortKey& A, const TSortKey& B) const
    {
        if (A.Length != NotInline && B.Length != NotInline)
            return NaturalCompare(std::string_view(A.Name, A.Length), std::string_view(B.Name, B.Length));
        return NaturalCompare(Rows[A.Index]->Name, Rows[B.Index]->Name);
    }

    const std::vector<std::unique_ptr<TFileEntry>>& Rows;
    const TSortOrder& Order;
};

}  // namespace

void SortEntries(std::vector<std::unique_ptr<TFileEntry>>& Rows, const TSortOrder& Order)
{
    if (Order.SortBy == lcNone)
        return;
    std::vector<TSortKey> Keys;
    Keys.reserve(Rows.size());
    for (size_t I = 0; I < Rows.size(); ++I)
        Keys.push_back(MakeKey(*Rows[I], uint32_t(I), Order.SortBy));
    const TKeyCompare Less(Rows, Order);
    // Two halves sorted side by side on the two cores, then merged (bench-list.sh shows
    // the re-sort times of 100,000 rows). Merge sorts: equal rows keep their order, and
    // names the natural order cannot rank consistently (long digit runs) never make the
    // sort step outside the array, as an insertion sort's unguarded step could.
    constexpr size_t ParallelFrom = 20000;
    if (Keys.size() < ParallelFrom) {
        std::stable_sort(Keys.begin(), Keys.end(), Less);
    } else {
        const auto Middle = Keys.begin() + std::ptrdiff_t(Keys.size() / 2);
        auto Lower = std::async(std::launch::async, [&] { std::stable_sort(Keys.begin(), Middle, Less); });
        std::stable_sort(Middle, Keys.end(), Less);
        Lower.get();
        std::inplace_merge(Keys.begin(), Middle, Keys.end(), Less);
    }
    std::vector<std::unique_ptr<TFileEntry>> Sorted;
    Sorted.reserve(Rows.size());
    for (const TSortKey& Key : Keys)
        Sorted.push_back(std::move(Rows[Key.Index]));
    Rows = std::move(Sorted);
}

}  // namespace tavrolin
