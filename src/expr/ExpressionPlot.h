#pragma once
// The symbolic function "plot(expression,x)" and its window: the graph over a range of
// x that the user edits, with the pointer's x and y in the hint and a copy of the graph
// to the clipboard as SVG and PNG.

#include "expr/PlotGraph.h"
#include "expr/SymbolicFunctions.h"
#include "ui/PanelFrame.h"
#include "ui/StyleForm.h"

class QMimeData;

namespace tavrolin {

class TFloatEdit;

// Registers "plot" with RegisterSymbolicFunction, once per process.
void RegisterExpressionPlot();

class TPlotFunction : public TSymbolicFunction {
public:
    std::shared_ptr<TSymbolicFunction> Create() const override { return std::make_shared<TPlotFunction>(); }
    // Shows the plot window modally, then always raises the expression error "Plot"
    // (position 0), so the evaluation that contained it stops.
    long double Evaluate(std::string_view Text, std::size_t& Position, TSymbolTable& Table) override;
    std::string GetParameterNames() const override { return "expression,x"; }
    std::string GetDescription() const override { return ProgramMessage("SFnPlot"); }

    bool Busy = false;
    long double Min = -10;  // the last used x range
    long double Max = 10;
};

// The panel the graph is drawn into, redrawn on every resize.
class TPlotPanel : public TDoubleBufferedPanel {
    Q_OBJECT
public:
    explicit TPlotPanel(QWidget* Parent = nullptr);
    std::function<void()> OnResized;
    std::function<void(QPoint)> OnPointerMoved;

protected:
    void resizeEvent(QResizeEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
};

class TExpressionPlotForm : public TStyleForm {
    Q_OBJECT
public:
    TExpressionPlotForm(const std::string& Expression, TSymbolValue& Variable, TSymbolTable& Table,
                        long double Min, long double Max);

    TFloatEdit* MinEdit;
    TFloatEdit* MaxEdit;
    QPushButton* CopyButton;
    QPushButton* CloseButton;
    TPlotPanel* PlotPanel;

    // Draws the graph into the panel's buffer and repaints it.
    void Redraw();
    // The graph at the panel's size as SVG and PNG data.
    QMimeData* GraphMimeData();
    void CopyActionExecute();
    const TPlotExtent& Extent() const { return LastExtent; }
    // The hint text for a point of the panel: "x; y" inside the plot, else empty.
    QString HintAt(QPoint PanelPoint) const;

private:
    TPlotRequest Request() const;

    std::string PlotExpression;
    TSymbolValue& PlotVariable;
    TSymbolTable& PlotTable;
    TPlotExtent LastExtent;
    bool Drawn = false;
};

}  // namespace tavrolin
