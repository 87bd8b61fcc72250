#include "panels/FileListSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace tavrolin {
namespace {

std::unique_ptr<TFileEntry> MakeEntry(const char* Name, TFileEntryKind Kind, uint64_t Size = 0, double Modified = 0,
                                      uint32_t Attributes = 0)
{
    auto Entry = std::make_unique<TFileEntry>();
    Entry->Name = Name;
    Entry->Kind = Kind;
    Entry->Size = Size;
    Entry->Modified = Modified;
    Entry->Attributes = Attributes;
    Entry->Extension = ExtensionOf(Entry->Name, Kind);
    return Entry;
}

std::vector<std::string> SortedNames(TSortOrder Order, const QString& Filter = QString())
{
    std::vector<std::unique_ptr<TFileEntry>> Rows;
    Rows.push_back(MakeEntry("b10.txt", ekFile, 300, 3));
    Rows.push_back(MakeEntry("sub2", ekDirectory));
    Rows.push_back(MakeEntry("a.jpg", ekFile, 100, 2, faReadOnly));
    Rows.push_back(MakeEntry("Desktop", ekSpecialFolder));
    Rows.push_back(MakeEntry("..", ekParent));
    Rows.push_back(MakeEntry("b9.txt", ekFile, 100, 1));
    Rows.push_back(MakeEntry("sub10", ekDirectory));
    Rows.push_back(MakeEntry("x+5.jpg", ekFile, 1, 9));
    Rows.push_back(MakeEntry("x+3.jpg", ekFile, 2, 8));
    const TNameFilter NameFilter(Filter);
    for (auto& Row : Rows)
        Row->FilterKey = NameFilter.KeyOf(Row->Name);
    Order.UseFilter = !NameFilter.IsEmpty();
    SortEntries(Rows, Order);
    std::vector<std::string> Names;
    for (auto& Row : Rows)
        Names.push_back(Row->Name);
    return Names;
}

using TNames = std::vector<std::string>;

TEST(FileListSort, KindFirstThenColumn)
{
    const struct {
        TSortOrder Order;
        const char* Filter;
        TNames Expected;
    } Cases[] = {
        {{lcName, false}, "", {"..", "sub2", "sub10", "Desktop", "a.jpg", "b9.txt", "b10.txt", "x+3.jpg", "x+5.jpg"}},
        // Reverse turns each kind's block around; the kinds keep their places.
        {{lcName, true}, "", {"..", "sub10", "sub2", "Desktop", "x+5.jpg", "x+3.jpg", "b10.txt", "b9.txt", "a.jpg"}},
        // Ties of size are ordered by name.
        {{lcSize, false}, "", {"..", "sub2", "sub10", "Desktop", "x+5.jpg", "x+3.jpg", "a.jpg", "b9.txt", "b10.txt"}},
        {{lcType, false}, "", {"..", "sub2", "sub10", "Desktop", "a.jpg", "x+3.jpg", "x+5.jpg", "b9.txt", "b10.txt"}},
        {{lcModified, true}, "", {"..", "sub10", "sub2", "Desktop", "x+5.jpg", "x+3.jpg", "b10.txt", "a.jpg", "b9.txt"}},
        {{lcAttributes, false}, "", {"..", "sub2", "sub10", "Desktop", "b9.txt", "b10.txt", "x+3.jpg", "x+5.jpg", "a.jpg"}},
        // The filter puts matches first and, for "+", higher ratings first, whatever the column.
        {{lcName, false}, "+", {"..", "sub2", "sub10", "Desktop", "x+5.jpg", "x+3.jpg", "a.jpg", "b9.txt", "b10.txt"}},
        {{lcSize, true}, "+", {"..", "sub10", "sub2", "Desktop", "x+5.jpg", "x+3.jpg", "b10.txt", "b9.txt", "a.jpg"}},
        {{lcName, false}, "B", {"..", "sub2", "sub10", "Desktop", "b9.txt", "b10.txt", "a.jpg", "x+3.jpg", "x+5.jpg"}},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(SortedNames(Case.Order, QString::fromUtf8(Case.Filter)), Case.Expected)
            << "column " << int(Case.Order.SortBy) << " reverse " << Case.Order.ReverseSort << " filter " << Case.Filter;
}

TEST(FileListSort, NameFilterKeys)
{
    const struct {
        const char* Filter;
        const char* Name;
        uint32_t Key;
    } Cases[] = {
        {"+", "x+5.jpg", 1 + '5'}, {"+", "y.jpg", 0}, {"+", "end+", 1}, {"PHO", "my photo.png", 1 + 'h'},
        {"\xC3\x84", "b\xC3\xA4r", 1 + 'r'}, {"ab", "xyz", 0},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(TNameFilter(QString::fromUtf8(Case.Filter)).KeyOf(Case.Name), Case.Key) << Case.Filter << " in " << Case.Name;
    EXPECT_TRUE(TNameFilter(QString()).Matches("anything"));
}

TEST(FileListSort, LargeListsSortAsSmallOnes)
{
    std::vector<std::unique_ptr<TFileEntry>> Rows;
    for (int I = 0; I < 30000; ++I)
        Rows.push_back(MakeEntry(("f" + std::to_string((I * 7919) % 30000)).c_str(), ekFile, uint64_t(I % 7)));
    SortEntries(Rows, {lcSize, false});
    for (size_t I = 1; I < Rows.size(); ++I)
        ASSERT_LT(CompareEntries(*Rows[I - 1], *Rows[I], {lcSize, false}), 0) << I;
}

// Random names built to meet the natural order's hard cases: digit runs with leading
// zeros and beyond the number limit, case, dots, characters whose case folding is
// ASCII, invalid bytes, names longer than the sort's copy of them, shared prefixes and
// repeated names (ties), each kind, and few distinct column values (more ties).
std::vector<std::unique_ptr<TFileEntry>> RandomRows(size_t Count, uint32_t Seed)
{
    static const char* const Pieces[] = {
        "a", "B", "abc", "ABC", "img_", "Img_", ".", "..", " ", "-", "(", "_", "z", "Z",
        "\xC3\xA4", "\xC3\x84", "\xE2\x84\xAA", "k", "K", "\xC5\xBF", "s", "S", "\xFF", "\xC3", "\xE6\x97\xA5",
        "a-name-longer-than-the-sort-copy-"};
    std::mt19937 Random(Seed);
    auto Pick = [&Random](size_t Limit) { return size_t(Random() % Limit); };
    std::vector<std::string> Names;
    std::vector<std::unique_ptr<TFileEntry>> Rows;
    for (size_t I = 0; I < Count; ++I) {
        std::string Name;
        const size_t Shape = Pick(10);
        if (Shape == 0 && !Names.empty()) {
            Name = Names[Pick(Names.size())];
        } else {
            if (Shape == 1 && !Names.empty())
                Name = Names[Pick(Names.size())];
            for (size_t Part = 0, Parts = 1 + Pick(4); Part < Parts; ++Part) {
                if (Pick(2) == 0) {
                    Name += std::string(Pick(4) == 0 ? Pick(3) : 0, '0');
                    Name += std::to_string(Pick(8) == 0 ? Random() * uint64_t(Random()) : Random() % 1000);
                } else {
                    Name += Pieces[Pick(std::size(Pieces))];
                }
            }
        }
        Names.push_back(Name);
        static const TFileEntryKind Kinds[] = {ekDirectory, ekSpecialFolder, ekFile, ekFile, ekFile};
        const TFileEntryKind Kind = Pick(50) == 0 ? ekParent : Kinds[Pick(std::size(Kinds))];
        auto Row = MakeEntry(Name.c_str(), Kind, Pick(5), double(Pick(4)) / 3, uint32_t(Pick(3)));
        Row->Group = uint32_t(Pick(3));
        Rows.push_back(std::move(Row));
    }
    return Rows;
}

TEST(FileListSort, KeyedSortKeepsTheComparisonsStableOrder)
{
    const TFileListColumn Columns[] = {lcName, lcType, lcSize, lcModified, lcAttributes, lcID};
    for (const size_t Count : {size_t(3000), size_t(30000)}) {
        for (const char* Filter : {"", "a", "1", "\xC3\xA4"}) {
            const TNameFilter NameFilter{QString::fromUtf8(Filter)};
            for (const TFileListColumn Column : Columns) {
                for (const bool Reverse : {false, true}) {
                    auto Rows = RandomRows(Count, uint32_t(Count + Column));
                    for (auto& Row : Rows)
                        Row->FilterKey = NameFilter.KeyOf(Row->Name);
                    const TSortOrder Order{Column, Reverse, !NameFilter.IsEmpty()};
                    std::vector<const TFileEntry*> Expected;
                    for (const auto& Row : Rows)
                        Expected.push_back(Row.get());
                    // The natural order is not transitive for some names ("20" < "0430x" < a
                    // 40-digit name < "20"; "\xC3\x84" 909 < "\xC3\xA4" 909 < "\xC3\xA4" 71829 <
                    // "\xC3\x84" 909), where the result depends on the merges made: so large
                    // lists are compared with both halves stable-sorted, then merged.
                    const auto Less = [&Order](const TFileEntry* A, const TFileEntry* B) {
                        return CompareEntries(*A, *B, Order) < 0;
                    };
                    if (Count < 20000) {
                        std::stable_sort(Expected.begin(), Expected.end(), Less);
                    } else {
                        const auto Middle = Expected.begin() + std::ptrdiff_t(Count / 2);
                        std::stable_sort(Expected.begin(), Middle, Less);
                        std::stable_sort(Middle, Expected.end(), Less);
                        std::inplace_merge(Expected.begin(), Middle, Expected.end(), Less);
                    }
                    SortEntries(Rows, Order);
                    ASSERT_EQ(Rows.size(), Expected.size());
                    for (size_t I = 0; I < Rows.size(); ++I)
                        ASSERT_EQ(Rows[I].get(), Expected[I])
                            << "row " << I << " of " << Count << ": " << Rows[I]->Name << " instead of " << Expected[I]->Name
                            << ", column " << int(Column) << " reverse " << Reverse << " filter " << Filter;
                }
            }
        }
    }
}

}  // namespace
}  // namespace tavrolin
