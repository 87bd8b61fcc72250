#include "viewer/HexView.h"

#include "viewer/TextDecoding.h"

#include <QGlyphRun>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace tavrolin {

namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";
// A scroll bar counts in int; longer files map their lines onto this many steps.
constexpr int ScrollSteps = 1 << 30;
constexpr int WheelLines = 5;

QString OffsetText(uint64_t Offset)
{
    QString Text;
    int Digits = 8;
    while (Digits < 16 && (Offset >> (4 * Digits)) != 0)
        ++Digits;
    for (int I = Digits - 1; I >= 0; --I)
        Text += QLatin1Char(HexDigits[(Offset >> (4 * I)) & 15]);
    return Text;
}

}  // namespace

QChar HexCharacter(unsigned char Byte)
{
    if (Byte < 0x20 || Byte == 0x7F || Byte == 0x81 || Byte == 0x8D || Byte == 0x8F || Byte == 0x90 || Byte == 0x9D)
        return u'.';
    const char Raw = char(Byte);
    return DecodeWindows1252(std::string_view(&Raw, 1))[0];
}

THexLine FormatHexLine(uint64_t Offset, const unsigned char* Bytes, int Count)
{
    THexLine Line;
    Line.Offset = OffsetText(Offset);
    for (int I = 0; I < Count; ++I) {
        Line.Bytes.push_back(QString(QLatin1Char(HexDigits[Bytes[I] >> 4])) + QLatin1Char(HexDigits[Bytes[I] & 15]));
        Line.Characters += HexCharacter(Bytes[I]);
    }
    return Line;
}

THexView::THexView(QWidget* Parent) : QAbstractScrollArea(Parent)
{
    QFont Font(QStringLiteral("Courier New"), 10);
    Font.setStyleHint(QFont::TypeWriter);
    Font.setFixedPitch(true);
    setFont(Font);
    const QFontMetrics Measure(Font);
    Layout.CharWidth = Measure.horizontalAdvance(u'0');
    Layout.LineHeight = Measure.height();
    Ascent = Measure.ascent();
    RawFont = QRawFont::fromFont(Font);
    const QList<quint32> Digits = RawFont.glyphIndexesForString(QString::fromLatin1(HexDigits, 16));
    DigitGlyphs.assign(Digits.begin(), Digits.end());
    QString Characters;
    for (int Byte = 0; Byte < 256; ++Byte)
        Characters += HexCharacter((unsigned char)Byte);
    const QList<quint32> Glyphs = RawFont.glyphIndexesForString(Characters);
    CharacterGlyphs.assign(Glyphs.begin(), Glyphs.end());
    if (DigitGlyphs.size() != 16 || CharacterGlyphs.size() != 256) {
        DigitGlyphs.assign(16, 0);
        CharacterGlyphs.assign(256, 0);
    }
    setFocusPolicy(Qt::StrongFocus);
    // The paint fills its area itself; a background fill before it would double the work.
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    verticalScrollBar()->setSingleStep(1);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int Value) { ScrollBarMoved(Value); });
    SetColors(palette().color(QPalette::Text), palette().color(QPalette::Base));
}

void THexView::SetColors(const QColor& Font, const QColor& Background)
{
    NormalColor = Font;
    HighlightColor = Font == QColor(0, 255, 255) ? QColor(0, 128, 255) : QColor(128, 0, 0);
    BackgroundColor = Background;
    viewport()->update();
}

void THexView::SetSource(uint64_t Size, THexReader NewReader)
{
    Reader = std::move(NewReader);
    DataSize = Size;
    Layout.OffsetDigits = 8;
    while (Layout.OffsetDigits < 16 && Size > 0 && ((Size - 1) >> (4 * Layout.OffsetDigits)) != 0)
        ++Layout.OffsetDigits;
    Top = 0;
    UpdateScrollBars();
    viewport()->update();
}

void THexView::Clear()
{
    SetSource(0, {});
}

int THexView::VisibleLines() const
{
    return std::max(1, viewport()->height() / Layout.LineHeight);
}

uint64_t THexView::MaxTopLine() const
{
    const uint64_t Lines = LineCount();
    const uint64_t Visible = uint64_t(VisibleLines());
    return Lines > Visible ? Lines - Visible : 0;
}

void THexView::SetTopLine(uint64_t Line)
{
    Top = std::min(Line, MaxTopLine());
    Syncing = true;
    const uint64_t Max = MaxTopLine();
    verticalScrollBar()->setValue(Max <= uint64_t(ScrollSteps)
                                      ? int(Top)
                                      : int((unsigned __int128)Top * ScrollSteps / Max));
    Syncing = false;
    viewport()->update();
}

void THexView::ScrollBarMoved(int Value)
{
    if (Syncing)
        return;
    const uint64_t Max = MaxTopLine();
    Top = Max <= uint64_t(ScrollSteps) ? uint64_t(Value)
                                       : uint64_t((unsigned __int128)Value * Max / ScrollSteps);
    viewport()->update();
}

