#include "expr/PlotGraph.h"

#include "expr/ExpressionEval.h"
#include "expr/ExpressionFormat.h"

#include <QPainter>
#include <QPolygonF>

#include <cmath>
#include <limits>
#include <vector>

namespace tavrolin {

namespace {

constexpr int LabelDigits = 5;

QString Label(long double Value) { return QString::fromStdString(FormatGeneral(Value, LabelDigits, UserNumberSeparators())); }

// Rounds Value / Step up or down to a whole multiple; a quotient outside the 32-bit
// range leaves the bound as it is.
long double RoundBound(long double Value, long double Step, bool Up)
{
    const long double Quotient = Value / Step;
    if (!(std::fabs(Quotient) < 2147483647.0L))
        return Value;
    return (Up ? std::ceil(Quotient) : std::floor(Quotient)) * Step;
}

}  // namespace

void RoundPlotRange(long double& YMin, long double& YMax)
{
    const long double Span = YMax == YMin ? std::fabs(YMax) : YMax - YMin;
    if (!(Span > 0) || !std::isfinite(Span))
        return;
    // ceil(log10(Span)) as the smallest e with 10^e >= Span: the library's log10 may
    // miss an exact power of ten by one unit (log10(1000) > 3).
    long double Exponent = std::ceil(std::log10(Span));
    if (std::pow(10.0L, Exponent - 1) >= Span)
        Exponent -= 1;
    else if (std::pow(10.0L, Exponent) < Span)
        Exponent += 1;
    const long double Step = std::pow(10.0L, Exponent - 2);
    YMax = RoundBound(YMax, Step, true);
    YMin = RoundBound(YMin, Step, false);
}

TPlotExtent DrawPlot(QPainter& Painter, const QRect& Canvas, const TPlotRequest& Request)
{
    const QFontMetrics Metrics = Painter.fontMetrics();
    const int TextHeight = Metrics.height();
    TPlotExtent Extent;
    QRect& Plot = Extent.PlotRect;
    Plot = Canvas.adjusted(Metrics.horizontalAdvance(QStringLiteral("AAAAAAAAAAA")), 1, -1, -(TextHeight * 3) / 2);
    const int Columns = Plot.width();
    if (Columns < 2 || Plot.height() < 2)
        return Extent;

    // x labels under both ends of the plot.
    const int LabelTop = Plot.bottom() + 1 + TextHeight / 4;
    const int MinLabelWidth = Metrics.horizontalAdvance(Request.MinText);
    const int MaxLabelWidth = Metrics.horizontalAdvance(Request.MaxText);
    Painter.setPen(Qt::black);
    Painter.drawText(QPoint(Plot.left(), LabelTop + Metrics.ascent()), Request.MinText);
    Painter.drawText(QPoint(Plot.right() + 1 - MaxLabelWidth, LabelTop + Metrics.ascent()), Request.MaxText);

    const long double Step = (Request.Max - Request.Min) / (Columns - 1);
    const QPen AxisPen(Qt::gray, 1);
    if (Request.Min < 0 && Request.Max > 0) {
        const int Column = Plot.left() + int(std::nearbyint(-Request.Min / Step));
        Painter.setPen(AxisPen);
        Painter.drawLine(Column, Plot.top(), Column, Plot.bottom());
        const int ZeroWidth = Metrics.horizontalAdvance(QStringLiteral("0"));
        const int ZeroLeft = Column - ZeroWidth / 2;
        if (ZeroLeft > Plot.left() + MinLabelWidth && ZeroLeft + ZeroWidth < Plot.right() + 1 - MaxLabelWidth) {
            Painter.setPen(Qt::black);
            Painter.drawText(QPoint(ZeroLeft, LabelTop + Metrics.ascent()), QStringLiteral("0"));
        }
    }

    // Samples: NaN marks a column without a value.
    constexpr long double NoValue = std::numeric_limits<long double>::quiet_NaN();
    std::vector<long double> Samples(std::size_t(Columns), NoValue);
    long double YMin = std::numeric_limits<long double>::infinity();
    long double YMax = -YMin;
    {
        const TEvaluationScope Budget(bsShared);
        for (int I = 0; I < Columns; ++I) {
            // Min + I * Step, as (Max - Min) * I / (N - 1): exact at the ends and at 0
            // when 0 falls on a column (1/x then gives an edge point, not 1e19).
            Request.Variable->Value =
                I == Columns - 1 ? Request.Max : Request.Min + (Request.Max - Request.Min) * I / (Columns - 1);
            try {
                const long double Y = EvaluateExpression(Request.Expression, Request.Table, true);
                Samples[std::size_t(I)] = Y;
                if (std::isfinite(Y)) {
                    YMin = std::min(YMin, Y);
                    YMax = std::max(YMax, Y);
                }
            } catch (const std::exception&) {
                // The column stays empty.
            }
        }
    }
    if (YMin > YMax) {
        YMin = -1;
        YMax = 1;
    } else {
        RoundPlotRange(YMin, YMax);
    }
    Extent.YMin = YMin;
    Extent.YMax = YMax;

    // y labels right-aligned 4 pixels left of the plot.
    const QString TopLabel = Label(YMax);
    const QString BottomLabel = Label(YMin);
    Painter.setPen(Qt::black);
    Painter.drawText(QPoint(Plot.left() - 4 - Metrics.horizontalAdvance(TopLabel), Plot.top() + Metrics.ascent()), TopLabel);
    Painter.drawText(QPoint(Plot.left() - 4 - Metrics.horizontalAdvance(BottomLabel), Plot.bottom() + 1 - Metrics.descent()),
                     BottomLabel);

    const long double Scale = YMax == YMin ? 1 : (Plot.height() - 1) / (YMax - YMin);
    const auto Row = [&](long double Y) -> qreal {
        if (Y == std::numeric_limits<long double>::infinity())
            return Plot.top();
        if (Y == -std::numeric_limits<long double>::infinity())
            return Plot.bottom();
        return qreal(Plot.bottom() - (Y - YMin) * Scale);
    };
    if (YMin < 0 && YMax > 0) {
        const int ZeroRow = int(std::nearbyint(Row(0)));
        Painter.setPen(AxisPen);
        Painter.drawLine(Plot.left(), ZeroRow, Plot.right(), ZeroRow);
        const int ZeroTop = ZeroRow - TextHeight / 2;
        if (ZeroTop > Plot.top() + TextHeight && ZeroTop + TextHeight < Plot.bottom() - TextHeight) {
            Painter.setPen(Qt::black);
            Painter.drawText(QPoint(Plot.left() - 4 - Metrics.horizontalAdvance(QStringLiteral("0")), ZeroTop + Metrics.ascent()),
                             QStringLiteral("0"));
        }
    }

    // Frame: top and bottom edges reach 3 pixels left, the sides 4 pixels down.
    Painter.setPen(QPen(Qt::black, 1));
    Painter.drawLine(Plot.left() - 3, Plot.top(), Plot.right(), Plot.top());
    Painter.drawLine(Plot.left() - 3, Plot.bottom(), Plot.right(), Plot.bottom());
    Painter.drawLine(Plot.left(), Plot.top(), Plot.left(), Plot.bottom() + 4);
    Painter.drawLine(Plot.right(), Plot.top(), Plot.right(), Plot.bottom() + 4);

    // Curve: one polyline per run of columns with values.
    Painter.setPen(QPen(Qt::blue, 1));
    QPolygonF Run;
    const auto FlushRun = [&] {
        if (Run.size() == 1)
            Painter.drawPoint(Run.front());
        else if (Run.size() > 1)
            Painter.drawPolyline(Run);
        Run.clear();
    };
    for (int I = 0; I < Columns; ++I) {
        const long double Y = Samples[std::size_t(I)];
        if (std::isnan(Y)) {
            FlushRun();
            continue;
        }
        Run.append(QPointF(Plot.left() + I, Row(Y)));
    }
    FlushRun();
    return Extent;
}

}  // namespace tavrolin
