#include "panels/FileListSort.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tavrolin
