#include "support/TempDir.h"
#include "viewer/HexView.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QScrollBar>

#include <fstream>

namespace tavrolin {
namespace {

TEST(HexView, LineLayout)
{
    unsigned char Bytes[17];
    for (int I = 0; I < 17; ++I)
        Bytes[I] = (unsigned char)(I == 0 ? 'A' : I == 1 ? 0x80 : I == 2 ? 0x07 : 0xF0 + (I & 15));
    const THexLine First = FormatHexLine(0, Bytes, 16);
    EXPECT_EQ(First.Offset, QStringLiteral("00000000"));
    ASSERT_EQ(First.Bytes.size(), 16u);
    EXPECT_EQ(First.Bytes[0], QStringLiteral("41"));
    EXPECT_EQ(First.Bytes[1], QStringLiteral("80"));
    EXPECT_EQ(First.Bytes[15], QStringLiteral("FF"));
    EXPECT_EQ(First.Characters.left(3), QString::fromUtf8("A€."));
    const THexLine Second = FormatHexLine(16, Bytes + 16, 1);
    EXPECT_EQ(Second.Offset, QStringLiteral("00000010"));
    EXPECT_EQ(Second.Bytes.size(), 1u);
    // Offsets past 4 GiB get more digits instead of wrapping.
    EXPECT_EQ(FormatHexLine(0x1FFFFFFF0ull, Bytes, 1).Offset, QStringLiteral("1FFFFFFF0"));
    std::vector<int> Highlighted;
    for (int I = 0; I < 16; ++I)
        if (IsHighlightedByte(I))
            Highlighted.push_back(I + 1);
    EXPECT_EQ(Highlighted, (std::vector<int>{4, 8, 12, 16}));
    const THexMetrics Eight;  // the columns of an 8-pixel font
    EXPECT_EQ(Eight.SeparatorX(), 70);
    EXPECT_EQ(Eight.ByteX(0), 77);
    EXPECT_EQ(Eight.ByteX(1), 97);
    EXPECT_EQ(Eight.CharacterX(0), 406);
    EXPECT_EQ(Eight.Width(), 542);
}

TEST(HexView, ReadsOnlyTheVisibleLinesAndScrollsAnySizeToItsEnd)
{
    test::TTempDir Folder;
    const auto Path = Folder / "sparse.bin";
    const uint64_t Size = 8ull << 30;  // 8 GiB: more lines than a scroll bar counts
    {
        std::ofstream(Path, std::ios::binary) << "";
    }
    std::filesystem::resize_file(Path, Size);
    {
        std::fstream Tail(Path, std::ios::binary | std::ios::in | std::ios::out);
        Tail.seekp(std::streamoff(Size - 3));
        Tail << "END";
    }
    std::ifstream In(Path, std::ios::binary);
    int64_t BytesRead = 0;
    uint64_t LastOffset = 0;
    THexView View;
    View.resize(600, 400);
    View.SetSource(Size, [&](uint64_t Offset, unsigned char* Buffer, int64_t Count) -> int64_t {
        In.clear();
        In.seekg(std::streamoff(Offset));
        In.read(reinterpret_cast<char*>(Buffer), Count);
        BytesRead += In.gcount();
        LastOffset = Offset + uint64_t(In.gcount());
        return In.gcount();
    });
    View.show();
    View.grab();
    EXPECT_LE(BytesRead, int64_t(View.VisibleLines() + 1) * HexBytesPerLine);
    EXPECT_GT(BytesRead, 0);

    QKeyEvent End(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
    QCoreApplication::sendEvent(&View, &End);
    EXPECT_EQ(View.TopLine(), View.MaxTopLine());
    EXPECT_EQ(View.TopLine() + uint64_t(View.VisibleLines()), Size / 16);
    BytesRead = 0;
    View.grab();
    EXPECT_EQ(LastOffset, Size);  // the last line is read and painted
    EXPECT_LE(BytesRead, int64_t(View.VisibleLines() + 1) * HexBytesPerLine);

    // The scroll bar's range is scaled, and its ends are the file's ends.
    QScrollBar* Bar = View.verticalScrollBar();
    EXPECT_LT(Bar->maximum(), std::numeric_limits<int>::max());
    Bar->setValue(0);
    EXPECT_EQ(View.TopLine(), 0u);
    Bar->setValue(Bar->maximum() / 2);
    EXPECT_NEAR(double(View.TopLine()), double(View.MaxTopLine()) / 2, double(View.MaxTopLine()) / 1000);
    Bar->setValue(Bar->maximum());
    EXPECT_EQ(View.TopLine(), View.MaxTopLine());

    QKeyEvent Home(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier);
    QCoreApplication::sendEvent(&View, &Home);
    EXPECT_EQ(View.TopLine(), 0u);
    EXPECT_EQ(Bar->value(), 0);
}

TEST(HexView, EmptyAndShortSources)
{
    THexView View;
    View.resize(600, 400);
    View.SetSource(0, [](uint64_t, unsigned char*, int64_t) -> int64_t { return 0; });
    EXPECT_EQ(View.LineCount(), 0u);
    EXPECT_EQ(View.MaxTopLine(), 0u);
    View.SetSource(17, [](uint64_t, unsigned char*, int64_t) -> int64_t { return 0; });
    EXPECT_EQ(View.LineCount(), 2u);
    View.grab();  // a source that gives less than it said paints fewer lines
    EXPECT_EQ(View.verticalScrollBar()->maximum(), 0);
}

}  // namespace
}  // namespace tavrolin
