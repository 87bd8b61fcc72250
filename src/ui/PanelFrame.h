#pragma once
// Panels that paint themselves: TPanelFrame draws its bevels and border and leaves the
// inside to its OnPaint event; TDoubleBufferedPanel lets OnPaint draw into an
// off-screen buffer that is then copied inside the border in one step.

#include <QImage>
#include <QWidget>

#include <functional>

namespace tavrolin {

enum class TBevelCut { bvNone, bvLowered, bvRaised };

class TPanelFrame : public QWidget {
    Q_OBJECT
public:
    explicit TPanelFrame(QWidget* Parent = nullptr);

    TBevelCut BevelInner = TBevelCut::bvNone;
    TBevelCut BevelOuter = TBevelCut::bvNone;
    int BevelWidth = 1;
    int BorderWidth = 0;
    std::function<void(QPainter& Painter)> OnPaint;

    // Continues the owning window's background inside the panel; stays false unless
    // the panel sits on a program window.
    void SetRenderThemeBackground(bool Value);
    bool RenderThemeBackground() const { return RenderBackground; }

    // Width of bevels and border together on each side.
    int FrameWidth() const;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void PaintFrame(QPainter& Painter);

private:
    bool RenderBackground = false;
};

class TDoubleBufferedPanel : public TPanelFrame {
    Q_OBJECT
public:
    explicit TDoubleBufferedPanel(QWidget* Parent = nullptr);

    QImage Buffer;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
};

}  // namespace tavrolin
