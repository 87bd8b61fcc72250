#pragma once
// The graph of an expression over a range of x, drawn on any painter: the plot
// window's panel, and the SVG and PNG images it copies to the clipboard.

#include "expr/SymbolTable.h"

#include <QRect>
#include <QString>

#include <string>

class QPainter;

namespace tavrolin {

struct TPlotRequest {
    std::string Expression;
    TSymbolValue* Variable = nullptr;  // set before each sample
    TSymbolTable* Table = nullptr;
    long double Min = -10;
    long double Max = 10;
    QString MinText;  // the x labels, as the range fields show them
    QString MaxText;
};

struct TPlotExtent {
    QRect PlotRect;  // where the curve lies, in canvas coordinates
    long double YMin = -1;
    long double YMax = 1;
};

// Draws axes, labels, frame and curve inside Canvas. A sample whose evaluation fails
// leaves a gap; +infinity and -infinity are drawn at the top and bottom edges. All
// samples of one drawing share one evaluation budget.
TPlotExtent DrawPlot(QPainter& Painter, const QRect& Canvas, const TPlotRequest& Request);

// The y range rounded outward to a step of 10^(ceil(log10(span)) - 2).
void RoundPlotRange(long double& YMin, long double& YMax);

}  // namespace tavrolin
