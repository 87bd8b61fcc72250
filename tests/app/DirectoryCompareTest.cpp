#include "app/DirectoryCompare.h"

#include "platform/FileSystem.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace tavrolin;
using tavrolin::test::TTempDir;

namespace {

TCompareRow File(const char* Name, std::uint64_t Size, double Modified = 1000)
{
    return {Name, ekFile, Modified, Size};
}

}  // namespace

TEST(DirectoryCompare, MarksByKindTimeSizeAndData)
{
    const std::vector<TCompareRow> Left = {
        {"..", ekParent, 0, 0}, File("same", 5), File("only-left", 1), File("bigger", 9), File("newer", 5, 2000),
        File("content", 5), {"kind", ekDirectory, 1000, 0}};
    const std::vector<TCompareRow> Right = {
        {"..", ekParent, 0, 0}, File("same", 5), File("only-right", 1), File("bigger", 8), File("newer", 5, 1000),
        File("content", 5), File("kind", 0)};
    const TSameData SameData = [](const std::string& Name) { return Name != "content"; };

    struct TCase {
        TCompareOptions Options;
        std::vector<bool> LeftMarks;
    };
    const TCase Cases[] = {
        {{false, true, true}, {false, false, true, true, false, true, true}},
        {{false, true, false}, {false, false, true, true, false, false, true}},
        {{true, false, false}, {false, false, true, false, true, false, true}},
        {{false, false, false}, {false, false, true, false, false, false, true}},
    };
    for (const TCase& Case : Cases) {
        const std::vector<bool> Marks = MarkDifferences(Left, Right, Case.Options, SameData);
        EXPECT_EQ(Marks, Case.LeftMarks);
        // The right side follows: only-right is marked, the parent never.
        std::vector<bool> Expected = {false, false, true};
        for (std::size_t Row = 3; Row < Right.size(); ++Row)
            Expected.push_back(Case.LeftMarks[Row]);
        EXPECT_EQ(MarkCounterparts(Right, Left, Marks), Expected);
    }
    // Identical sides mark nothing.
    EXPECT_EQ(MarkDifferences(Right, Right, {true, true, true}, [](const std::string&) { return true; }),
              std::vector<bool>(Right.size(), false));
}

TEST(DirectoryCompare, FocusedFilesMessages)
{
    TTempDir Temp;
    const std::string Data(100000, 'x');
    const std::string A = Temp.WriteFile("a", Data).string();
    const std::string B = Temp.WriteFile("b", Data).string();
    const std::string C = Temp.WriteFile("c", Data.substr(0, 99999) + "y").string();
    const std::string D = Temp.WriteFile("d", "short").string();
    EXPECT_EQ(CompareFilesMessage(A, B), "The files are identical");
    EXPECT_EQ(CompareFilesMessage(A, C), "File contents is different");
    EXPECT_EQ(CompareFilesMessage(A, D), "File sizes are different");
    EXPECT_THROW(CompareFilesMessage(A, (Temp / "missing").string()), EFileSystem);
}

TEST(DirectoryCompare, CompareToolBecomesAnArgumentList)
{
    TTempDir Temp;
    const std::string Tool = Temp.WriteFile("my tools/diff tool", "#!/bin/sh\n").string();
    const std::string First = "/x/it's $(id).txt";
    const std::string Second = "/y/%1 b.txt";

    const TToolCommand Unquoted = CompareToolCommand(Tool + " --left=%1 %2", First, Second);
    EXPECT_EQ(Unquoted.Program, Tool);
    EXPECT_EQ(Unquoted.Arguments, (std::vector<std::string>{"--left=" + First, Second}));

    const TToolCommand Quoted = CompareToolCommand("\"" + Tool + "\" \"%1\" \"%2\"", First, Second);
    EXPECT_EQ(Quoted.Program, Tool);
    EXPECT_EQ(Quoted.Arguments, (std::vector<std::string>{First, Second}));

    const TToolCommand OnPath = CompareToolCommand("sh -c true %1", First, Second);
    EXPECT_NE(OnPath.Program.find("/sh"), std::string::npos);
    EXPECT_EQ(OnPath.Arguments, (std::vector<std::string>{"-c", "true", First}));
    EXPECT_THROW(CompareToolCommand("no-such-compare-tool %1 %2", First, Second), EFileSystem);
}
