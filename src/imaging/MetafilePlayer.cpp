#include "imaging/MetafilePlayer.h"

#include "imaging/BMPLoader.h"
#include "imaging/LinarBitmap.h"
#include "imaging/LoaderUtils.h"
#include "platform/TextTable.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace tavrolin {

namespace {

const char* const InvalidSymbol = "SInvalidMetafile";

[[noreturn]] void Fail(const char* Symbol) { throw ELinearBitmap(ProgramMessage(Symbol)); }

constexpr std::uint32_t PlaceableKey = 0x9AC6CDD7u;
constexpr std::uint32_t EMFSignature = 0x464D4520u;  // " EMF"
// Most objects either kind of metafile may define.
constexpr std::uint32_t MaxObjects = 65536;

QColor ColorOf(std::uint32_t Ref) { return QColor(int(Ref & 255), int((Ref >> 8) & 255), int((Ref >> 16) & 255)); }

// Whole pixels, at least 1, scaled down together to at most MaxMetafileSide per side.
TMetafileSize FitSize(double Width, double Height)
{
    if (!(Width >= 1))
        Width = 1;
    if (!(Height >= 1))
        Height = 1;
    const double Largest = std::max(Width, Height);
    if (Largest > MaxMetafileSide) {
        Width = Width * MaxMetafileSide / Largest;
        Height = Height * MaxMetafileSide / Largest;
    }
    return {std::max(1, int(std::lround(Width))), std::max(1, int(std::lround(Height)))};
}

// A graphics object of the metafile's object table.
struct TObject {
    enum TKind { okNone, okPen, okBrush, okFont, okOther } Kind = okNone;
    QPen Pen;
    QBrush Brush;
    QFont Font;
};

// The drawing state that SAVEDC keeps.
struct TState {
    QPen Pen{QColor(0, 0, 0)};
    QBrush Brush{QColor(255, 255, 255)};
    QFont Font;
    int FontHeight = 0;
    QColor TextColor{0, 0, 0};
    QColor BackColor{255, 255, 255};
    bool Opaque = true;
    Qt::FillRule FillRule = Qt::OddEvenFill;
    unsigned TextAlign = 0;
    QPointF Current;
    QPointF WindowOrg{0, 0}, WindowExt{1, 1}, ViewportOrg{0, 0}, ViewportExt{1, 1};
    bool Scaled = false;  // window and viewport extents in effect
    bool WindowExtSet = false, ViewportExtSet = false;
};

QPen MakePen(unsigned Style, double Width, std::uint32_t Color)
{
    if ((Style & 15) == 5)
        return QPen(Qt::NoPen);
    QPen Pen(ColorOf(Color));
    Pen.setWidthF(Width);
    Pen.setCosmetic(Width <= 1);
    static const Qt::PenStyle Styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine, Qt::DashDotDotLine};
    Pen.setStyle((Style & 15) < 5 ? Styles[Style & 15] : Qt::SolidLine);
    return Pen;
}

