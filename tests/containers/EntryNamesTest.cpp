// Names from archives and servers are cleaned into relative paths below the destination.
#include "containers/EntryNames.h"

#include <gtest/gtest.h>

using namespace tavrolin;

TEST(EntryNames, PathsAreCleanedBelowTheDestination)
{
    const struct {
        std::string_view Raw;
        const char* Path;
        const char* Name;
    } Cases[] = {
        {"a/b/c.txt", "a/b/c.txt", ""},
        {"../../etc/passwd", "etc/passwd", ""},
        {"/abs/x", "abs/x", ""},
        {"C:\\win\\x.txt", "win/x.txt", ""},
        {"a/./b/../c", "a/b/c", ""},
        {"dir/", "dir", ""},
        {"..", "", ""},
        {"/", "", ""},
        {std::string_view("n\0ul", 4), "n/ul", ""},
        {"ctl\x01name\x7f", "ctl_name_", "ctl_name_"},
        {"plain.txt", "plain.txt", "plain.txt"},
        {".hidden", ".hidden", ".hidden"},
        {".", "", ""},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(CleanEntryPath(Case.Raw), Case.Path) << Case.Raw;
        if (Case.Raw.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos)
            EXPECT_EQ(CleanEntryName(Case.Raw), Case.Name) << Case.Raw;
        else
            EXPECT_EQ(CleanEntryName(Case.Raw), "") << Case.Raw;
    }
}
