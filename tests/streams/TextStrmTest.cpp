#include "support/TempDir.h"

#include "streams/MemStream.h"
#include "streams/TextStrm.h"

#include <gtest/gtest.h>

namespace tavrolin::test {
namespace {

// Every line ReadLine gives until it raises, with "!" standing for the raise.
std::vector<std::string> ReadAllLines(const std::string& Data, int64_t BufferSize)
{
    TMemStream Memory;
    Memory.Write(Data.data(), int64_t(Data.size()));
    Memory.Seek(0);
    TTextStream Text(BufferSize, &Memory, 0);
    std::vector<std::string> Lines;
    for (;;) {
        std::string Line;
        try {
            const int64_t Length = Text.ReadLine(Line);
            EXPECT_EQ(Length, int64_t(Line.size()));
        } catch (const EInOutError& Error) {
            EXPECT_STREQ(Error.what(), "Error reading from stream - Read less than expected");
            Lines.push_back("!");
            break;
        }
        Lines.push_back(Line);
    }
    EXPECT_EQ(Text.LineCount(), int64_t(Lines.size()) - 1);
    return Lines;
}

TEST(TextStream, ReadLineTerminators)
{
    using TLines = std::vector<std::string>;
    const struct {
        const char* Name;
        std::string Data;
        TLines Expected;
    } Cases[] = {
        {"CR LF", "a\r\nb", {"a", "b", "!"}},
        {"LF LF", "a\n\nb", {"a", "", "b", "!"}},
        {"CR LF at the end", "a\r\nb\r\n", {"a", "b", "", "!"}},
        {"LF CR pairs", "a\n\rb\n\r", {"a", "b", "", "!"}},
        {"CR only", "a\rb\rc", {"a", "b", "c", "!"}},
        {"LF decides, CR dropped", "a\nb\rc\n", {"a", "bc", "!"}},
        {"no terminator", "single", {"single", "!"}},
        {"empty", "", {"!"}},
        {"only LF", "\n", {"", "!"}},
    };
    for (const auto& Case : Cases)
        for (int64_t BufferSize : {2, 3, 65536}) {
            SCOPED_TRACE(std::string(Case.Name) + " buffer " + std::to_string(BufferSize));
            EXPECT_EQ(ReadAllLines(Case.Data, BufferSize), Case.Expected);
        }
}

TEST(TextStream, WritesCrLfAndNeedsAReadBuffer)
{
    TMemStream Memory;
    {
        TTextStream Text(0, &Memory, -1);
        EXPECT_FALSE(Text.CanRead());
        Text.WriteText("head ");
        EXPECT_EQ(Text.WriteLine("one"), 5);
        EXPECT_EQ(Text.WriteLine(""), 2);
        EXPECT_EQ(Text.LineCount(), 2);
        std::string Line;
        try {
            Text.ReadLine(Line);
            FAIL();
        } catch (const EInOutError& Error) {
            EXPECT_STREQ(Error.what(), "Cannot read from stream");
        }
        Text.Finish();
    }
    EXPECT_EQ(Memory.Contents(), "head one\r\n\r\n");
}

TEST(TextStream, OpenTextFileRoundTrip)
{
    TTempDir Folder;
    const std::string Name = (Folder / "lines.txt").string();
    TTextStream* Writer = OpenTextFile(Name, true);
    for (int i = 0; i < 5000; ++i)
        Writer->WriteLine("line " + std::to_string(i));
    Writer->Finish();
    TFilterStream::FreeChain(Writer);
    TTextStream* Reader = OpenTextFile(Name, false);
    std::string Line;
    for (int i = 0; i < 5000; ++i) {
        Reader->ReadLine(Line);
        ASSERT_EQ(Line, "line " + std::to_string(i));
    }
    // The LF after the last CR is a companion left at the very end: one more, empty, line.
    Reader->ReadLine(Line);
    EXPECT_EQ(Line, "");
    EXPECT_THROW(Reader->ReadLine(Line), EInOutError);
    TFilterStream::FreeChain(Reader);
}

}  // namespace
}  // namespace tavrolin::test