QBrush MakeBrush(unsigned Style, std::uint32_t Color, unsigned Hatch)
{
    if (Style == 1)
        return QBrush(Qt::NoBrush);
    if (Style == 2) {
        static const Qt::BrushStyle Hatches[] = {Qt::HorPattern,   Qt::VerPattern,     Qt::FDiagPattern,
                                                 Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
        return QBrush(ColorOf(Color), Hatch < 6 ? Hatches[Hatch] : Qt::SolidPattern);
    }
    return QBrush(ColorOf(Color));
}

// Plays records of either kind. Coordinates go through the painter's transform, which
// follows the metafile's window and viewport.
class TPlayer {
public:
    // Device coordinates minus DeviceOffset, times DeviceScale, are picture pixels.
    TPlayer(QImage& Target, QPointF DeviceOffset, QPointF DeviceScale = {1, 1})
        : Painter(&Target), DeviceOffset(DeviceOffset), DeviceScale(DeviceScale)
    {
        Painter.setRenderHint(QPainter::Antialiasing, false);
        CanDrawText = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
        Apply();
    }

    void PlayWMF(TByteCursor& In, QRectF Bounds);
    void PlayEMF(TByteCursor& In);

private:
    void Apply()
    {
        QTransform T;
        T.scale(DeviceScale.x(), DeviceScale.y());
        T.translate(-DeviceOffset.x(), -DeviceOffset.y());
        if (State.Scaled) {
            const double SX = State.WindowExt.x() ? State.ViewportExt.x() / State.WindowExt.x() : 1;
            const double SY = State.WindowExt.y() ? State.ViewportExt.y() / State.WindowExt.y() : 1;
            T.translate(State.ViewportOrg.x(), State.ViewportOrg.y());
            T.scale(SX, SY);
        }
        T.translate(-State.WindowOrg.x(), -State.WindowOrg.y());
        Painter.setTransform(T);
        Painter.setPen(State.Pen);
        Painter.setBrush(State.Brush);
    }
    void Select(const TObject& Object)
    {
        if (Object.Kind == TObject::okPen)
            State.Pen = Object.Pen;
        else if (Object.Kind == TObject::okBrush)
            State.Brush = Object.Brush;
        else if (Object.Kind == TObject::okFont)
            State.Font = Object.Font;
        Painter.setPen(State.Pen);
        Painter.setBrush(State.Brush);
    }
    void Save() { Saved.push_back(State); }
    void Restore(int Relative)
    {
        const int Count = Relative < 0 ? -Relative : 1;
        for (int I = 0; I < Count && !Saved.empty(); ++I) {
            State = Saved.back();
            Saved.pop_back();
        }
        Apply();
    }
    void Text(QPointF At, const QString& Text)
    {
        if (!CanDrawText || Text.isEmpty())
            return;
        Painter.save();
        Painter.setFont(State.Font);
        Painter.setPen(State.TextColor);
        const QFontMetricsF Metrics(State.Font);
        const unsigned Vertical = State.TextAlign & 24, Horizontal = State.TextAlign & 6;
        const double Width = Metrics.horizontalAdvance(Text);
        double X = At.x(), Y = At.y();
        if (Horizontal == 6)
            X -= Width / 2;
        else if (Horizontal == 2)
            X -= Width;
        if (Vertical == 0)
            Y += Metrics.ascent();
        else if (Vertical == 8)
            Y -= Metrics.descent();
        if (State.Opaque)
            Painter.fillRect(QRectF(X, Y - Metrics.ascent(), Width, Metrics.height()), State.BackColor);
        Painter.drawText(QPointF(X, Y), Text);
        Painter.restore();
    }
    QFont MakeFont(int Height, int Weight, bool Italic, bool Underline, const QString& Face)
    {
        QFont Font(Face.isEmpty() ? QStringLiteral("Sans") : Face);
        Font.setPixelSize(std::clamp(std::abs(Height), 1, 4096));
        Font.setWeight(Weight >= 600 ? QFont::Bold : QFont::Normal);
        Font.setItalic(Italic);
        Font.setUnderline(Underline);
        return Font;
    }
    void Bitmap(const std::uint8_t* Dib, std::size_t Size, QRectF Dest, QRectF Source)
    {
        // The device-independent bitmap gets a file header so the BMP reader can take it.
        TByteCursor In(Dib, Size, Fail);
        const std::uint32_t HeaderSize = In.Le32(InvalidSymbol);
        In.Require(HeaderSize >= 12 && HeaderSize <= Size, InvalidSymbol);
        std::uint32_t Offset = 14 + HeaderSize;
        if (HeaderSize >= 40) {
            In.Seek(14, InvalidSymbol);
            const unsigned Bits = In.Le16(InvalidSymbol);
            const std::uint32_t Compression = In.Le32(InvalidSymbol);
            In.Seek(32, InvalidSymbol);
            const std::uint32_t Used = In.Le32(InvalidSymbol);
            if (Bits <= 8)
                Offset += 4 * (Used ? std::min<std::uint32_t>(Used, 256) : 1u << Bits);
            if (HeaderSize == 40 && Compression == 3)
                Offset += 12;
        }
        std::vector<std::uint8_t> File{'B', 'M'};
        PutLe32(File, std::uint32_t(14 + Size));
        PutLe32(File, 0);
        PutLe32(File, Offset);
        File.insert(File.end(), Dib, Dib + Size);
        TLinearBitmap Image;
        ReadBMP(File.data(), File.size(), Image);
        Painter.drawImage(Dest, Image.ToQImage(), Source.isEmpty() ? QRectF(0, 0, Image.Width(), Image.Height()) : Source);
    }

    QPainter Painter;
    QPointF DeviceOffset;
    QPointF DeviceScale;
    bool CanDrawText = false;
    TState State;
    std::vector<TState> Saved;
    std::vector<TObject> Objects;
    std::map<std::uint32_t, TObject> Handles;
};

std::int16_t S16(TByteCursor& In) { return std::int16_t(In.Le16(InvalidSymbol)); }
std::int32_t S32(TByteCursor& In) { return std::int32_t(In.Le32(InvalidSymbol)); }

void TPlayer::PlayWMF(TByteCursor& File, QRectF Bounds)
{
    // The viewport is the whole picture; the window is the placeable bounds until the
    // records set their own.
    State.ViewportExt = QPointF(Painter.device()->width(), Painter.device()->height());
    if (!Bounds.isEmpty()) {
        State.WindowOrg = Bounds.topLeft();
        State.WindowExt = QPointF(Bounds.width(), Bounds.height());
        State.Scaled = true;
    }
    Apply();
    while (File.Remaining() > 0) {
        const std::size_t Start = File.Position();
        const std::uint64_t Words = File.Le32(InvalidSymbol);
        const unsigned Function = File.Le16(InvalidSymbol);
        if (Function == 0)
            return;
        File.Require(Words >= 3 && Words * 2 <= File.Length() - Start, InvalidSymbol);
        TByteCursor In(File.Base() + Start + 6, std::size_t(Words * 2 - 6), Fail);
        File.Seek(Start + std::size_t(Words * 2), InvalidSymbol);
        auto Point = [&In] {
            const double Y = S16(In);
            return QPointF(S16(In), Y);
        };
        auto Points = [&In](unsigned Count) {
            QPolygonF Polygon;
            for (unsigned I = 0; I < Count; ++I) {
                const double X = S16(In);
                Polygon << QPointF(X, S16(In));
            }
            return Polygon;
        };
        auto RectParams = [&In] {
            const double Bottom = S16(In), Right = S16(In), Top = S16(In), Left = S16(In);
            return QRectF(QPointF(Left, Top), QPointF(Right, Bottom)).normalized();
        };
        auto AddObject = [this](TObject Object) {
            auto Free = std::find_if(Objects.begin(), Objects.end(), [](const TObject& O) { return O.Kind == TObject::okNone; });
            if (Free != Objects.end())
                *Free = std::move(Object);
            else if (Objects.size() < MaxObjects)
                Objects.push_back(std::move(Object));
        };
        switch (Function) {
        case 0x020B: State.WindowOrg = Point(); Apply(); break;
        case 0x020C: State.WindowExt = Point(); State.Scaled = true; Apply(); break;
        case 0x0201: State.BackColor = ColorOf(In.Le32(InvalidSymbol)); break;
        case 0x0102: State.Opaque = In.Le16(InvalidSymbol) == 2; break;
        case 0x0209: State.TextColor = ColorOf(In.Le32(InvalidSymbol)); break;
        case 0x0106: State.FillRule = In.Le16(InvalidSymbol) == 2 ? Qt::WindingFill : Qt::OddEvenFill; break;
        case 0x012E: State.TextAlign = In.Le16(InvalidSymbol); break;
        case 0x001E: Save(); break;
        case 0x0127: Restore(S16(In)); break;
        case 0x02FA: {
            TObject O;
            O.Kind = TObject::okPen;
            const unsigned Style = In.Le16(InvalidSymbol);
            const double Width = S16(In);
            S16(In);
            O.Pen = MakePen(Style, Width, In.Le32(InvalidSymbol));
            AddObject(std::move(O));
            break;
        }
        case 0x02FC: {
            TObject O;
            O.Kind = TObject::okBrush;
            const unsigned Style = In.Le16(InvalidSymbol);
            const std::uint32_t Color = In.Le32(InvalidSymbol);
            O.Brush = MakeBrush(Style, Color, In.Le16(InvalidSymbol));
            AddObject(std::move(O));
            break;
        }
        case 0x02FB: {
            TObject O;
            O.Kind = TObject::okFont;
            const int Height = S16(In);
            In.Take(6, InvalidSymbol);
            const int Weight = S16(In);
            const bool Italic = In.U8(InvalidSymbol), Underline = In.U8(InvalidSymbol);
            In.Take(6, InvalidSymbol);
            const std::size_t Length = std::min<std::size_t>(In.Remaining(), 32);
            const char* Face = reinterpret_cast<const char*>(In.Take(Length, InvalidSymbol));
            O.Font = MakeFont(Height, Weight, Italic, Underline, QString::fromLatin1(Face, int(strnlen(Face, Length))));
            AddObject(std::move(O));
            break;
        }
        case 0x00F7:
        case 0x01F9:
        case 0x06FF:
        case 0x0142: {
            TObject O;
            O.Kind = TObject::okOther;
            AddObject(std::move(O));
            break;
        }
        case 0x012D: {
            const unsigned Index = In.Le16(InvalidSymbol);
            if (Index < Objects.size())
                Select(Objects[Index]);
            break;
        }
        case 0x01F0: {
            const unsigned Index = In.Le16(InvalidSymbol);
            if (Index < Objects.size())
                Objects[Index] = TObject();
            break;
        }
        case 0x0214: State.Current = Point(); break;
        case 0x0213: {
            const QPointF To = Point();
            Painter.drawLine(State.Current, To);
            State.Current = To;
            break;
        }
        case 0x041B: Painter.drawRect(RectParams()); break;
        case 0x0418: Painter.drawEllipse(RectParams()); break;
        case 0x061C: {
            const double H = S16(In), W = S16(In);
            Painter.drawRoundedRect(RectParams(), W / 2, H / 2);
            break;
        }
        case 0x0324:
        case 0x0325: {
            const unsigned Count = In.Le16(InvalidSymbol);
            In.Require(Count * 4u <= In.Remaining(), InvalidSymbol);
            const QPolygonF Polygon = Points(Count);
            if (Function == 0x0324)
                Painter.drawPolygon(Polygon, State.FillRule);
            else
                Painter.drawPolyline(Polygon);
            break;
        }
        case 0x0538: {
            const unsigned Polygons = In.Le16(InvalidSymbol);
            In.Require(Polygons * 2u <= In.Remaining(), InvalidSymbol);
            std::vector<unsigned> Counts(Polygons);
            for (unsigned& C : Counts)
                C = In.Le16(InvalidSymbol);
            QPainterPath Path;
            Path.setFillRule(State.FillRule);
            for (unsigned C : Counts) {
                In.Require(C * 4u <= In.Remaining(), InvalidSymbol);
                Path.addPolygon(Points(C));
                Path.closeSubpath();
            }
            Painter.drawPath(Path);
            break;
        }
        case 0x0521: {
            const unsigned Count = In.Le16(InvalidSymbol);
            const char* Chars = reinterpret_cast<const char*>(In.Take(Count + (Count & 1), InvalidSymbol));
            const QPointF At = Point();
            Text(At, QString::fromLatin1(Chars, int(Count)));
            break;
        }
        case 0x0A32: {
            const QPointF At = Point();
            const unsigned Count = In.Le16(InvalidSymbol);
            const unsigned Options = In.Le16(InvalidSymbol);
            if (Options & 6)
                In.Take(8, InvalidSymbol);
            const char* Chars = reinterpret_cast<const char*>(In.Take(Count, InvalidSymbol));
            Text(At, QString::fromLatin1(Chars, int(Count)));
            break;
        }
        case 0x0F43: {
            In.Take(6, InvalidSymbol);
            const double SH = S16(In), SW = S16(In), SY = S16(In), SX = S16(In);
            const double DH = S16(In), DW = S16(In), DY = S16(In), DX = S16(In);
            Bitmap(In.Base() + In.Position(), In.Remaining(), QRectF(DX, DY, DW, DH), QRectF(SX, SY, SW, SH));
            break;
        }
        default:
            break;
        }
    }
}

void TPlayer::PlayEMF(TByteCursor& File)
{
    while (File.Remaining() > 0) {
        const std::size_t Start = File.Position();
        const std::uint32_t Type = File.Le32(InvalidSymbol);
        const std::uint32_t Size = File.Le32(InvalidSymbol);
        File.Require(Size >= 8 && Size % 4 == 0 && Size <= File.Length() - Start, InvalidSymbol);
        TByteCursor In(File.Base() + Start + 8, Size - 8, Fail);
        File.Seek(Start + Size, InvalidSymbol);
        auto Point = [&In] {
            const double X = S32(In);
            return QPointF(X, S32(In));
        };
        auto Rect = [&In] {
            const double L = S32(In), T = S32(In), R = S32(In), B = S32(In);
            return QRectF(QPointF(L, T), QPointF(R, B)).normalized();
        };
        auto Polygon = [&In](bool Short, std::uint32_t Count) {
            In.Require(std::uint64_t(Count) * (Short ? 4 : 8) <= In.Remaining(), InvalidSymbol);
            QPolygonF P;
            for (std::uint32_t I = 0; I < Count; ++I) {
                const double X = Short ? S16(In) : S32(In);
                P << QPointF(X, Short ? S16(In) : S32(In));
            }
            return P;
        };
        auto Stock = [this](std::uint32_t Index) {
            TObject O;
            const std::uint32_t N = Index & 0x7FFFFFFF;
            if (N <= 5) {
                static const int Grays[] = {255, 192, 128, 64, 0};
                O.Kind = TObject::okBrush;
                O.Brush = N == 5 ? QBrush(Qt::NoBrush) : QBrush(QColor(Grays[N], Grays[N], Grays[N]));
            } else if (N <= 8) {
                O.Kind = TObject::okPen;
                O.Pen = N == 8 ? QPen(Qt::NoPen) : QPen(N == 6 ? Qt::white : Qt::black);
                O.Pen.setCosmetic(true);
            }
            return O;
        };
        switch (Type) {
        case 14: return;
        case 9:
            State.WindowExt = Point();
            State.WindowExtSet = true;
            State.Scaled = State.ViewportExtSet;
            Apply();
            break;
        case 10: State.WindowOrg = Point(); Apply(); break;
        case 11:
            State.ViewportExt = Point();
            State.ViewportExtSet = true;
            State.Scaled = State.WindowExtSet;
            Apply();
            break;
        case 12: State.ViewportOrg = Point(); Apply(); break;
        case 18: State.Opaque = In.Le32(InvalidSymbol) == 2; break;
        case 19: State.FillRule = In.Le32(InvalidSymbol) == 2 ? Qt::WindingFill : Qt::OddEvenFill; break;
        case 22: State.TextAlign = In.Le32(InvalidSymbol); break;
        case 24: State.TextColor = ColorOf(In.Le32(InvalidSymbol)); break;
        case 25: State.BackColor = ColorOf(In.Le32(InvalidSymbol)); break;
        case 27: State.Current = Point(); break;
        case 54: {
            const QPointF To = Point();
            Painter.drawLine(State.Current, To);
            State.Current = To;
            break;
        }
        case 33: Save(); break;
        case 34: Restore(S32(In)); break;
        case 42: Painter.drawEllipse(Rect()); break;
        case 43: Painter.drawRect(Rect()); break;
        case 44: {
            const QRectF R = Rect();
            const QPointF Corner = Point();
            Painter.drawRoundedRect(R, Corner.x() / 2, Corner.y() / 2);
            break;
        }
        case 3:
        case 4:
        case 86:
        case 87:
        case 85: {
            Rect();
            const std::uint32_t Count = In.Le32(InvalidSymbol);
            const QPolygonF P = Polygon(Type >= 85, Count);
            if (Type == 3 || Type == 86) {
                Painter.drawPolygon(P, State.FillRule);
            } else if (Type == 85 && P.size() >= 4) {
                QPainterPath Path(P[0]);
                for (int I = 1; I + 2 < P.size(); I += 3)
                    Path.cubicTo(P[I], P[I + 1], P[I + 2]);
                Painter.strokePath(Path, State.Pen);
            } else {
                Painter.drawPolyline(P);
            }
            break;
        }
        case 91: {
            Rect();
            const std::uint32_t Polygons = In.Le32(InvalidSymbol);
            In.Le32(InvalidSymbol);
            In.Require(std::uint64_t(Polygons) * 4 <= In.Remaining(), InvalidSymbol);
            std::vector<std::uint32_t> Counts(Polygons);
            for (std::uint32_t& C : Counts)
                C = In.Le32(InvalidSymbol);
            QPainterPath Path;
            Path.setFillRule(State.FillRule);
            for (std::uint32_t C : Counts) {
                Path.addPolygon(Polygon(true, C));
                Path.closeSubpath();
            }
            Painter.drawPath(Path);
            break;
        }
        case 38:
        case 95: {
            const std::uint32_t Handle = In.Le32(InvalidSymbol);
            TObject O;
            O.Kind = TObject::okPen;
            if (Type == 38) {
                const unsigned Style = In.Le32(InvalidSymbol);
                const double Width = S32(In);
                S32(In);
                O.Pen = MakePen(Style, Width, In.Le32(InvalidSymbol));
            } else {
                In.Take(16, InvalidSymbol);
                const unsigned Style = In.Le32(InvalidSymbol);
                const double Width = In.Le32(InvalidSymbol);
                In.Le32(InvalidSymbol);
                O.Pen = MakePen(Style, Width, In.Le32(InvalidSymbol));
            }
            if (Handles.size() < MaxObjects)
                Handles[Handle] = std::move(O);
            break;
        }
        case 39: {
            const std::uint32_t Handle = In.Le32(InvalidSymbol);
            TObject O;
            O.Kind = TObject::okBrush;
            const unsigned Style = In.Le32(InvalidSymbol);
            const std::uint32_t Color = In.Le32(InvalidSymbol);
            O.Brush = MakeBrush(Style, Color, In.Le32(InvalidSymbol));
            if (Handles.size() < MaxObjects)
                Handles[Handle] = std::move(O);
            break;
        }
        case 82: {
            const std::uint32_t Handle = In.Le32(InvalidSymbol);
            const int Height = S32(In);
            In.Take(12, InvalidSymbol);
            const int Weight = S32(In);
            const bool Italic = In.U8(InvalidSymbol), Underline = In.U8(InvalidSymbol);
            In.Take(6, InvalidSymbol);
            const std::size_t Chars = std::min<std::size_t>(In.Remaining() / 2, 32);
            QString Face;
            for (std::size_t I = 0; I < Chars; ++I) {
                const char16_t C = char16_t(In.Le16(InvalidSymbol));
                if (C == 0)
                    break;
                Face += QChar(C);
            }
            TObject O;
            O.Kind = TObject::okFont;
            O.Font = MakeFont(Height, Weight, Italic, Underline, Face);
            if (Handles.size() < MaxObjects)
                Handles[Handle] = std::move(O);
            break;
        }
        case 37: {
            const std::uint32_t Handle = In.Le32(InvalidSymbol);
            if (Handle & 0x80000000u)
                Select(Stock(Handle));
            else if (auto Found = Handles.find(Handle); Found != Handles.end())
                Select(Found->second);
            break;
        }
        case 40: Handles.erase(In.Le32(InvalidSymbol)); break;
        case 84: {
            In.Take(28, InvalidSymbol);
            const QPointF At = Point();
            const std::uint32_t Count = In.Le32(InvalidSymbol);
            const std::uint32_t Offset = In.Le32(InvalidSymbol);
            In.Require(Offset >= 8 && Count <= 65536 && Offset - 8 + std::uint64_t(Count) * 2 <= Size - 8, InvalidSymbol);
            TByteCursor Chars(In.Base() + (Offset - 8), std::size_t(Count) * 2, Fail);
            QString Text;
            for (std::uint32_t I = 0; I < Count; ++I)
                Text += QChar(char16_t(Chars.Le16(InvalidSymbol)));
            this->Text(At, Text);
            break;
        }
        case 81: {
            const QRectF Unused = Rect();
            (void)Unused;
            const double DX = S32(In), DY = S32(In), SX = S32(In), SY = S32(In), SW = S32(In), SH = S32(In);
            const std::uint32_t OffBmi = In.Le32(InvalidSymbol), CbBmi = In.Le32(InvalidSymbol);
            const std::uint32_t OffBits = In.Le32(InvalidSymbol), CbBits = In.Le32(InvalidSymbol);
            In.Take(8, InvalidSymbol);
            const double DW = S32(In), DH = S32(In);
            // Header and bits lie within the record; they are joined into one bitmap.
            In.Require(OffBmi >= 8 && CbBmi <= Size && OffBmi <= Size - CbBmi && OffBits >= 8 && CbBits <= Size &&
                           OffBits <= Size - CbBits,
                       InvalidSymbol);
            std::vector<std::uint8_t> Dib(File.Base() + Start + OffBmi, File.Base() + Start + OffBmi + CbBmi);
            Dib.insert(Dib.end(), File.Base() + Start + OffBits, File.Base() + Start + OffBits + CbBits);
            Bitmap(Dib.data(), Dib.size(), QRectF(DX, DY, DW, DH), QRectF(SX, SY, SW, SH));
            break;
        }
        default:
            break;
        }
    }
}

}  // namespace

