#pragma once
// TImageView: the picture page of the viewer frame. It drives the frame's background
// loader, shows the picture with zoom steps or scaled to the window (auto scale), pans
// with the mouse, and holds the image commands: rotate and crop of the file (lossless
// for JPEG on a worker thread), ratings in the file name, colour correction, noise
// reduction and local contrast, show on map, slide show, open in the image editor.
// The frame hands it the files to show and learns through the callbacks below.

#include "platform/ScreenSaverInhibitor.h"
#include "viewer/CropWindow.h"
#include "viewer/ViewChoice.h"

#include <QImage>
#include <QPointer>
#include <QScrollArea>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QTimer;
class QToolBar;

namespace tavrolin {

class TCropForm;
class TDirectoryFrame;
class TImageLoader;
class TLinearBitmap;
class TMonitorTransform;
class TSimpleThread;
struct TImageResult;

// Paints the picture stretched over its own size, or, in the full-screen slide show,
// into Target on black.
class TImageCanvas : public QWidget {
public:
    explicit TImageCanvas(QWidget* Parent) : QWidget(Parent) {}
    QImage Picture;
    bool Animated = false;
    QRectF Target;

protected:
    void paintEvent(QPaintEvent* Event) override;
};

class TImageView : public QScrollArea {
    Q_OBJECT
public:
    TImageView(QWidget* Parent, bool InWindow);
    ~TImageView() override;

    // What the frame provides.
    std::function<void(const QString& Text)> SetInfo;
    std::function<void()> Shown;                         // the picture is on the page
    std::function<void(const QString& Message)> Failed;  // show as text or hex, then Message
    std::function<TDirectoryFrame*()> Panel;             // the followed panel or null
    std::function<void(const std::string& NewName)> Renamed;
    std::function<void()> Reload;                        // ShowFile of the file again
    std::function<void(bool On)> SetFullScreen;          // the window without its tool panel

    // Queues FileName on the loader; the previous picture stays until the new one comes.
    void ShowImage(const std::string& FileName, const std::string& PrefetchName);
    // Stops the current request and closes the crop window.
    void Cancel();
    // Enabled states for the frame's view kind and the file's rating.
    void UpdateActions(TFileViewKind Kind);
    // Buttons for the tool bar, in the tool bar's order, each in its own slot.
    void AddToolButtons(QToolBar* Bar);
    const std::string& FileName() const { return File; }
    int Zoom() const { return ZoomStep; }
    TCropForm* CropWindow() const { return Crop; }

    QMenu* ImageMenu;
    QAction* ZoomInAction;
    QAction* ZoomOutAction;
    QAction* AutoSizeAction;
    QAction* AutoBlackWhiteAction;
    QAction* AutoNoiseFilterAction;
    QAction* ColorCorrectionAction;
    QAction* CropAction;
    QAction* RotateLeftAction;
    QAction* RotateRightAction;
    QAction* ShowOnMapAction;
    QAction* SlideShowAction;
    QAction* FloatingPreviewAction;  // full-screen slide show (window only)
    QAction* RunQuillographAction;
    std::vector<QAction*> RatingActions;  // "No rating", "Rating 1" .. "Rating 5"

    // Zoom steps 1/16 .. 1/2, 1, 2 .. 16 (never 0 or -1).
    static int ZoomedIn(int Zoom);
    static int ZoomedOut(int Zoom);

    // Full-screen pan and zoom of one picture: offsets and scales at the start and the
    // end of the slide interval; a still frame has equal scales.
    struct TAnimation {
        QPointF StartOffset, EndOffset;
        double StartScale = 1, EndScale = 1;
        bool Still = true;
    };
    // The Part's choice for a W x H picture on a CW x CH screen with the slide interval
    // in milliseconds; Random gives numbers in [0, 1).
    static TAnimation PlanAnimation(double W, double H, double CW, double CH, int IntervalMs,
                                    const std::function<double()>& Random);

protected:
    void resizeEvent(QResizeEvent* Event) override;
    void wheelEvent(QWheelEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void ImageArrived(const TImageResult& Result);
    void Layout();
    void Request();
    void RotateActionExecute(bool Left);
    void CropActionExecute();
    void CropFile(const struct TRelativeRect& Rect);
    void ChangeFile(std::function<void(const std::string&)> Lossless,
                    const std::function<void(TLinearBitmap&)>& Change);
    void RatingActionExecute(int Rating);
    void ShowOnMapActionExecute();
    void SlideShowActionExecute();
    void FloatingPreviewActionExecute();
    void AnimationStep();
    void RunQuillographActionExecute();
    void ColorCorrectionActionExecute();
    // Runs Work on a worker thread; when it ends, the file is shown again.
    void RunFileThread(std::function<void()> Work);
    void FileThreadDone();
    void Refresh();
    void Guard(QAction* Action, std::function<void()> Work);

    bool Windowed;
    std::string File;
    std::string Prefetch;
    TImageCanvas* Canvas;
    std::unique_ptr<TImageLoader> Loader;
    // The monitor's colours when "Use monitor color profile" is on and the session has one.
    std::unique_ptr<TMonitorTransform> MonitorColors;
    int ZoomStep = 1;
    bool CenterOnLayout = false;
    QSize LoadedFor;
    QString InfoText;
    QPoint DragOrigin;
    QPointer<TCropForm> Crop;
    std::unique_ptr<TSimpleThread> FileThread;
    QTimer* SlideTimer = nullptr;
    bool FullScreenShow = false;
    std::unique_ptr<TScreenSaverInhibitor> ScreenSaverOff;  // while the full-screen show runs
    TAnimation Animation;
    qint64 AnimationStart = 0;
    QTimer* AnimationTimer;
    QTimer* ResizeTimer;
    std::vector<std::pair<QAction*, QAction*>> ToolSlots;
};

}  // namespace tavrolin