void THexView::UpdateScrollBars()
{
    const uint64_t Max = MaxTopLine();
    Syncing = true;
    QScrollBar* Vertical = verticalScrollBar();
    Vertical->setRange(0, int(std::min<uint64_t>(Max, ScrollSteps)));
    Vertical->setPageStep(Max <= uint64_t(ScrollSteps) ? VisibleLines() : std::max(1, int(uint64_t(VisibleLines()) * ScrollSteps / Max)));
    QScrollBar* Horizontal = horizontalScrollBar();
    Horizontal->setRange(0, std::max(0, Layout.Width() - viewport()->width()));
    Horizontal->setPageStep(viewport()->width());
    Horizontal->setSingleStep(Layout.CharWidth);
    Syncing = false;
    SetTopLine(Top);
}

void THexView::resizeEvent(QResizeEvent* Event)
{
    QAbstractScrollArea::resizeEvent(Event);
    UpdateScrollBars();
}

void THexView::scrollContentsBy(int, int)
{
    viewport()->update();
}

void THexView::paintEvent(QPaintEvent* Event)
{
    QPainter Painter(viewport());
    const QRect Clip = Event->rect();
    Painter.fillRect(Clip, BackgroundColor);
    const int Left = -horizontalScrollBar()->value();
    Painter.setPen(HighlightColor);
    Painter.drawLine(Left + Layout.SeparatorX(), Clip.top(), Left + Layout.SeparatorX(), Clip.bottom());
    if (!Reader || DataSize == 0)
        return;
    // The visible lines plus one, read in one piece.
    const int Lines = viewport()->height() / Layout.LineHeight + 1;
    LineBuffer.resize(size_t(Lines) * HexBytesPerLine);
    const uint64_t Start = Top * HexBytesPerLine;
    const int64_t Got = Start < DataSize ? Reader(Start, LineBuffer.data(), int64_t(LineBuffer.size())) : 0;
    std::vector<quint32> NormalGlyphs, HighlightGlyphs;
    std::vector<QPointF> NormalPoints, HighlightPoints;
    NormalGlyphs.reserve(size_t(Lines) * 58);
    NormalPoints.reserve(size_t(Lines) * 58);
    for (int Line = 0; Line * int64_t(HexBytesPerLine) < Got; ++Line) {
        const int Count = int(std::min<int64_t>(HexBytesPerLine, Got - Line * int64_t(HexBytesPerLine)));
        const unsigned char* Bytes = LineBuffer.data() + Line * HexBytesPerLine;
        const qreal Y = Line * Layout.LineHeight + Ascent;
        const uint64_t Offset = Start + uint64_t(Line) * HexBytesPerLine;
        const int Digits = Layout.OffsetDigits;
        for (int I = 0; I < Digits; ++I) {
            NormalGlyphs.push_back(DigitGlyphs[(Offset >> (4 * (Digits - 1 - I))) & 15]);
            NormalPoints.emplace_back(Left + I * Layout.CharWidth, Y);
        }
        for (int I = 0; I < Count; ++I) {
            auto& Glyphs = IsHighlightedByte(I) ? HighlightGlyphs : NormalGlyphs;
            auto& Points = IsHighlightedByte(I) ? HighlightPoints : NormalPoints;
            const int X = Left + Layout.ByteX(I);
            Glyphs.push_back(DigitGlyphs[Bytes[I] >> 4]);
            Points.emplace_back(X, Y);
            Glyphs.push_back(DigitGlyphs[Bytes[I] & 15]);
            Points.emplace_back(X + Layout.CharWidth, Y);
            NormalGlyphs.push_back(CharacterGlyphs[Bytes[I]]);
            NormalPoints.emplace_back(Left + Layout.CharacterX(I), Y);
        }
    }
    auto Draw = [&](const std::vector<quint32>& Glyphs, const std::vector<QPointF>& Points, const QColor& Color) {
        if (Glyphs.empty())
            return;
        QGlyphRun Run;
        Run.setRawFont(RawFont);
        Run.setRawData(Glyphs.data(), Points.data(), int(Glyphs.size()));
        Painter.setPen(Color);
        Painter.drawGlyphRun(QPointF(0, 0), Run);
    };
    Draw(NormalGlyphs, NormalPoints, NormalColor);
    Draw(HighlightGlyphs, HighlightPoints, HighlightColor);
}

void THexView::keyPressEvent(QKeyEvent* Event)
{
    const bool Control = Event->modifiers() & Qt::ControlModifier;
    const uint64_t Page = uint64_t(std::max(1, VisibleLines() - 1));
    switch (Event->key()) {
    case Qt::Key_Up:
        SetTopLine(Top > 0 ? Top - 1 : 0);
        break;
    case Qt::Key_Down:
        SetTopLine(Top + 1);
        break;
    case Qt::Key_PageUp:
        SetTopLine(Control ? 0 : Top > Page ? Top - Page : 0);
        break;
    case Qt::Key_PageDown:
        SetTopLine(Control ? MaxTopLine() : Top + Page);
        break;
    case Qt::Key_Home:
        SetTopLine(0);
        break;
    case Qt::Key_End:
        SetTopLine(MaxTopLine());
        break;
    default:
        QAbstractScrollArea::keyPressEvent(Event);
        return;
    }
    Event->accept();
}

void THexView::wheelEvent(QWheelEvent* Event)
{
    const int Steps = Event->angleDelta().y() / 120;
    if (Steps > 0)
        SetTopLine(Top > uint64_t(Steps * WheelLines) ? Top - uint64_t(Steps * WheelLines) : 0);
    else if (Steps < 0)
        SetTopLine(Top + uint64_t(-Steps * WheelLines));
    Event->accept();
}

}  // namespace tavrolin
