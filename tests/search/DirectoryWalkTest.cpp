#include "search/DirectoryWalk.h"
#include "platform/DirectoryListing.h"

#include "SearchTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using namespace tavrolin;
using namespace tavrolin::test;
namespace fs = std::filesystem;

namespace {

TEST(DirectoryWalk, LinkLoopsAndOverlappingRootsEnd)
{
    TTempDir Dir;
    Dir.WriteFile("tree/a/one", "1");
    Dir.WriteFile("tree/a/b/two", "2");
    fs::create_directory_symlink(Dir / "tree", Dir / "tree/a/b/up");  // a loop through a link
    fs::create_directory_symlink(Dir / "tree/a", Dir / "tree/side");
    TSearchCriteria Criteria;
    const std::string Root = (Dir / "tree").string();
    // The same tree three times, once through a sub-folder and once with a trailing slash.
    Criteria.Directories = {Root, Root + "/a", Root + "/"};
    const std::vector<std::string> Paths = RelativePaths(RunSearch(Criteria), Dir.Path().string());
    // Links are listed as entries but never entered.
    EXPECT_EQ(Paths, (std::vector<std::string>{"tree/side", "tree/a/one", "tree/a/b/two", "tree/a/b/up"}));
}

TEST(DirectoryWalk, UnreadableFoldersAreCountedNotFatal)
{
    if (ProcessBypassesFilePermissions())
        GTEST_SKIP() << "permissions do not apply to this user";
    TTempDir Dir;
    Dir.WriteFile("open/file", "x");
    Dir.WriteFile("closed/hidden", "x");
    chmod((Dir / "closed").c_str(), 0);
    TDirectoryWalk Walk;
    const std::atomic<bool> Cancel{false};
    int Files = 0;
    Walk.Walk({Dir.Path().string(), (Dir / "missing").string()}, true, Cancel,
              [&](uint32_t, std::vector<TDirectoryItem>& Items) { Files += int(Items.size()); });
    chmod((Dir / "closed").c_str(), 0700);
    EXPECT_EQ(Files, 1);
    ASSERT_EQ(Walk.Unreadable.size(), 2u);
    EXPECT_EQ(Walk.Unreadable[0].first, (Dir / "missing").string() + "/");
    EXPECT_EQ(Walk.Unreadable[1].first, (Dir / "closed").string() + "/");
    EXPECT_EQ(Walk.Unreadable[1].second, "Permission denied");
}

TEST(DirectoryWalk, CancelStopsTheWalk)
{
    TTempDir Dir;
    for (int I = 0; I < 20; ++I)
        Dir.WriteFile("d" + std::to_string(I) + "/f", "x");
    TDirectoryWalk Walk;
    std::atomic<bool> Cancel{false};
    int Folders = 0;
    Walk.Walk({Dir.Path().string()}, true, Cancel, [&](uint32_t, std::vector<TDirectoryItem>&) {
        if (++Folders == 3)
            Cancel = true;
    });
    EXPECT_EQ(Folders, 3);
}

}  // namespace
