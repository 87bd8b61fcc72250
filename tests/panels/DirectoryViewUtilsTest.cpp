#include "panels/DirectoryViewUtils.h"

#include <gtest/gtest.h>

#include <set>

namespace tavrolin {
namespace {

TEST(DirectoryViewUtils, TrailingDelimiters)
{
    const struct {
        const char* Path;
        const char* Added;
        const char* Removed;
    } Cases[] = {
        {"", "", ""},
        {"/", "/", "/"},
        {"/home", "/home/", "/home"},
        {"/home/", "/home/", "/home"},
        {"C:\\", "C:\\", "C:"},
        {"a\\", "a\\", "a"},
        {"x", "x/", "x"},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(AddTrailingDelimiter(Case.Path), Case.Added) << Case.Path;
        EXPECT_EQ(RemoveTrailingDelimiter(Case.Path), Case.Removed) << Case.Path;
    }
}

// A "\" at the end is part of a Linux name, so only "/" counts as there already.
TEST(DirectoryViewUtils, WithTrailingSlash)
{
    const std::pair<const char*, const char*> Cases[] = {
        {"", ""}, {"/", "/"}, {"/home", "/home/"}, {"/home/", "/home/"}, {"a\\", "a\\/"}};
    for (const auto& [Path, Slashed] : Cases)
        EXPECT_EQ(WithTrailingSlash(Path), Slashed) << Path;
}

TEST(DirectoryViewUtils, PathParts)
{
    const struct {
        const char* Path;
        const char* Name;
        const char* Dir;
        const char* Parent;
    } Cases[] = {
        {"/home/user/report.txt", "report.txt", "/home/user", "/home/user"},
        {"/home/user/", "", "/home/user", "/home"},
        {"/etc", "etc", "/", "/"},
        {"/", "", "/", ""},
        {"relative", "relative", "", ""},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(ExtractFileName(Case.Path), Case.Name) << Case.Path;
        EXPECT_EQ(ExtractFileDir(Case.Path), Case.Dir) << Case.Path;
        EXPECT_EQ(ParentPath(Case.Path), Case.Parent) << Case.Path;
    }
    EXPECT_EQ(ExpandPath("docs/../src/./x", "/home/u"), "/home/u/src/x");
    EXPECT_EQ(ExpandPath("/abs//path/", "/ignored"), "/abs/path");
    EXPECT_EQ(ExpandPath("../../..", "/a"), "/");
}

TEST(DirectoryViewUtils, Wildcards)
{
    const struct {
        const char* Text;
        const char* Pattern;
        bool Matches;
    } Cases[] = {
        {"REPORT.TXT", "*.TXT", true},   {"REPORT.TXT", "*.*", true},     {"README.", "*.*", true},
        {"README", "*.*", false},        {"A", "?", true},                {"", "?", false},
        {"", "*", true},                 {"", "", true},                  {"ABC", "A*C", true},
        {"ABCBC", "A*BC", true},         {"ABCBD", "A*BC", false},        {"ABC", "ABC*", true},
        {"ABC", "AB", false},            {"AB", "ABC", false},            {"AXBXC", "A*B*C", true},
        {"MISSISSIPPI", "M*SS*PI", true}, {"photo1.jpg", "PHOTO?.JPG", false},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(MatchesWildcard(Case.Text, Case.Pattern), Case.Matches) << Case.Text << " ~ " << Case.Pattern;
}

TEST(DirectoryViewUtils, RecognisesContainerLocations)
{
    const std::set<std::string> Files = {"/data/a.zip", "/data/b.RAR", "/data/x.zip.d/in.zip"};
    auto IsFile = [&](const std::string& Path) { return Files.count(Path) > 0; };
    const struct {
        const char* Location;
        TContainerKind Kind;
        const char* Archive;
        const char* Inside;
    } Cases[] = {
        {"/data/a.zip", TContainerKind::ZIP, "/data/a.zip", ""},
        {"/data/a.zip/dir/", TContainerKind::ZIP, "/data/a.zip", "dir/"},
        {"/data/A.ZIP", TContainerKind::None, "", ""},  // file names compare exactly
        {"/data/b.RAR\\sub", TContainerKind::RAR, "/data/b.RAR", "sub"},
        {"/data/x.zip.d/in.zip/x", TContainerKind::ZIP, "/data/x.zip.d/in.zip", "x"},
        {"/data/missing.zip", TContainerKind::None, "", ""},
        {"/data/a.zipper", TContainerKind::None, "", ""},
        {"ftp://host", TContainerKind::FTP, "ftp://host", ""},
        {"FTP://user:secret@host:21/pub\\incoming", TContainerKind::FTP, "FTP://user:secret@host:21", "/pub/incoming"},
        {"ftp://host/dir/", TContainerKind::FTP, "ftp://host", "/dir/"},
    };
    for (const auto& Case : Cases) {
        const TContainerLocation Location = ParseContainerLocation(Case.Location, IsFile);
        EXPECT_EQ(Location.Kind, Case.Kind) << Case.Location;
        EXPECT_EQ(Location.ArchivePath, Case.Archive) << Case.Location;
        EXPECT_EQ(Location.InsidePath, Case.Inside) << Case.Location;
    }
}

TEST(DirectoryViewUtils, HistoryKeepsTwentyDistinctEntries)
{
    std::vector<std::string> History;
    for (int I = 1; I <= 21; ++I)
        PushHistory(History, "/dir" + std::to_string(I));
    ASSERT_EQ(History.size(), 20u);
    EXPECT_EQ(History.front(), "/dir21");
    EXPECT_EQ(History.back(), "/dir2");  // the first location was pushed out
    PushHistory(History, "/dir10");
    EXPECT_EQ(History.size(), 20u);
    EXPECT_EQ(History.front(), "/dir10");
    EXPECT_EQ(std::count(History.begin(), History.end(), "/dir10"), 1);
}

}  // namespace
}  // namespace tavrolin
