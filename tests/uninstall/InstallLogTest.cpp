#include "InstallLog.h"
#include "Uninstaller.h"

#include <gtest/gtest.h>

using namespace tavrolin::uninstall;

TEST(InstallLog, LinesEndAtCrLfCrOrLfAndKeepTheirBlanks)
{
    struct TCase {
        const char* Title;
        std::string Text;
        TLogLines Lines;
    };
    const TCase Cases[] = {
        {"CR LF", "Name=A\r\n:3\r\n", {"Name=A", ":3"}},
        {"lone CR and LF", "a\rb\nc", {"a", "b", "c"}},
        {"blank lines and blanks", "a \r\n\r\n\tb", {"a ", "", "\tb"}},
        {"LF CR is two ends", "a\n\rb", {"a", "", "b"}},
        {"empty", "", {}},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Title);
        EXPECT_EQ(SplitLogLines(Case.Text), Case.Lines);
    }
}

TEST(InstallLog, ValuesAndSections)
{
    const TLogLines Lines = {"NAME=Tavrolin", "Name=Second", "Run=tavrolin \"a=b\"", ":3", "file.txt", "sub\\",
                             ":3 ", "after blank marker", ":x", ":4", "shortcut.desktop", "Icon=inside"};
    EXPECT_EQ(LogValue(Lines, "name"), "Tavrolin");
    EXPECT_EQ(LogValue(Lines, "Run"), "tavrolin \"a=b\"");
    EXPECT_EQ(LogValue(Lines, "Icon"), "inside");  // a value line inside a section still counts
    EXPECT_EQ(LogValue(Lines, "Missing"), "");

    struct TCase {
        const char* Marker;
        std::optional<std::vector<std::string>> Items;
    };
    const TCase Cases[] = {
        {":3", std::vector<std::string>{"file.txt", "sub\\"}},  // ":3 " ends it ...
        {":4", std::vector<std::string>{"shortcut.desktop", "Icon=inside"}},
        {":5", std::nullopt},                                     // ... but is no ":3" of its own
        {":x", std::vector<std::string>{}},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Marker);
        EXPECT_EQ(SectionItems(Lines, Case.Marker), Case.Items);
    }
}

TEST(InstallLog, RegistrationDropsTheLinesAfterTheLastMarker)
{
    struct TCase {
        const char* Title;
        TLogLines Lines;
        TLogLines Kept;
    };
    const TCase Cases[] = {
        {"items after the marker", {"Name=A", ":1", "Key", ":3", "file", ""}, {"Name=A", ":1", "Key", ":3"}},
        {"no marker", {"Name=A", "Run=x"}, {}},
        {"marker last", {"Name=A", ":3"}, {"Name=A", ":3"}},
    };
    for (TCase Case : Cases) {
        SCOPED_TRACE(Case.Title);
        DropLinesAfterLastMarker(Case.Lines);
        EXPECT_EQ(Case.Lines, Case.Kept);
    }
}

TEST(InstallLog, ItemsMustStayInsideTheirFolder)
{
    struct TCase {
        const char* Item;
        bool Inside;
    };
    const TCase Cases[] = {
        {"file.txt", true},       {"sub\\file.txt", true}, {"sub/", true},         {"a\\.\\b", true},
        {"..\\other", false},     {"sub\\..\\..\\x", false}, {"/etc/passwd", false}, {"\\etc\\passwd", false},
        {"", false},              {"\\", false},           {".\\", false},         {"..", false},
        {"name..with.dots", true},
    };
    for (const TCase& Case : Cases)
        EXPECT_EQ(IsItemInside(Case.Item), Case.Inside) << Case.Item;
}
