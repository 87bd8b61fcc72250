#pragma once
// The row order of the file list: kind first (parent, folders and drives, special
// folders, files, whatever the direction), then the sort column with natural name
// order, reversed on request, and rows holding the name filter ahead of the rest.

#include "panels/FileEntry.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace tavrolin {

// lcID: the duplicate group of a result row (TFileEntry::Group).
enum TFileListColumn : uint8_t { lcNone, lcName, lcType, lcSize, lcModified, lcAttributes, lcID };

struct TSortOrder {
    TFileListColumn SortBy = lcName;
    bool ReverseSort = false;
    bool UseFilter = false;  // a name filter is set; entries carry their FilterKey
};

// <0 when A comes first, >0 when B does, 0 only for entries that are equal in every respect used.
int CompareEntries(const TFileEntry& A, const TFileEntry& B, const TSortOrder& Order);

// Name filter in lower case. Key 0: the lower-case name does not contain the filter;
// otherwise 1 + the character following the first character of the first match (0
// when the match ends the name), so that higher keys come first.
class TNameFilter {
public:
    explicit TNameFilter(const QString& Filter);
    bool IsEmpty() const { return Lower.isEmpty(); }
    const QString& Text() const { return Lower; }
    uint32_t KeyOf(std::string_view Name) const;
    bool Matches(std::string_view Name) const { return IsEmpty() || KeyOf(Name) != 0; }

private:
    QString Lower;
    std::string LowerUtf8;
    bool Ascii = true;
};

// Sorts the rows in place, keeping the present order of equal rows; uses both cores
// for large lists.
void SortEntries(std::vector<std::unique_ptr<TFileEntry>>& Rows, const TSortOrder& Order);

}  // namespace tavrolin
