#include "viewer/CropWindow.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace tavrolin {
namespace {

Qt::CursorShape CursorFor(TCropZone Zone)
{
    switch (Zone) {
    case TCropZone::czLeft:
    case TCropZone::czRight: return Qt::SizeHorCursor;
    case TCropZone::czTop:
    case TCropZone::czBottom: return Qt::SizeVerCursor;
    case TCropZone::czTopLeft:
    case TCropZone::czBottomRight: return Qt::SizeFDiagCursor;
    case TCropZone::czTopRight:
    case TCropZone::czBottomLeft: return Qt::SizeBDiagCursor;
    default: return Qt::SizeAllCursor;
    }
}

}  // namespace

TCropForm::TCropForm(QWidget* Picture, double DefaultRatio)
    : QWidget(Picture), Selection(Picture->width(), Picture->height(), DefaultRatio), RatioLabel(new QLabel(this))
{
    setGeometry(Picture->rect());
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::SizeAllCursor);
    QPalette LabelColors = RatioLabel->palette();
    LabelColors.setColor(QPalette::WindowText, Qt::white);
    RatioLabel->setPalette(LabelColors);
    RatioLabel->move(4, 4);
    UpdateLabel();
    show();
    raise();
    setFocus();
}

void TCropForm::SetOverlayAlpha(int Alpha)
{
    OverlayAlpha = std::clamp(Alpha, 0, 255);
    repaint();
}

QRect TCropForm::SelectionRect() const
{
    const TCropRect& S = Selection.Selection();
    return QRect(S.X, S.Y, S.W, S.H);
}

void TCropForm::UpdateLabel()
{
    RatioLabel->setText(QString::fromStdString(Selection.RatioText()));
    RatioLabel->adjustSize();
    update();
}

bool TCropForm::event(QEvent* Event)
{
    // Enter and Esc belong to the selection, not to the window's shortcuts (Esc closes it).
    if (Event->type() == QEvent::ShortcutOverride) {
        const int Key = static_cast<QKeyEvent*>(Event)->key();
        if (Key == Qt::Key_Return || Key == Qt::Key_Enter || Key == Qt::Key_Escape) {
            Event->accept();
            return true;
        }
    }
    return QWidget::event(Event);
}

void TCropForm::paintEvent(QPaintEvent*)
{
    QPainter Painter(this);
    QPainterPath Dark;
    Dark.addRect(rect());
    Dark.addRect(SelectionRect());
    Painter.fillPath(Dark, QColor(0, 0, 0, OverlayAlpha));
    const QRect S = SelectionRect();
    Painter.setPen(QPen(QColor(255, 255, 255, 200), 1));
    Painter.drawRect(S.adjusted(0, 0, -1, -1));
    Painter.setPen(QPen(QColor(0, 0, 0, OverlayAlpha), 1));
    const auto Guides = Selection.Guides();
    Painter.drawLine(Guides[0], S.top(), Guides[0], S.bottom());
    Painter.drawLine(Guides[1], S.top(), Guides[1], S.bottom());
    Painter.drawLine(S.left(), Guides[2], S.right(), Guides[2]);
    Painter.drawLine(S.left(), Guides[3], S.right(), Guides[3]);
}

void TCropForm::mousePressEvent(QMouseEvent* Event)
{
    if (Event->button() != Qt::LeftButton)
        return;
    const QRect S = SelectionRect();
    const QPoint Local = Event->position().toPoint() - S.topLeft();
    if (!S.contains(Event->position().toPoint()))
        return;
    HitZone = CropHitTest(Local.x(), Local.y(), S.width(), S.height());
    Dragging = true;
    DragStart = Event->position().toPoint();
    DragStartSelection = Selection.Selection();
}

void TCropForm::mouseMoveEvent(QMouseEvent* Event)
{
    const QPoint Point = Event->position().toPoint();
    if (!Dragging) {
        const QRect S = SelectionRect();
        const QPoint Local = Point - S.topLeft();
        setCursor(S.contains(Point) ? CursorFor(CropHitTest(Local.x(), Local.y(), S.width(), S.height()))
                                    : Qt::ArrowCursor);
        return;
    }
    const int DX = Point.x() - DragStart.x(), DY = Point.y() - DragStart.y();
    TCropRect R = DragStartSelection;
    switch (HitZone) {
    case TCropZone::czInside: R.X += DX, R.Y += DY; break;
    case TCropZone::czLeft: R.X += DX, R.W -= DX; break;
    case TCropZone::czRight: R.W += DX; break;
    case TCropZone::czTop: R.Y += DY, R.H -= DY; break;
    case TCropZone::czBottom: R.H += DY; break;
    case TCropZone::czTopLeft: R.X += DX, R.W -= DX, R.Y += DY, R.H -= DY; break;
    case TCropZone::czTopRight: R.W += DX, R.Y += DY, R.H -= DY; break;
    case TCropZone::czBottomLeft: R.X += DX, R.W -= DX, R.H += DY; break;
    case TCropZone::czBottomRight: R.W += DX, R.H += DY; break;
    }
    R.W = std::max(R.W, 1);
    R.H = std::max(R.H, 1);
    Selection.Drag(HitZone, R);
    UpdateLabel();
}

void TCropForm::mouseReleaseEvent(QMouseEvent*)
{
    Dragging = false;
}

void TCropForm::wheelEvent(QWheelEvent* Event)
{
    Selection.Wheel(Event->angleDelta().y());
    UpdateLabel();
    Event->accept();
}

void TCropForm::keyReleaseEvent(QKeyEvent* Event)
{
    if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter || Event->key() == Qt::Key_Escape) {
        Event->accept();
        Finish();
        return;
    }
    QWidget::keyReleaseEvent(Event);
}

void TCropForm::focusOutEvent(QFocusEvent* Event)
{
    QWidget::focusOutEvent(Event);
    // A click elsewhere ends the selection, once the click has been handled.
    if (Event->reason() == Qt::MouseFocusReason || Event->reason() == Qt::ActiveWindowFocusReason)
        QTimer::singleShot(0, this, [this] { Finish(); });
}

void TCropForm::Finish()
{
    if (Done)
        return;
    Done = true;
    emit Finished();
}

}  // namespace tavrolin
