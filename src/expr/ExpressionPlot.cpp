#include "expr/ExpressionPlot.h"

#include "expr/ExpressionFormat.h"
#include "ui/ProgramTexts.h"
#include "ui/Translation.h"
#include "ui/ValueEdits.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSvgGenerator>
#include <QThread>
#include <QToolTip>
#include <QVBoxLayout>

namespace tavrolin {

namespace {

constexpr long double RangeLimit = 1.1e1000L;

class TBusyPlot {
public:
    explicit TBusyPlot(bool& FlagToSet) : Flag(FlagToSet) { Flag = true; }
    ~TBusyPlot() { Flag = false; }
    TBusyPlot(const TBusyPlot&) = delete;
    TBusyPlot& operator=(const TBusyPlot&) = delete;

private:
    bool& Flag;
};

void PaintGraph(QPainter& Painter, const QRect& Canvas, const QPalette& Palette, const TPlotRequest& Request,
                bool RangeValid, TPlotExtent& Extent)
{
    Painter.fillRect(Canvas, Palette.color(QPalette::Button));
    if (RangeValid)
        Extent = DrawPlot(Painter, Canvas, Request);
}

}  // namespace

void RegisterExpressionPlot()
{
    static const bool Registered = [] {
        RegisterSymbolicFunction("plot", [] { return std::make_shared<TPlotFunction>(); });
        return true;
    }();
    (void)Registered;
}

// plot "(" expression "," name ")"
long double TPlotFunction::Evaluate(std::string_view Text, std::size_t& Position, TSymbolTable& Table)
{
    if (Busy)
        throw EExpressionError(ProgramMessage(ExpressionMessages::RecursiveReference), 0);
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()) ||
        QThread::currentThread() != QCoreApplication::instance()->thread())
        throw Exception("Plot needs the user interface thread");
    const TBusyPlot Running(Busy);
    const std::size_t ExpressionStart = Position;
    const std::size_t ExpressionEnd = FindArgumentComma(Text, ExpressionStart);
    Position = ExpressionEnd + 1;
    const std::string Variable = ReadArgumentName(Text, Position);
    const std::string Expression(Text.substr(ExpressionStart, ExpressionEnd - ExpressionStart));
    {
        TSymbolBinding Binding(Table, Variable, 0);
        // While the window is open, its fields and samples evaluate as if no evaluation ran.
        const TEvaluationScope Suspended(bsPerEvaluation);
        TExpressionPlotForm Form(Expression, Binding.Variable(), Table, Min, Max);
        Form.ShowModal();
        if (Form.MinEdit->ValidText())
            Min = Form.MinEdit->Value();
        if (Form.MaxEdit->ValidText())
            Max = Form.MaxEdit->Value();
    }
    throw EExpressionError("Plot", 0);
}

TPlotPanel::TPlotPanel(QWidget* Parent) : TDoubleBufferedPanel(Parent) { setMouseTracking(true); }

void TPlotPanel::resizeEvent(QResizeEvent* Event)
{
    TDoubleBufferedPanel::resizeEvent(Event);
    if (OnResized)
        OnResized();
}

void TPlotPanel::mouseMoveEvent(QMouseEvent* Event)
{
    TDoubleBufferedPanel::mouseMoveEvent(Event);
    if (OnPointerMoved)
        OnPointerMoved(Event->position().toPoint());
}

