#pragma once
// The detailed listing an FTP server sends for LIST: Unix ("drwxr-xr-x 2 user group
// 4096 Jan 01 12:00 name") and DOS ("01-31-24  09:15PM  <DIR>  name") lines. Lines that
// fit neither (a "total" line, a server's notes) are skipped.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavrolin {

enum class TFtpItemKind : std::uint8_t { File, Directory, Link, Other };

struct TFtpListItem {
    std::string Name;        // as the server sent it
    TFtpItemKind Kind = TFtpItemKind::File;
    std::int64_t Size = 0;
    double Modified = 0;     // the day-count form of TFindRecord::Modified; 0 when unknown
};

// Year and month of today, for Unix lines that give a time instead of a year (such a
// date lies within the last twelve months).
struct TListingToday {
    int Year = 2000;
    int Month = 1;
};

bool ParseFtpListLine(std::string_view Line, const TListingToday& Today, TFtpListItem& Item);
std::vector<TFtpListItem> ParseFtpListing(std::string_view Text, const TListingToday& Today);

}  // namespace tavrolin
