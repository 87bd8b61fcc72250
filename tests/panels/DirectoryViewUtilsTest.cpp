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

TEST(DirectoryViewUtils, FilesWithoutMarkerAreContainersOnlyByContentAndAFinalSlash)
{
    // "blob" holds a tar, "text" holds none; "a.zip" has a marker.
    const std::set<std::string> Files = {"/data/blob", "/data/text", "/data/a.zip", "/data/odd name\\x"};
    auto IsFile = [&](const std::string& Path) { return Files.count(Path) > 0; };
    std::vector<std::string> Sniffed;
    auto KindOfContent = [&](const std::string& Path) {
        Sniffed.push_back(Path);
        return Path == "/data/text" ? TContainerKind::None : TContainerKind::Archive;
    };
    const struct {
        const char* Location;
        TContainerKind Kind;
        const char* Archive;
        const char* Inside;
        bool ByContent;
        const char* Shown;  // as the panel shows it
    } Cases[] = {
        {"/data/blob/", TContainerKind::Archive, "/data/blob", "", true, "/data/blob/"},
        {"/data/blob/top/sub/", TContainerKind::Archive, "/data/blob", "top/sub/", true, "/data/blob/top/sub"},
        {"/data/blob/in.zip/x", TContainerKind::Archive, "/data/blob", "in.zip/x", true, "/data/blob/in.zip/x"},
        {"/data/blob", TContainerKind::None, "", "", false, ""},  // the file itself
        {"/data/text/", TContainerKind::None, "", "", false, ""},
        {"/data/missing/", TContainerKind::None, "", "", false, ""},
        {"/data/a.zip/d", TContainerKind::ZIP, "/data/a.zip", "d", false, "/data/a.zip/d"},
        {"/data/odd name\\x/", TContainerKind::Archive, "/data/odd name\\x", "", true, "/data/odd name\\x/"},
    };
    for (const auto& Case : Cases) {
        const TContainerLocation Location = ParseContainerLocation(Case.Location, IsFile, KindOfContent);
        EXPECT_EQ(Location.Kind, Case.Kind) << Case.Location;
        EXPECT_EQ(Location.ArchivePath, Case.Archive) << Case.Location;
        EXPECT_EQ(Location.InsidePath, Case.Inside) << Case.Location;
        EXPECT_EQ(Location.ByContent, Case.ByContent) << Case.Location;
        if (Location.Kind != TContainerKind::None) {
            EXPECT_EQ(ContainerLocationText(Location), Case.Shown) << Case.Location;
            // What the panel shows parses back to the same place.
            const TContainerLocation Again = ParseContainerLocation(ContainerLocationText(Location), IsFile, KindOfContent);
            EXPECT_EQ(Again.ArchivePath, Location.ArchivePath) << Case.Location;
            EXPECT_EQ(RemoveTrailingDelimiter(Again.InsidePath), RemoveTrailingDelimiter(Location.InsidePath));
        }
    }
    // Only files are looked into, never the folders on the way, and a marker needs no look.
    for (const std::string& Path : Sniffed)
        EXPECT_TRUE(Files.count(Path)) << Path;
    EXPECT_EQ(std::count(Sniffed.begin(), Sniffed.end(), "/data/a.zip"), 0);
}

TEST(DirectoryViewUtils, NamesThatSayNothingAreLookedInto)
{
    const struct {
        const char* Name;
        bool SaysNothing;
    } Cases[] = {
        {"backup", true},         {".profile-backup", true}, {"dump.", true},
        {"data.x-unknown-9", true}, {"backup.gz", true},     {"disk.img", true},
        {"site.bak", true},       {"report.odt", false},     {"letter.docx", false},
        {"book.epub", false},     {"tool.jar", false},       {"notes.txt", false},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(NameSaysNothing(Case.Name), Case.SaysNothing) << Case.Name;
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