TExpressionPlotForm::TExpressionPlotForm(const std::string& Expression, TSymbolValue& Variable, TSymbolTable& Table,
                                         long double Min, long double Max)
    : TStyleForm(DefaultOwnerWindow()), PlotExpression(Expression), PlotVariable(Variable), PlotTable(Table)
{
    setObjectName(QStringLiteral("ExpressionPlotForm"));
    setWindowTitle(ProgramText("SPlotOf", {QString::fromStdString(Expression)}));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    auto* Top = new QHBoxLayout;
    auto* RangeLabel = new QLabel(QStringLiteral("Range:"), this);
    RangeLabel->setObjectName(QStringLiteral("RangeLabel"));
    Top->addWidget(RangeLabel);
    Top->addSpacing(8);
    const auto MakeField = [&](const QString& Caption, long double Value) {
        Top->addWidget(new QLabel(Caption, this));
        auto* Edit = new TFloatEdit(this);
        Edit->SymbolTable = &Table;
        Edit->SetMin(-RangeLimit);
        Edit->SetMax(RangeLimit);
        Edit->SetFormatString(QStringLiteral("0.########"));
        Edit->SetValue(Value);
        Edit->setMinimumWidth(90);
        Top->addWidget(Edit);
        Edit->OnChangeValue = [this](TValueEdit&) { Redraw(); };
        return Edit;
    };
    MinEdit = MakeField(QStringLiteral("Min="), Min);
    MinEdit->setObjectName(QStringLiteral("MinEdit"));
    MaxEdit = MakeField(QStringLiteral("Max="), Max);
    MaxEdit->setObjectName(QStringLiteral("MaxEdit"));
    Top->addStretch(1);
    CopyButton = new QPushButton(QStringLiteral("&Copy"), this);
    CopyButton->setObjectName(QStringLiteral("CopyButton"));
    CloseButton = new QPushButton(QStringLiteral("Close"), this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    CopyButton->setAutoDefault(false);
    CloseButton->setAutoDefault(false);
    Top->addWidget(CopyButton);
    Top->addWidget(CloseButton);
    SetCancelButton(CloseButton);
    connect(CopyButton, &QPushButton::clicked, this, [this] { CopyActionExecute(); });
    connect(CloseButton, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });

    PlotPanel = new TPlotPanel(this);
    PlotPanel->BevelOuter = TBevelCut::bvLowered;
    PlotPanel->BorderWidth = 1;
    PlotPanel->OnResized = [this] { Redraw(); };
    PlotPanel->OnPointerMoved = [this](QPoint Point) {
        const QString Hint = HintAt(Point);
        PlotPanel->setToolTip(Hint);
        if (Hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(PlotPanel->mapToGlobal(Point) + QPoint(12, 16), Hint, PlotPanel);
    };
    auto* Layout = new QVBoxLayout(this);
    Layout->addLayout(Top);
    Layout->addWidget(PlotPanel, 1);
    TranslateForm(this);

    const int ClientWidth = std::max(600, Top->sizeHint().width() + Layout->contentsMargins().left());
    resize(ClientWidth, (ClientWidth - Top->sizeHint().height()) * 3 / 4);
}

TPlotRequest TExpressionPlotForm::Request() const
{
    TPlotRequest Result;
    Result.Expression = PlotExpression;
    Result.Variable = &PlotVariable;
    Result.Table = &PlotTable;
    Result.Min = MinEdit->Value();
    Result.Max = MaxEdit->Value();
    Result.MinText = MinEdit->text();
    Result.MaxText = MaxEdit->text();
    return Result;
}

void TExpressionPlotForm::Redraw()
{
    if (PlotPanel->Buffer.isNull())
        return;
    const bool RangeValid = MinEdit->ValidText() && MaxEdit->ValidText() && MinEdit->Value() < MaxEdit->Value();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    {
        QPainter Painter(&PlotPanel->Buffer);
        Painter.setFont(font());
        PaintGraph(Painter, PlotPanel->Buffer.rect(), palette(), Request(), RangeValid, LastExtent);
    }
    QApplication::restoreOverrideCursor();
    Drawn = RangeValid;
    PlotPanel->update();
}

QString TExpressionPlotForm::HintAt(QPoint PanelPoint) const
{
    const QPoint Point = PanelPoint - QPoint(PlotPanel->FrameWidth(), PlotPanel->FrameWidth());
    const QRect& Plot = LastExtent.PlotRect;
    if (!Drawn || !Plot.contains(Point) || Plot.width() < 2 || Plot.height() < 2)
        return {};
    const long double X = MinEdit->Value() + (MaxEdit->Value() - MinEdit->Value()) * (Point.x() - Plot.left()) /
                                                 (Plot.width() - 1);
    const long double Y = LastExtent.YMax - (LastExtent.YMax - LastExtent.YMin) * (Point.y() - Plot.top()) /
                                                (Plot.height() - 1);
    const TNumberSeparators Separators = UserNumberSeparators();
    return QString::fromStdString(FormatGeneral(X, 5, Separators) + "; " + FormatGeneral(Y, 5, Separators));
}

QMimeData* TExpressionPlotForm::GraphMimeData()
{
    const QSize Size = PlotPanel->Buffer.isNull() ? PlotPanel->size() : PlotPanel->Buffer.size();
    const QRect Canvas(QPoint(0, 0), Size);
    const bool RangeValid = MinEdit->ValidText() && MaxEdit->ValidText() && MinEdit->Value() < MaxEdit->Value();
    TPlotExtent Extent;
    QByteArray Svg;
    {
        QBuffer SvgBuffer(&Svg);
        QSvgGenerator Generator;
        Generator.setOutputDevice(&SvgBuffer);
        Generator.setSize(Size);
        Generator.setViewBox(Canvas);
        Generator.setTitle(windowTitle());
        QPainter Painter(&Generator);
        Painter.setFont(font());
        PaintGraph(Painter, Canvas, palette(), Request(), RangeValid, Extent);
    }
    QImage Image(Size, QImage::Format_RGB32);
    {
        QPainter Painter(&Image);
        Painter.setFont(font());
        PaintGraph(Painter, Canvas, palette(), Request(), RangeValid, Extent);
    }
    auto* Data = new QMimeData;
    Data->setData(QStringLiteral("image/svg+xml"), Svg);
    Data->setImageData(Image);
    return Data;
}

void TExpressionPlotForm::CopyActionExecute()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QMimeData* Data = GraphMimeData();
    QApplication::restoreOverrideCursor();
    QGuiApplication::clipboard()->setMimeData(Data);
}

}  // namespace tavrolin
