#include "panels/FileListSort.h"

#include "panels/NaturalOrder.h"

#include <algorithm>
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

void SortEntries(std::vector<std::unique_ptr<TFileEntry>>& Rows, const TSortOrder& Order)
{
    if (Order.SortBy == lcNone)
        return;
    auto Less = [&Order](const std::unique_ptr<TFileEntry>& A, const std::unique_ptr<TFileEntry>& B) {
        return CompareEntries(*A, *B, Order) < 0;
    };
    // Two halves sorted side by side on the two cores, then merged (bench-list.sh shows
    // the re-sort times of 100,000 rows).
    constexpr size_t ParallelFrom = 20000;
    if (Rows.size() < ParallelFrom) {
        std::sort(Rows.begin(), Rows.end(), Less);
        return;
    }
    const auto Middle = Rows.begin() + std::ptrdiff_t(Rows.size() / 2);
    auto Lower = std::async(std::launch::async, [&] { std::sort(Rows.begin(), Middle, Less); });
    std::sort(Middle, Rows.end(), Less);
    Lower.get();
    std::inplace_merge(Rows.begin(), Middle, Rows.end(), Less);
}

}  // namespace tavrolin
