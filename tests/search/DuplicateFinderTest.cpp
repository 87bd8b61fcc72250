#include "search/DuplicateFinder.h"
#include "platform/DirectoryListing.h"

#include "SearchTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sys/stat.h>

using namespace tavrolin;
using namespace tavrolin::test;
namespace fs = std::filesystem;

namespace {

using TGroups = std::vector<std::vector<std::string>>;

TGroups Duplicates(const TTempDir& Dir, uint32_t Compare)
{
    TSearchCriteria Criteria;
    Criteria.Directories = {Dir.Path().string()};
    Criteria.Compare = Compare;
    return GroupsOf(RunSearch(Criteria), Dir.Path().string());
}

void SetTime(const fs::path& Path, int SecondsAgo)
{
    fs::last_write_time(Path, fs::file_time_type::clock::now() - std::chrono::seconds(SecondsAgo));
}

TEST(DuplicateFinder, GroupsAndNumberingPerMode)
{
    TTempDir Dir;
    // Names rank descending ignoring case: the group starts at the highest name, its
    // partners follow from the lowest name up.
    Dir.WriteFile("a/alpha", "same");
    Dir.WriteFile("b/Beta", "same");
    Dir.WriteFile("c/gamma", "same");
    Dir.WriteFile("c/delta", "diff");   // same size, other bytes
    Dir.WriteFile("b/ALPHA", "longer text");
    Dir.WriteFile("e1", "");
    Dir.WriteFile("e2", "");
    for (const char* Name : {"a/alpha", "b/Beta", "c/gamma", "c/delta", "b/ALPHA", "e1", "e2"})
        SetTime(Dir / Name, 10000);
    SetTime(Dir / "c/gamma", 5000);

    EXPECT_EQ(Duplicates(Dir, ccData | ccSize),
              (TGroups{{"c/gamma", "a/alpha", "b/Beta"}, {"e2", "e1"}}));
    EXPECT_EQ(Duplicates(Dir, ccSize),
              (TGroups{{"c/gamma", "a/alpha", "b/Beta", "c/delta"}, {"e2", "e1"}}));
    EXPECT_EQ(Duplicates(Dir, ccName), (TGroups{{"a/alpha", "b/ALPHA"}}));
    // Equal names rank in the order found (the walk takes a/ before b/).
    EXPECT_EQ(Duplicates(Dir, ccName | ccSize), TGroups{});
    EXPECT_EQ(Duplicates(Dir, ccModified | ccData),
              (TGroups{{"e2", "e1"}, {"b/Beta", "a/alpha"}}));
}

TEST(DuplicateFinder, ContentGroupsBeyondTheFirstBlockAndUnreadableFiles)
{
    TTempDir Dir;
    std::string Big(100000, 'z');
    for (int I = 0; I < 4; ++I)
        Dir.WriteFile("big" + std::to_string(I), Big);
    std::string Other = Big;
    Other.back() = 'y';  // equal first block and size, different end
    Dir.WriteFile("big9", Other);
    Dir.WriteFile("big8", Other);
    Dir.WriteFile("lone", std::string(100000, 'x'));
    EXPECT_EQ(Duplicates(Dir, ccData), (TGroups{{"big9", "big8"}, {"big3", "big0", "big1", "big2"}}));
    // Files that cannot be read match nothing, and the search goes on: pipes refuse to
    // be read (as unreadable files do for users other than the superuser).
    mkfifo((Dir / "pipe1").c_str(), 0600);
    mkfifo((Dir / "pipe2").c_str(), 0600);
    Dir.WriteFile("empty1", "");
    Dir.WriteFile("empty2", "");
    EXPECT_EQ(Duplicates(Dir, ccData), (TGroups{{"empty2", "empty1"}, {"big9", "big8"}, {"big3", "big0", "big1", "big2"}}));
    if (!ProcessBypassesFilePermissions()) {
        chmod((Dir / "big2").c_str(), 0);
        chmod((Dir / "big8").c_str(), 0);
        EXPECT_EQ(Duplicates(Dir, ccData), (TGroups{{"empty2", "empty1"}, {"big3", "big0", "big1"}}));
    }
}

TEST(DuplicateFinder, NamesThatAreNotUtf8CompareByTheirBytes)
{
    // Two different invalid sequences must not become the same name, while case still
    // folds around them.
    TTempDir Dir;
    Dir.WriteFile("a/x\xff.txt", "1");
    Dir.WriteFile("b/x\xfe.txt", "2");
    Dir.WriteFile("c/X\xff.TXT", "3");
    EXPECT_EQ(Duplicates(Dir, ccName), (TGroups{{"a/x\xff.txt", "c/X\xff.TXT"}}));
}

std::string RunCommand(const std::string& Command)
{
    std::string Output;
    if (FILE* Pipe = popen(Command.c_str(), "r")) {
        char Buffer[4096];
        while (size_t Got = fread(Buffer, 1, sizeof Buffer, Pipe))
            Output.append(Buffer, Got);
        pclose(Pipe);
    }
    return Output;
}

std::set<std::set<std::string>> AsSets(const std::string& Listing)
{
    std::set<std::set<std::string>> Groups;
    std::set<std::string> Current;
    size_t Start = 0;
    while (Start <= Listing.size()) {
        const size_t End = std::min(Listing.find('\n', Start), Listing.size());
        const std::string Line = Listing.substr(Start, End - Start);
        if (Line.empty()) {
            if (!Current.empty())
                Groups.insert(Current);
            Current.clear();
        } else {
            Current.insert(Line);
        }
        Start = End + 1;
    }
    if (!Current.empty())
        Groups.insert(Current);
    return Groups;
}

TEST(DuplicateFinder, SameContentGroupsAsJdupes)
{
    if (RunCommand("command -v jdupes").empty())
        GTEST_SKIP() << "jdupes is not installed";
    TTempDir Dir;
    // Groups of one to five copies over sizes that share their first block.
    uint32_t Seed = 7;
    auto Next = [&] { return Seed = Seed * 1103515245u + 12345u; };
    for (int Group = 0; Group < 40; ++Group) {
        const size_t Size = 1 + Next() % 20000;
        std::string Data(Size, char('a' + Group % 3));
        for (size_t I = 4096; I < Size; I += 1000)
            Data[I] = char(Next());
        const int Copies = 1 + int(Next() % 5);
        for (int Copy = 0; Copy < Copies; ++Copy)
            Dir.WriteFile("d" + std::to_string(Copy) + "/g" + std::to_string(Group), Data);
    }
    TSearchCriteria Criteria;
    Criteria.Directories = {Dir.Path().string()};
    Criteria.Compare = ccData;
    std::set<std::set<std::string>> OurGroups;
    for (const auto& Group : GroupsOf(RunSearch(Criteria), ""))
        OurGroups.insert(std::set<std::string>(Group.begin(), Group.end()));
    const auto Theirs = AsSets(RunCommand("jdupes -r -q '" + Dir.Path().string() + "'"));
    std::set<std::set<std::string>> Normalised;
    for (const auto& Group : Theirs) {
        std::set<std::string> Paths;
        for (const std::string& Path : Group)
            Paths.insert(Path.substr(1));  // GroupsOf dropped the leading "/"
        Normalised.insert(Paths);
    }
    EXPECT_FALSE(OurGroups.empty());
    EXPECT_EQ(OurGroups, Normalised);
}

}  // namespace
