// Lines of Unix and DOS server listings, and lines that are neither.
#include "containers/FtpListing.h"
#include "panels/FileEntry.h"

#include <gtest/gtest.h>

using namespace tavrolin;

TEST(FtpListing, UnixAndDosLines)
{
    const TListingToday Today{2026, 3};
    const struct {
        const char* Line;
        bool Parsed;
        const char* Name;
        TFtpItemKind Kind;
        std::int64_t Size;
        int Year, Month, Day, Hour, Minute;
    } Cases[] = {
        {"drwxr-xr-x   2 owner group     4096 Feb 25 21:00 pub", true, "pub", TFtpItemKind::Directory, 4096, 2026, 2, 25, 21, 0},
        {"-rw-r--r--   1 owner group  1234567 Jan 02  2020 with  two spaces.txt", true, "with  two spaces.txt", TFtpItemKind::File, 1234567, 2020, 1, 2, 0, 0},
        // A time instead of a year for a month after this one means last year.
        {"-rw-r--r--   1 owner group  5 Nov 30 08:05 old.txt", true, "old.txt", TFtpItemKind::File, 5, 2025, 11, 30, 8, 5},
        {"lrwxrwxrwx   1 o g 6 Mar  1 10:10 link -> target", true, "link", TFtpItemKind::Link, 6, 2026, 3, 1, 10, 10},
        {"-rw-r--r-- 1 1000 77 Feb 29 2024 nogroup", true, "nogroup", TFtpItemKind::File, 77, 2024, 2, 29, 0, 0},
        {"12-25-26  09:15PM       <DIR>          Folder", true, "Folder", TFtpItemKind::Directory, 0, 2026, 12, 25, 21, 15},
        {"01-02-98  12:00AM              1234 file.txt", true, "file.txt", TFtpItemKind::File, 1234, 1998, 1, 2, 0, 0},
        {"total 8", false, "", TFtpItemKind::File, 0, 0, 0, 0, 0, 0},
        {"-rw-r--r-- 1 o g notanumber Jan 1 2020 x", false, "", TFtpItemKind::File, 0, 0, 0, 0, 0, 0},
        {"", false, "", TFtpItemKind::File, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& Case : Cases) {
        TFtpListItem Item;
        ASSERT_EQ(ParseFtpListLine(Case.Line, Today, Item), Case.Parsed) << Case.Line;
        if (!Case.Parsed)
            continue;
        EXPECT_EQ(Item.Name, Case.Name);
        EXPECT_EQ(Item.Kind, Case.Kind) << Case.Line;
        EXPECT_EQ(Item.Size, Case.Size) << Case.Line;
        EXPECT_DOUBLE_EQ(Item.Modified, ModifiedFromCivil(Case.Year, Case.Month, Case.Day, Case.Hour, Case.Minute, 0))
            << Case.Line;
    }
    EXPECT_EQ(ParseFtpListing("total 1\r\n-rw-r--r-- 1 o g 1 Jan 1 2020 a\r\n-rw-r--r-- 1 o g 2 Jan 1 2020 b\r\n", Today).size(), 2u);
}
