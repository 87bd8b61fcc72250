#include "search/TextSearch.h"
#include "platform/Exceptions.h"
#include "search/SearchCriteria.h"

#include "SearchTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace tavrolin;
using namespace tavrolin::test;

namespace {

TEST(TextSearch, FindsMatchesAcrossEveryBlockBoundary)
{
    TTempDir Dir;
    const std::string Needle = "boundary-needle";
    const TTextFinder Finder(Needle, true);
    // The needle starting at every offset around the first and second block ends.
    for (size_t Block : {TextSearchBlockBytes, 2 * TextSearchBlockBytes}) {
        for (size_t Before = Block - Needle.size() - 1; Before <= Block + 1; ++Before) {
            std::string Data(Before, '.');
            Data += Needle;
            Data += std::string(100, '.');
            const std::string Path = Dir.WriteFile("f", Data).string();
            EXPECT_TRUE(Finder.FileContains(Path)) << "needle at " << Before;
            Data.back() = '.';
            Data[Before + Needle.size() - 1] = '#';  // the last byte broken
            Dir.WriteFile("f", Data);
            EXPECT_FALSE(Finder.FileContains(Path)) << "broken needle at " << Before;
        }
    }
}

TEST(TextSearch, CaseUnicodeHexAndLimits)
{
    TTempDir Dir;
    const std::string Plain = Dir.WriteFile("plain.txt", "one Two three").string();
    const std::string Wide = Dir.WriteFile("wide.txt", std::string("x\0T\0w\0o\0y\0", 10)).string();
    const std::string Binary = Dir.WriteFile("binary.bin", std::string("\x01\x41\x42\x02", 4)).string();
    EXPECT_TRUE(TTextFinder("two", false).FileContains(Plain));
    EXPECT_FALSE(TTextFinder("two", true).FileContains(Plain));
    EXPECT_TRUE(TTextFinder("Two", true).FileContains(Plain));
    EXPECT_TRUE(TTextFinder(MakeSearchText("two", TTextEncoding::teUnicode), false).FileContains(Wide));
    EXPECT_FALSE(TTextFinder(MakeSearchText("two", TTextEncoding::teUnicode), true).FileContains(Wide));
    EXPECT_FALSE(TTextFinder("Two", true).FileContains(Wide));
    EXPECT_TRUE(TTextFinder(MakeSearchText("41 42", TTextEncoding::teHex), true).FileContains(Binary));
    EXPECT_TRUE(TTextFinder("", true).FileContains(Plain));
    // A text longer than the file, a missing file and an unreadable one: not found.
    EXPECT_FALSE(TTextFinder("one Two three and more", true).FileContains(Plain));
    EXPECT_FALSE(TTextFinder("one", true).FileContains((Dir / "missing").string()));
    EXPECT_THROW(TTextFinder("one", true).FileContains((Dir / "missing").string(), true), Exception);
    try {
        TTextFinder(std::string(MaxSearchTextBytes + 1, 'a'), true);
        FAIL() << "long text accepted";
    } catch (const Exception& Error) {
        EXPECT_EQ(Error.Message(), "Text too long");
    }
    const std::string Longest(MaxSearchTextBytes, 'q');
    EXPECT_TRUE(TTextFinder(Longest, true).FileContains(Dir.WriteFile("q", "a" + Longest + "b").string()));
}

TEST(TextSearch, SearchRunsTheTextTestAfterSizeAndMask)
{
    TTempDir Dir;
    Dir.WriteFile("a/hit.txt", "has the word");
    Dir.WriteFile("a/miss.txt", "has nothing");
    Dir.WriteFile("b/hit.doc", "the WORD again");
    std::string Deep(300000, ' ');
    Deep += "word";
    Dir.WriteFile("b/deep/hit.txt", Deep);
    mkfifo((Dir / "a/pipe.txt").c_str(), 0600);  // never opened for a wait
    TSearchCriteria Criteria;
    Criteria.Directories = {Dir.Path().string()};
    Criteria.Mask = "*.txt";
    Criteria.Text = "word";
    EXPECT_EQ(RelativePaths(RunSearch(Criteria), Dir.Path().string()),
              (std::vector<std::string>{"a/hit.txt", "b/deep/hit.txt"}));
    Criteria.Mask = "*.*";
    Criteria.CaseSensitive = true;
    EXPECT_EQ(RelativePaths(RunSearch(Criteria), Dir.Path().string()),
              (std::vector<std::string>{"a/hit.txt", "b/deep/hit.txt"}));
    Criteria.CaseSensitive = false;
    Criteria.Subdirectories = false;
    EXPECT_TRUE(RunSearch(Criteria).empty());
}

TEST(TextSearch, PipesAreNeverOpened)
{
    // Opening a pipe's read end would release a writer waiting for a reader (and then
    // break its pipe); the search must pass such files by without opening them.
    TTempDir Dir;
    Dir.WriteFile("a.txt", "no word here");
    const std::string Pipe = (Dir / "pipe.txt").string();
    ASSERT_EQ(mkfifo(Pipe.c_str(), 0600), 0);
    std::atomic<bool> WriterOpened{false};
    std::thread Writer([&] {
        const int Handle = open(Pipe.c_str(), O_WRONLY);
        WriterOpened = true;
        if (Handle >= 0)
            close(Handle);
    });
    TSearchCriteria Criteria;
    Criteria.Directories = {Dir.Path().string()};
    Criteria.Text = "word";
    EXPECT_EQ(RelativePaths(RunSearch(Criteria), Dir.Path().string()), std::vector<std::string>{"a.txt"});
    EXPECT_FALSE(TTextFinder("word", true).FileContains(Pipe));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(WriterOpened.load());
    // Release the writer.
    const int Reader = open(Pipe.c_str(), O_RDONLY | O_NONBLOCK);
    Writer.join();
    if (Reader >= 0)
        close(Reader);
}

}  // namespace
