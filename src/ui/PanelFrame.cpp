#include "ui/PanelFrame.h"

#include "ui/StyleForm.h"

#include <QPainter>

namespace tavrolin {

namespace {

void PaintBevel(QPainter& Painter, QRect& Rect, TBevelCut Cut, int Width, const QPalette& Palette)
{
    if (Cut == TBevelCut::bvNone)
        return;
    const QColor TopLeft = Cut == TBevelCut::bvRaised ? Palette.color(QPalette::Light) : Palette.color(QPalette::Dark);
    const QColor BottomRight = Cut == TBevelCut::bvRaised ? Palette.color(QPalette::Dark) : Palette.color(QPalette::Light);
    for (int Step = 0; Step < Width && Rect.width() > 1 && Rect.height() > 1; ++Step) {
        Painter.setPen(TopLeft);
        Painter.drawLine(Rect.topLeft(), Rect.topRight());
        Painter.drawLine(Rect.topLeft(), Rect.bottomLeft());
        Painter.setPen(BottomRight);
        Painter.drawLine(Rect.bottomLeft(), Rect.bottomRight());
        Painter.drawLine(Rect.topRight(), Rect.bottomRight());
        Rect.adjust(1, 1, -1, -1);
    }
}

}  // namespace

TPanelFrame::TPanelFrame(QWidget* Parent) : QWidget(Parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPanelFrame::SetRenderThemeBackground(bool Value)
{
    RenderBackground = Value && qobject_cast<TStyleForm*>(parentWidget()) != nullptr;
}

int TPanelFrame::FrameWidth() const
{
    const int Bevels = (BevelInner != TBevelCut::bvNone) + (BevelOuter != TBevelCut::bvNone);
    return BevelWidth * Bevels + BorderWidth;
}

void TPanelFrame::PaintFrame(QPainter& Painter)
{
    QRect Rect = rect();
    PaintBevel(Painter, Rect, BevelOuter, BevelWidth, palette());
    if (BorderWidth > 0) {
        const QRect Inner = Rect.adjusted(BorderWidth, BorderWidth, -BorderWidth, -BorderWidth);
        Painter.fillRect(QRect(Rect.left(), Rect.top(), Rect.width(), BorderWidth), palette().window());
        Painter.fillRect(QRect(Rect.left(), Inner.bottom() + 1, Rect.width(), BorderWidth), palette().window());
        Painter.fillRect(QRect(Rect.left(), Rect.top(), BorderWidth, Rect.height()), palette().window());
        Painter.fillRect(QRect(Inner.right() + 1, Rect.top(), BorderWidth, Rect.height()), palette().window());
        Rect = Inner;
    }
    PaintBevel(Painter, Rect, BevelInner, BevelWidth, palette());
}

void TPanelFrame::paintEvent(QPaintEvent*)
{
    QPainter Painter(this);
    PaintFrame(Painter);
    const int Frame = FrameWidth();
    const QRect Inside = rect().adjusted(Frame, Frame, -Frame, -Frame);
    const QWidget* Parent = parentWidget();
    Painter.fillRect(Inside, RenderBackground && Parent ? Parent->palette().window() : palette().window());
    if (OnPaint) {
        Painter.setClipRect(Inside);
        OnPaint(Painter);
    }
}

TDoubleBufferedPanel::TDoubleBufferedPanel(QWidget* Parent) : TPanelFrame(Parent) {}

void TDoubleBufferedPanel::resizeEvent(QResizeEvent* Event)
{
    const int Frame = FrameWidth();
    const QSize Size = (size() - QSize(2 * Frame, 2 * Frame)).expandedTo(QSize(0, 0));
    if (Buffer.size() != Size)
        Buffer = QImage(Size, QImage::Format_RGB32);
    TPanelFrame::resizeEvent(Event);
}

void TDoubleBufferedPanel::paintEvent(QPaintEvent*)
{
    QPainter Painter(this);
    PaintFrame(Painter);
    if (Buffer.isNull())
        return;
    if (OnPaint) {
        Buffer.fill(palette().color(QPalette::Window));
        QPainter BufferCanvas(&Buffer);
        OnPaint(BufferCanvas);
    }
    const int Frame = FrameWidth();
    Painter.drawImage(Frame, Frame, Buffer);
}

}  // namespace tavrolin
