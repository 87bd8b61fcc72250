#pragma once
// The hex view: any file as lines of 16 bytes (offset, hexadecimal bytes, characters)
// over a virtual canvas. Only the visible lines are read, through a callback, so files
// of any size open at once. The scroll bar's range is scaled when the file has more
// lines than a scroll bar can count, so every file scrolls to its last line.

#include <QAbstractScrollArea>
#include <QColor>
#include <QRawFont>

#include <cstdint>
#include <functional>
#include <vector>

namespace tavrolin {

constexpr int HexBytesPerLine = 16;

// Reads up to Count bytes at Offset into Buffer; gives the number read (0 at the end).
using THexReader = std::function<int64_t(uint64_t Offset, unsigned char* Buffer, int64_t Count)>;

// The texts of one line: offset as 8 (or more, past 4 GiB) upper-case hex digits, each
// byte as 2 digits, and the character column ("." for bytes that show nothing).
struct THexLine {
    QString Offset;
    std::vector<QString> Bytes;
    QString Characters;
};
THexLine FormatHexLine(uint64_t Offset, const unsigned char* Bytes, int Count);
// Bytes 4, 8, 12 and 16 of a line (1-based) are drawn in the highlight colour.
inline bool IsHighlightedByte(int Index) { return Index % 4 == 3; }
// The character shown for a byte: its Windows-1252 character, "." for control codes.
QChar HexCharacter(unsigned char Byte);

// Positions of the columns for a font whose digits are CharWidth pixels wide.
// Offsets take 8 digits, more for data past 4 GiB.
struct THexMetrics {
    int CharWidth = 8;
    int LineHeight = 16;
    int OffsetDigits = 8;
    int SeparatorX() const { return OffsetDigits * CharWidth + 6; }
    int ByteX(int Index) const { return OffsetDigits * CharWidth + 13 + Index * (2 * CharWidth + 4); }
    int CharacterX(int Index) const { return ByteX(HexBytesPerLine) + 9 + Index * CharWidth; }
    int Width() const { return CharacterX(HexBytesPerLine) + CharWidth; }
};

class THexView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit THexView(QWidget* Parent = nullptr);

    // Shows a data source of Size bytes; Reader is called for the visible lines only.
    void SetSource(uint64_t Size, THexReader Reader);
    void Clear();

    uint64_t LineCount() const { return (DataSize + HexBytesPerLine - 1) / HexBytesPerLine; }
    uint64_t TopLine() const { return Top; }
    void SetTopLine(uint64_t Line);
    // Whole lines that fit in the window.
    int VisibleLines() const;
    // The last line that can be at the top, so the last line of the data is at the bottom.
    uint64_t MaxTopLine() const;
    const THexMetrics& Metrics() const { return Layout; }

    QColor NormalColor;
    QColor HighlightColor;
    QColor BackgroundColor;
    // Sets the colours from the main window's font and background colour.
    void SetColors(const QColor& Font, const QColor& Background);

protected:
    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void wheelEvent(QWheelEvent* Event) override;
    void scrollContentsBy(int Dx, int Dy) override;

private:
    void UpdateScrollBars();
    void ScrollBarMoved(int Value);

    THexReader Reader;
    uint64_t DataSize = 0;
    uint64_t Top = 0;
    THexMetrics Layout;
    QRawFont RawFont;
    // Glyphs of the 16 hex digits and of the 256 byte characters.
    std::vector<quint32> DigitGlyphs, CharacterGlyphs;
    int Ascent = 0;
    bool Syncing = false;
    std::vector<unsigned char> LineBuffer;
};

}  // namespace tavrolin