bool IsEnhancedMetafile(const std::uint8_t* Data, std::size_t Size)
{
    TByteCursor In(Data, Size, Fail);
    if (Size < 44 || In.Le32(InvalidSymbol) != 1)
        return false;
    In.Seek(40, InvalidSymbol);
    return In.Le32(InvalidSymbol) == EMFSignature;
}

TMetafileSize MetafileSize(const std::uint8_t* Data, std::size_t Size)
{
    TByteCursor In(Data, Size, Fail);
    if (IsEnhancedMetafile(Data, Size)) {
        In.Seek(8, InvalidSymbol);
        const double L = S32(In), T = S32(In), R = S32(In), B = S32(In);
        return FitSize(R - L + 1, B - T + 1);
    }
    In.Require(Size >= 18, InvalidSymbol);
    if (In.Le32(InvalidSymbol) == PlaceableKey) {
        In.Take(2, InvalidSymbol);
        const double L = S16(In), T = S16(In), R = S16(In), B = S16(In);
        const double Inch = In.Le16(InvalidSymbol);
        const double Scale = Inch > 0 ? 96 / Inch : 1;
        return FitSize(std::abs(R - L) * Scale, std::abs(B - T) * Scale);
    }
    // Without a placeable header the size is the window extent of the records.
    In.Seek(0, InvalidSymbol);
    In.Require(In.Le16(InvalidSymbol) <= 2 && In.Le16(InvalidSymbol) == 9, InvalidSymbol);
    In.Seek(18, InvalidSymbol);
    while (In.Remaining() >= 6) {
        const std::size_t Start = In.Position();
        const std::uint64_t Words = In.Le32(InvalidSymbol);
        const unsigned Function = In.Le16(InvalidSymbol);
        if (Function == 0 || Words < 3 || Words * 2 > Size - Start)
            break;
        if (Function == 0x020C && Words >= 5) {
            const double Y = S16(In), X = S16(In);
            return FitSize(std::abs(X), std::abs(Y));
        }
        In.Seek(Start + std::size_t(Words * 2), InvalidSymbol);
    }
    Fail(InvalidSymbol);
}

