#include "search/SearchCriteria.h"
#include "platform/Exceptions.h"

#include "SearchTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tavrolin;
using namespace tavrolin::test;

namespace {

TEST(SearchMask, NoExtensionRuleAndCase)
{
    struct TCase {
        const char* Mask;
        const char* Name;
        bool Matches;
    };
    const TCase Cases[] = {
        {"*.txt", "a.TXT", true},      {"*.txt", "a.txt.bak", false}, {"readme", "README", true},
        {"readme", "readme", true},    {"readme", "readme.txt", false}, {"", "anything.bin", true},
        {"*", "no_dot", true},         {"*.*", "no_dot", true},       {"  *.TXT  ", "b.txt", true},
        {"read*", "readme.txt", true}, {"r?adme", "ROADME", false}, {"r?adme.", "ROADME", true},     {"*.", "Makefile", true},
        {"*.", "a.c", false},          {"a.c", "A.C", true},           {"readme.", "README", true},
    };
    for (const TCase& Case : Cases)
        EXPECT_EQ(TSearchMask(Case.Mask).Matches(Case.Name), Case.Matches) << Case.Mask << " / " << Case.Name;
    EXPECT_EQ(NameForMask("Makefile"), "MAKEFILE.");
}

TEST(SearchText, HexUnicodeAndErrors)
{
    EXPECT_EQ(MakeSearchText("41 42", TTextEncoding::teHex), "AB");
    EXPECT_EQ(MakeSearchText(" 0a\t0D ff", TTextEncoding::teHex), std::string("\x0a\x0d\xff"));
    EXPECT_EQ(MakeSearchText("Aé", TTextEncoding::teUnicode), std::string("A\0\xe9\0", 4));
    EXPECT_EQ(MakeSearchText("plain", TTextEncoding::teEightBit), "plain");
    try {
        MakeSearchText("ABC", TTextEncoding::teHex);
        FAIL() << "odd digit count accepted";
    } catch (const Exception& Error) {
        EXPECT_EQ(Error.Message(), "Incomplete hex string");
    }
    EXPECT_THROW(MakeSearchText("4G", TTextEncoding::teHex), Exception);
}

TEST(SearchCriteria, CompareWordsAndSizeLimitsAreExclusive)
{
    EXPECT_EQ(ParseCompareList("name,size,time,content,image"), uint32_t(ccName | ccSize | ccModified | ccData | ccImage));
    EXPECT_EQ(ParseCompareList("content"), uint32_t(ccData | ccSize));
    EXPECT_THROW(ParseCompareList("colour"), Exception);

    TTempDir Dir;
    for (int Size : {10239, 10240, 10241, 20480, 20481})
        Dir.WriteFile("f" + std::to_string(Size), std::string(size_t(Size), 'x'));
    TSearchCriteria Criteria;
    Criteria.Directories = {Dir.Path().string()};
    Criteria.MinSize = 10240;  // 10*kb
    Criteria.MaxSize = 20481;
    std::vector<std::string> Names = RelativePaths(RunSearch(Criteria), Dir.Path().string());
    std::sort(Names.begin(), Names.end());
    EXPECT_EQ(Names, (std::vector<std::string>{"f10241", "f20480"}));
    // No limits: everything, the empty file too.
    Dir.WriteFile("empty", "");
    Criteria.MinSize = -1;
    Criteria.MaxSize = UINT64_MAX;
    EXPECT_EQ(RunSearch(Criteria).size(), 6u);
    Criteria.MinSize = 0;
    EXPECT_EQ(RunSearch(Criteria).size(), 5u);
}

}  // namespace
