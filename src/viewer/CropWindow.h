#pragma once
// TCropForm: the crop selection as a child overlay over the shown picture. The picture
// outside the selection is darkened, the selection moves with the mouse, resizes freely
// at its edges and with its ratio at its corners, scales with the wheel, and shows
// golden-section guides and its width / height ratio. Enter or Esc, or the focus leaving
// the overlay, ends the selection (Finished); the viewer then asks whether to crop.

#include "viewer/CropSelection.h"

#include <QWidget>

class QLabel;

namespace tavrolin {

class TCropForm : public QWidget {
    Q_OBJECT
public:
    // Covers Picture (the image control) entirely.
    TCropForm(QWidget* Picture, double DefaultRatio);

    TRelativeRect GetRelativeRect() const { return Selection.Relative(); }
    const TCropSelection& CropSelection() const { return Selection; }
    // 0..255: how dark the picture outside the selection is (128; 200 while asking).
    void SetOverlayAlpha(int Alpha);

signals:
    void Finished();

protected:
    bool event(QEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void wheelEvent(QWheelEvent* Event) override;
    void keyReleaseEvent(QKeyEvent* Event) override;
    void focusOutEvent(QFocusEvent* Event) override;

private:
    QRect SelectionRect() const;
    void UpdateLabel();
    void Finish();

    TCropSelection Selection;
    QLabel* RatioLabel;
    int OverlayAlpha = 128;
    TCropZone HitZone = TCropZone::czInside;
    bool Dragging = false;
    QPoint DragStart;
    TCropRect DragStartSelection;
    bool Done = false;
};

}  // namespace tavrolin