void PlayMetafile(const std::uint8_t* Data, std::size_t Size, QImage& Target)
{
    TByteCursor In(Data, Size, Fail);
    if (IsEnhancedMetafile(Data, Size)) {
        In.Seek(8, InvalidSymbol);
        const double L = S32(In), T = S32(In), R = S32(In), B = S32(In);
        // A picture cut down to the size limit scales the device coordinates with it.
        TPlayer Player(Target, QPointF(L, T),
                       QPointF(Target.width() / std::max(1.0, R - L + 1), Target.height() / std::max(1.0, B - T + 1)));
        In.Seek(0, InvalidSymbol);
        Player.PlayEMF(In);
        return;
    }
    QRectF Bounds;
    if (In.Le32(InvalidSymbol) == PlaceableKey) {
        In.Take(2, InvalidSymbol);
        const double L = S16(In), T = S16(In), R = S16(In), B = S16(In);
        Bounds = QRectF(QPointF(L, T), QPointF(R, B)).normalized();
        In.Seek(22, InvalidSymbol);
    } else {
        In.Seek(0, InvalidSymbol);
    }
    In.Take(18, InvalidSymbol);
    TPlayer Player(Target, QPointF(0, 0));
    Player.PlayWMF(In, Bounds);
}

std::vector<std::uint8_t> EncodeMetafile(const TLinearBitmap& Image, bool Enhanced)
{
    const std::vector<std::uint8_t> Bmp = EncodeBMP(Image);
    const std::uint32_t BitsOffset = std::uint32_t(Bmp[10] | Bmp[11] << 8);
    const std::uint32_t HeaderBytes = BitsOffset - 14, BitsBytes = std::uint32_t(Bmp.size() - BitsOffset);
    const std::uint32_t W = std::uint32_t(Image.Width()), H = std::uint32_t(Image.Height());
    if (W > 32767 || H > 32767)
        throw ELinearBitmap(ProgramMessage("SInvalidBitmapSize"));
    std::vector<std::uint8_t> Out;
    if (Enhanced) {
        const std::uint32_t StretchSize = 80 + HeaderBytes + BitsBytes;
        const std::uint32_t Total = 88 + StretchSize + 20;
        for (std::uint32_t V : {1u, 88u, 0u, 0u, W - 1, H - 1, 0u, 0u, W * 2540 / 96, H * 2540 / 96, EMFSignature,
                                0x10000u, Total, 3u})
            PutLe32(Out, V);
        PutLe16(Out, 1);
        PutLe16(Out, 0);
        for (std::uint32_t V : {0u, 0u, 0u, W, H, W * 254 / 960, H * 254 / 960})
            PutLe32(Out, V);
        for (std::uint32_t V : {81u, StretchSize, 0u, 0u, W - 1, H - 1, 0u, 0u, 0u, 0u, W, H, 80u, HeaderBytes,
                                80 + HeaderBytes, BitsBytes, 0u, 0x00CC0020u, W, H})
            PutLe32(Out, V);
        Out.insert(Out.end(), Bmp.begin() + 14, Bmp.end());
        for (std::uint32_t V : {14u, 20u, 0u, 16u, 20u})
            PutLe32(Out, V);
        return Out;
    }
    // Placeable header, then the standard header and three records.
    const std::uint16_t Placeable[10] = {0xCDD7, 0x9AC6, 0, 0, 0, std::uint16_t(W), std::uint16_t(H), 96, 0, 0};
    std::uint16_t Checksum = 0;
    for (std::uint16_t Word : Placeable)
        Checksum ^= Word;
    for (std::uint16_t Word : Placeable)
        PutLe16(Out, Word);
    PutLe16(Out, Checksum);
    const std::uint32_t StretchWords = 14 + (HeaderBytes + BitsBytes + 1) / 2;
    const std::uint32_t TotalWords = 9 + 5 + 5 + StretchWords + 3;
    for (unsigned V : {1u, 9u, 0x300u})
        PutLe16(Out, V);
    PutLe32(Out, TotalWords);
    PutLe16(Out, 0);
    PutLe32(Out, StretchWords);
    PutLe16(Out, 0);
    PutLe32(Out, 5);
    for (unsigned V : {0x020Bu, 0u, 0u})
        PutLe16(Out, V);
    PutLe32(Out, 5);
    for (unsigned V : {0x020Cu, unsigned(H), unsigned(W)})
        PutLe16(Out, V);
    PutLe32(Out, StretchWords);
    PutLe16(Out, 0x0F43);
    PutLe32(Out, 0x00CC0020u);
    for (unsigned V : {0u, unsigned(H), unsigned(W), 0u, 0u, unsigned(H), unsigned(W), 0u, 0u})
        PutLe16(Out, V);
    Out.insert(Out.end(), Bmp.begin() + 14, Bmp.end());
    if ((HeaderBytes + BitsBytes) & 1)
        Out.push_back(0);
    PutLe32(Out, 3);
    PutLe16(Out, 0);
    return Out;
}

}  // namespace tavrolin
