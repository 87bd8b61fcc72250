#include "support/TempDir.h"
#include "viewer/TextDecoding.h"
#include "viewer/ViewChoice.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

namespace tavrolin {
namespace {

using test::TTempDir;

void WriteSized(const std::filesystem::path& Path, std::string Head, std::uint64_t Size)
{
    std::ofstream(Path, std::ios::binary) << Head;
    std::filesystem::resize_file(Path, Size);
}

TEST(ViewChoice, ContentsDecideBetweenTextUnicodeAndHex)
{
    struct TCase {
        const char* Name;
        std::string Head;
        std::uint64_t Size;
        const char* Word;
    };
    const std::string Zero(1, '\0');
    std::string LateZero(1024, 'a');
    LateZero += Zero;
    const TCase Cases[] = {
        {"plain.txt", "hello\nworld\n", 12, "text"},
        {"empty.txt", "", 0, "text"},
        {"le.txt", std::string("\xFF\xFE", 2) + "a" + Zero + "b" + Zero, 6, "unicode"},
        {"be.txt", std::string("\xFE\xFF", 2) + Zero + "a" + Zero + "b", 6, "unicode"},
        // A mark needs at least 4 bytes; then the zero byte decides.
        {"short.txt", std::string("\xFF\xFE", 2) + Zero, 3, "hex"},
        {"zero.bin", "abc" + Zero + "def", 7, "hex"},
        // Only the first 1024 bytes are looked at.
        {"late.txt", LateZero, 1025, "text"},
        {"utf8bom.txt", "\xEF\xBB\xBFtext", 7, "text"},
        {"limit.txt", "x", 4194304, "hex"},  // resize fills zeros: hex by the zero byte
    };
    TTempDir Folder;
    for (const TCase& Case : Cases) {
        WriteSized(Folder / Case.Name, Case.Head, Case.Size);
        EXPECT_EQ(ViewChoiceWord(ChooseView((Folder / Case.Name).string())), Case.Word) << Case.Name;
    }
}

TEST(ViewChoice, TextsAboveFourMebibytesAreShownAsHex)
{
    TTempDir Folder;
    for (const std::uint64_t Size : {MaxTextFileSize, MaxTextFileSize + 1}) {
        const auto Path = Folder / ("t" + std::to_string(Size) + ".txt");
        std::ofstream(Path, std::ios::binary) << std::string(Size, 'a');
        const TViewChoice Choice = ChooseView(Path.string());
        EXPECT_EQ(Choice.Kind, Size > MaxTextFileSize ? vkHex : vkText) << Size;
        EXPECT_EQ(Choice.ForcedHex, Size > MaxTextFileSize);
    }
    // A UTF-16 text above the limit is hex too, even with its mark.
    const auto Big = Folder / "big16.txt";
    WriteSized(Big, "\xFF\xFE" "a", MaxTextFileSize + 2);
    EXPECT_EQ(ViewChoiceWord(ChooseView(Big.string())), "hex");
}

TEST(ViewChoice, FoldersImagesAndSpecialFilesAreNotRead)
{
    TTempDir Folder;
    Folder.MakeDir("sub");
    Folder.WriteFile("photo.png", "not really a png");
    Folder.WriteFile("drawing.wmf", "");
    const auto Fifo = Folder / "pipe";
    ASSERT_EQ(mkfifo(Fifo.c_str(), 0600), 0);
    std::filesystem::create_symlink(Folder / "sub", Folder / "link");
    EXPECT_EQ(ViewChoiceWord(ChooseView((Folder / "sub").string())), "directory");
    EXPECT_EQ(ViewChoiceWord(ChooseView((Folder / "link").string())), "directory");
    EXPECT_EQ(ViewChoiceWord(ChooseView((Folder / "photo.png").string())), "image");
    EXPECT_EQ(ViewChoiceWord(ChooseView((Folder / "drawing.wmf").string())), "metafile");
    // A FIFO would block the window if it were opened: it is never opened.
    EXPECT_EQ(ViewChoiceWord(ChooseView(Fifo.string())), "error: Not a regular file");
    EXPECT_EQ(ViewChoiceWord(ChooseView("/dev/null")), "error: Not a regular file");
    const std::string Missing = ViewChoiceWord(ChooseView((Folder / "missing").string()));
    EXPECT_EQ(Missing.rfind("error: Unable to open file: ", 0), 0u) << Missing;
}

TEST(TextDecoding, LineEndsAndCodePages)
{
    EXPECT_EQ(SplitViewerLines(QStringLiteral("a\rb\rc")), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(SplitViewerLines(QStringLiteral("a\r\nb\nc\n")), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(SplitViewerLines(QStringLiteral("a\r\r\nb")), (QStringList{"a", "", "b"}));
    EXPECT_EQ(SplitViewerLines(QString()), QStringList());
    for (const char* Text : {"a\rb\rc", "a\r\nb\nc\n", "a\r\r\nb", "", "\n\n", "x\r"})
        EXPECT_EQ(JoinViewerLines(QString::fromLatin1(Text)), SplitViewerLines(QString::fromLatin1(Text)).join(u'\n'))
            << Text;
    // Undecoded bytes are Windows-1252.
    EXPECT_EQ(DecodeViewerText("\x80\xE9\x9F", TTextEncoding::teNone, false), QString::fromUtf8("€éŸ"));
    // UTF-8 only when asked for and valid; the mark goes.
    EXPECT_EQ(DecodeViewerText("\xEF\xBB\xBF\xC3\xA9", TTextEncoding::teNone, true), QString::fromUtf8("é"));
    EXPECT_EQ(DecodeViewerText("\xC3\xA9", TTextEncoding::teNone, false), QString::fromUtf8("Ã©"));
    EXPECT_EQ(DecodeViewerText("\xC3(", TTextEncoding::teNone, true), QString::fromUtf8("Ã("));
    // UTF-16 both ways, the mark skipped, an odd last byte dropped.
    EXPECT_EQ(DecodeViewerText(std::string("\xFE\xFF\x00h\x20\xAC\x00", 7), TTextEncoding::teUTF16BE, false),
              QString::fromUtf8("h€"));
    EXPECT_EQ(DecodeViewerText(std::string("\xFF\xFEh\x00\xAC\x20", 6), TTextEncoding::teUTF16LE, false),
              QString::fromUtf8("h€"));
}

}  // namespace
}  // namespace tavrolin
