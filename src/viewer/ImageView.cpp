#include "viewer/ImageView.h"

#include "imaging/BitmapFilters.h"
#include "imaging/ColorProfile.h"
#include "imaging/ExifReader.h"
#include "imaging/ImageLoader.h"
#include "imaging/ImageLoaders.h"
#include "imaging/JPEGLoader.h"
#include "imaging/LinarBitmap.h"
#include "imaging/MultiCoreProcessing.h"
#include "panels/DirectoryView.h"
#include "platform/Folders.h"
#include "platform/MonitorProfile.h"
#include "platform/ProcessStart.h"
#include "platform/Registry.h"
#include "ui/InputQuery.h"
#include "ui/MessageDialog.h"
#include "ui/ProgramTexts.h"
#include "ui/Settings.h"
#include "viewer/CropWindow.h"
#include "viewer/FileRating.h"
#include "viewer/LosslessJPEG.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <cmath>
#include <cstdlib>

namespace tavrolin {
namespace {

void ReportError(const std::exception& Error)
{
    if (dynamic_cast<const EAbort*>(&Error))
        return;
    MessageDialog(QString::fromUtf8(Error.what()), mtError, mbOKOnly);
}

bool IsJPEG(const std::string& FileName)
{
    return JPEGLoader().CanLoad(GetFileExtension(FileName));
}

// The image editor's folder: "QuillographPath" of its registry key, else ours.
std::string EditorFolder()
{
    TRegistry Registry;
    if (Registry.OpenKeyReadOnly("Software\\Orvask\\Quillograph")) {
        const auto Value = Registry.ReadValue("QuillographPath");
        if (Value && !Value->Text.empty())
            return Value->Text;
    }
    return ProgramFolder();
}

}  // namespace

void TImageCanvas::paintEvent(QPaintEvent*)
{
    QPainter Painter(this);
    if (Animated) {
        Painter.fillRect(rect(), Qt::black);
        Painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        if (!Picture.isNull())
            Painter.drawImage(Target, Picture);
        return;
    }
    if (Picture.isNull())
        return;
    Painter.setRenderHint(QPainter::SmoothPixmapTransform, width() < Picture.width());
    Painter.drawImage(rect(), Picture);
}

int TImageView::ZoomedIn(int Zoom)
{
    if (Zoom == -2)
        return 1;
    return std::min(Zoom + 1, 16);
}

int TImageView::ZoomedOut(int Zoom)
{
    if (Zoom == 1)
        return -2;
    return std::max(Zoom - 1, -16);
}

TImageView::TImageView(QWidget* Parent, bool InWindow)
    : QScrollArea(Parent), ImageMenu(new QMenu(ProgramText("SImageMenu"), this)), Windowed(InWindow),
      Canvas(new TImageCanvas(this)), AnimationTimer(new QTimer(this)), ResizeTimer(new QTimer(this))
{
    AnimationTimer->setInterval(16);
    connect(AnimationTimer, &QTimer::timeout, this, [this] { AnimationStep(); });
    setWidget(Canvas);
    setWidgetResizable(false);
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::NoFrame);
    Canvas->setCursor(Qt::PointingHandCursor);
    Canvas->installEventFilter(this);
    Canvas->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Canvas, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& Point) { ImageMenu->exec(Canvas->mapToGlobal(Point)); });
    ResizeTimer->setSingleShot(true);
    ResizeTimer->setInterval(150);
    connect(ResizeTimer, &QTimer::timeout, this, [this] {
        if ((AutoSizeAction->isChecked() || FullScreenShow) && !File.empty() && viewport()->size() != LoadedFor)
            Request();
    });
    Loader = std::make_unique<TImageLoader>(this, [this](const TImageResult& Result) { ImageArrived(Result); });
    if (!ProgramSetup() || ProgramSetup()->ReadBoolDef(QStringLiteral("UseMonitorColorProfile"), true)) {
        auto Transform = std::make_unique<TMonitorTransform>(ReadMonitorProfile());
        if (Transform->Valid())
            MonitorColors = std::move(Transform);
    }

    auto New = [this](const QString& Caption, const QString& Key, bool Checkable = false) {
        auto* Action = new QAction(Caption, this);
        Action->setToolTip(Caption);
        Action->setCheckable(Checkable);
        if (!Key.isEmpty()) {
            Action->setShortcut(QKeySequence(Key));
            Action->setShortcutContext(Windowed ? Qt::WindowShortcut : Qt::WidgetWithChildrenShortcut);
        }
        addAction(Action);
        return Action;
    };
    AutoSizeAction = New(ProgramText("SAutoScale"), QStringLiteral("Alt+A"), true);
    AutoSizeAction->setChecked(ProgramSetup() && ProgramSetup()->ReadBoolDef(QStringLiteral("ViewAutoSize"), false));
    ZoomOutAction = New(ProgramText("SZoomOut"), QStringLiteral("Alt+X"));
    ZoomInAction = New(ProgramText("SZoomIn"), QStringLiteral("Alt+Z"));
    CropAction = New(ProgramText("SCrop"), QStringLiteral("Alt+C"));
    RotateRightAction = New(ProgramText("SRotateRight"), QString());
    RotateLeftAction = New(ProgramText("SRotateLeft"), QString());
    AutoNoiseFilterAction = New(ProgramText("SNoiseReduction"), QString(), true);
    AutoBlackWhiteAction = New(ProgramText("SLocalContrast"), QString(), true);
    ColorCorrectionAction = New(ProgramText("SColorCorrection"), QString());
    ShowOnMapAction = New(ProgramText("SShowOnMap"), QString());
    SlideShowAction = New(ProgramText("SSlideShow"), QString(), true);
    RunQuillographAction = New(ProgramText("SOpenInQuillograph"), QString());
    FloatingPreviewAction = New(ProgramText("SFullScreenSlideShow"), Windowed ? QStringLiteral("Ctrl+L") : QString(), true);
    RatingActions.push_back(New(ProgramText("SNoRating"), QString(), true));
    for (int I = 1; I <= 5; ++I)
        RatingActions.push_back(New(ProgramText("SRatingN", {QString::number(I)}), QString(), true));
    if (Windowed) {
        ZoomInAction->setShortcuts({QKeySequence(QStringLiteral("Alt+Z")), QKeySequence(Qt::KeypadModifier | Qt::Key_Plus)});
        ZoomOutAction->setShortcuts({QKeySequence(QStringLiteral("Alt+X")), QKeySequence(Qt::KeypadModifier | Qt::Key_Minus)});
    }

    Guard(ZoomInAction, [this] {
        ZoomStep = ZoomedIn(ZoomStep);
        Layout();
    });
    Guard(ZoomOutAction, [this] {
        ZoomStep = ZoomedOut(ZoomStep);
        Layout();
    });
    Guard(AutoSizeAction, [this] {
        if (ProgramSetup())
            ProgramSetup()->WriteBool(QStringLiteral("ViewAutoSize"), AutoSizeAction->isChecked());
        if (AutoSizeAction->isChecked())
            ZoomStep = 1;
        else
            CenterOnLayout = true;
        UpdateActions(vkImage);
        Request();
    });
    for (QAction* Toggle : {AutoNoiseFilterAction, AutoBlackWhiteAction})
        Guard(Toggle, [this] { Request(); });
    Guard(ColorCorrectionAction, [this] { ColorCorrectionActionExecute(); });
    Guard(CropAction, [this] { CropActionExecute(); });
    Guard(RotateLeftAction, [this] { RotateActionExecute(true); });
    Guard(RotateRightAction, [this] { RotateActionExecute(false); });
    Guard(ShowOnMapAction, [this] { ShowOnMapActionExecute(); });
    Guard(SlideShowAction, [this] { SlideShowActionExecute(); });
    Guard(RunQuillographAction, [this] { RunQuillographActionExecute(); });
    Guard(FloatingPreviewAction, [this] { FloatingPreviewActionExecute(); });
    for (int I = 0; I <= 5; ++I)
        Guard(RatingActions[std::size_t(I)], [this, I] { RatingActionExecute(I); });

    for (QAction* Action : {AutoSizeAction, AutoBlackWhiteAction, AutoNoiseFilterAction, ColorCorrectionAction,
                            RotateLeftAction, RotateRightAction, ZoomInAction, ZoomOutAction})
        ImageMenu->addAction(Action);
    QMenu* Ratings = ImageMenu->addMenu(ProgramText("SRating"));
    for (QAction* Action : RatingActions)
        Ratings->addAction(Action);
    ImageMenu->addSeparator();
    ImageMenu->addAction(RunQuillographAction);
    UpdateActions(vkNone);
}

TImageView::~TImageView()
{
    if (FileThread) {
        try {
            FileThread->WaitFor();
        } catch (const std::exception&) {
        }
    }
    if (ProgramSetup())
        ProgramSetup()->WriteBool(QStringLiteral("ViewAutoSize"), AutoSizeAction->isChecked());
}

void TImageView::Guard(QAction* Action, std::function<void()> Work)
{
    connect(Action, &QAction::triggered, this, [Work = std::move(Work)] {
        try {
            Work();
        } catch (const std::exception& Error) {
            ReportError(Error);
        }
    });
}

void TImageView::AddToolButtons(QToolBar* Bar)
{
    std::vector<QAction*> Order = {RunQuillographAction, AutoSizeAction,  ZoomOutAction,         ZoomInAction,
                                   CropAction,           RotateRightAction, RotateLeftAction,    AutoNoiseFilterAction,
                                   AutoBlackWhiteAction, ColorCorrectionAction, ShowOnMapAction, SlideShowAction,
                                   FloatingPreviewAction};
    Order.insert(Order.end(), RatingActions.begin(), RatingActions.end());
    for (QAction* Action : Order) {
        auto* Button = new QToolButton(Bar);
        Button->setDefaultAction(Action);
        Button->setAutoRaise(true);
        Button->setFocusPolicy(Qt::NoFocus);
        ToolSlots.emplace_back(Action, Bar->addWidget(Button));
    }
    UpdateActions(vkNone);
}

void TImageView::UpdateActions(TFileViewKind Kind)
{
    const bool Image = Kind == vkImage;
    const bool Auto = AutoSizeAction->isChecked();
    ZoomInAction->setEnabled(Image && !Auto);
    ZoomOutAction->setEnabled(Image && !Auto);
    AutoSizeAction->setEnabled(Image);
    for (QAction* Action : {AutoBlackWhiteAction, AutoNoiseFilterAction, ColorCorrectionAction, RotateLeftAction,
                            RotateRightAction, ShowOnMapAction, RunQuillographAction})
        Action->setEnabled(Image);
    CropAction->setEnabled(Image && Auto);
    SlideShowAction->setEnabled(Panel && Panel() != nullptr);
    FloatingPreviewAction->setEnabled(Windowed && Panel && Panel() != nullptr);
    const int Rating = Image ? ReadRating(File) : -1;
    for (int I = 0; I <= 5; ++I) {
        QAction* Action = RatingActions[std::size_t(I)];
        Action->setEnabled(Image);
        // Rating buttons 1..N are filled stars, the others empty ones.
        Action->setText(I == 0 ? ProgramText("SNoRating")
                               : (I <= Rating ? QStringLiteral("\u2605") : QStringLiteral("\u2606")));
        Action->setToolTip(I == 0 ? ProgramText("SNoRating") : ProgramText("SRatingN", {QString::number(I)}));
        Action->setChecked(Image && I == Rating);
    }
    if (!Image && Crop)
        Crop->deleteLater();
    for (const auto& [Action, Slot] : ToolSlots)
        Slot->setVisible(Action->isEnabled());
}

void TImageView::ShowImage(const std::string& FileName, const std::string& PrefetchName)
{
    if (Crop)
        Crop->deleteLater();
    File = FileName;
    Prefetch = PrefetchName;
    Request();
}

void TImageView::Request()
{
    TImageRequest Wanted;
    Wanted.FileName = File;
    Wanted.PrefetchFile = Prefetch;
    if (FullScreenShow) {
        // Twice the screen, so the pan and zoom has pixels to show.
        LoadedFor = viewport()->size();
        Wanted.TargetWidth = std::max(2 * LoadedFor.width(), 1);
        Wanted.TargetHeight = std::max(2 * LoadedFor.height(), 1);
    } else if (AutoSizeAction->isChecked()) {
        LoadedFor = viewport()->size();
        Wanted.TargetWidth = std::max(LoadedFor.width(), 1);
        Wanted.TargetHeight = std::max(LoadedFor.height(), 1);
    }
    Wanted.NoiseReduction = AutoNoiseFilterAction->isChecked();
    Wanted.LocalContrast = AutoBlackWhiteAction->isChecked();
    const QColor Background = palette().color(QPalette::Window);
    Wanted.Background = MakeColor(std::uint8_t(Background.red()), std::uint8_t(Background.green()),
                                  std::uint8_t(Background.blue()));
    Loader->RequestImage(Wanted);
}

void TImageView::Cancel()
{
    Loader->CancelRequest();
    if (Crop)
        Crop->deleteLater();
}

void TImageView::ImageArrived(const TImageResult& Result)
{
    try {
        if (!Result.Image || !Result.Image->Present()) {
            if (Failed)
                Failed(QString::fromUtf8(Result.ErrorText.c_str()));
            return;
        }
        Canvas->Picture = Result.Image->ToQImage();
        if (MonitorColors)
            Canvas->Picture = MonitorColors->Apply(Canvas->Picture);
        InfoText = QString::fromUtf8(Result.InfoText.c_str());
        if (FullScreenShow) {
            const QSize Screen = viewport()->size();
            const int Interval = SlideTimer ? SlideTimer->interval() : 6000;
            Animation = PlanAnimation(Canvas->Picture.width(), Canvas->Picture.height(), Screen.width(),
                                      Screen.height(), Interval, [] { return double(std::rand()) / (double(RAND_MAX) + 1); });
            Canvas->Animated = true;
            Canvas->resize(Screen);
            AnimationStart = QDateTime::currentMSecsSinceEpoch();
            AnimationStep();
            if (!Animation.Still)
                AnimationTimer->start();
            if (Shown)
                Shown();
            if (SetInfo)
                SetInfo(QString());
            return;
        }
        Canvas->Animated = false;
        Layout();
        if (SetInfo)
            SetInfo(InfoText);
        if (Shown)
            Shown();
        Canvas->update();
    } catch (const std::exception& Error) {
        ReportError(Error);
    }
}

void TImageView::Layout()
{
    const QSize Picture = Canvas->Picture.size();
    QSize Size = Picture;
    if (ZoomStep < 0)
        Size = QSize(std::max(1, Picture.width() / -ZoomStep), std::max(1, Picture.height() / -ZoomStep));
    else if (!AutoSizeAction->isChecked())
        Size = Picture * ZoomStep;
    Canvas->resize(Size);
    if (CenterOnLayout && ZoomStep == 1 && !AutoSizeAction->isChecked()) {
        horizontalScrollBar()->setValue((Size.width() - viewport()->width()) / 2);
        verticalScrollBar()->setValue((Size.height() - viewport()->height()) / 2);
    }
    CenterOnLayout = false;
    Canvas->update();
}

void TImageView::resizeEvent(QResizeEvent* Event)
{
    QScrollArea::resizeEvent(Event);
    if ((AutoSizeAction->isChecked() || FullScreenShow) && !File.empty() && !Canvas->Picture.isNull())
        ResizeTimer->start();
}

void TImageView::wheelEvent(QWheelEvent* Event)
{
    // In a window the wheel steps through the files (the frame does that); embedded it
    // scrolls the picture.
    if (Windowed) {
        Event->ignore();
        return;
    }
    QScrollArea::wheelEvent(Event);
}

bool TImageView::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched != Canvas)
        return QScrollArea::eventFilter(Watched, Event);
    if (Event->type() == QEvent::MouseButtonPress) {
        auto* Mouse = static_cast<QMouseEvent*>(Event);
        if (Mouse->button() == Qt::LeftButton)
            DragOrigin = Mouse->globalPosition().toPoint();
    } else if (Event->type() == QEvent::MouseMove) {
        auto* Mouse = static_cast<QMouseEvent*>(Event);
        if (Mouse->buttons() & Qt::LeftButton) {
            // The picture follows the mouse.
            const QPoint Point = Mouse->globalPosition().toPoint();
            const QPoint Delta = Point - DragOrigin;
            horizontalScrollBar()->setValue(horizontalScrollBar()->value() - Delta.x());
            verticalScrollBar()->setValue(verticalScrollBar()->value() - Delta.y());
            DragOrigin = Point;
        }
    }
    return QScrollArea::eventFilter(Watched, Event);
}

void TImageView::Refresh()
{
    if (TDirectoryFrame* Followed = Panel ? Panel() : nullptr)
        Followed->ResumeOrRefresh();
    if (Reload)
        Reload();
}

void TImageView::RunFileThread(std::function<void()> Work)
{
    if (FileThread)
        FileThreadDone();
    QApplication::setOverrideCursor(Qt::BusyCursor);
    QPointer<TImageView> Self(this);
    FileThread = std::make_unique<TSimpleThread>(
        [Self, Work = std::move(Work)](TSimpleThread&) {
            struct TNotify {
                QPointer<TImageView> Self;
                ~TNotify()
                {
                    // Whatever happened, the view learns that the thread has ended.
                    if (Self)
                        QMetaObject::invokeMethod(
                            Self.data(), [Self = Self] {
                                if (Self)
                                    Self->FileThreadDone();
                            },
                            Qt::QueuedConnection);
                }
            } Notify{Self};
            Work();
        },
        "Lossless JPEG");
}

void TImageView::FileThreadDone()
{
    if (!FileThread)
        return;
    std::unique_ptr<TSimpleThread> Thread = std::move(FileThread);
    QApplication::restoreOverrideCursor();
    try {
        Thread->WaitFor();
    } catch (const std::exception& Error) {
        ReportError(Error);
    }
    Refresh();
}

void TImageView::RotateActionExecute(bool Left)
{
    if (File.empty())
        return;
    ChangeFile([Left](const std::string& Target) { RotateJPEGFile(Target, Target, Left); },
               [Left](TLinearBitmap& Image) {
                   if (Image.PixelFormat() != pfIndexed8 && Image.PixelFormat() != pfBGR24)
                       Image.ConvertPixelFormat(pfBGR24);
                   if (Left)
                       RotateLeft90(Image);
                   else
                       RotateRight90(Image);
               });
}

// JPEG files change losslessly on the file thread; other formats are loaded, changed and
// saved again under the busy cursor.
void TImageView::ChangeFile(std::function<void(const std::string&)> Lossless,
                            const std::function<void(TLinearBitmap&)>& Change)
{
    const std::string Target = File;
    if (IsJPEG(Target)) {
        RunFileThread([Target, Lossless = std::move(Lossless)] { Lossless(Target); });
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct TRestore {
        ~TRestore() { QApplication::restoreOverrideCursor(); }
    } Restore;
    TLinearBitmap Image;
    Image.LoadFromFile(Target);
    Change(Image);
    Image.SaveToFile(Target);
    Refresh();
}

void TImageView::CropActionExecute()
{
    if (!Crop) {
        const double Ratio = ProgramSetup() ? ProgramSetup()->ReadFloatDef(QStringLiteral("DefaultCropWidthHeightRatio"), 0.0) : 0.0;
        Crop = new TCropForm(Canvas, std::clamp(Ratio, 0.0, 1000.0));
        connect(Crop, &TCropForm::Finished, this, [this] {
            try {
                CropActionExecute();
            } catch (const std::exception& Error) {
                ReportError(Error);
            }
        });
        return;
    }
    QPointer<TCropForm> Window = Crop;
    Crop = nullptr;
    disconnect(Window, &TCropForm::Finished, this, nullptr);
    const TRelativeRect Rect = Window->GetRelativeRect();
    Window->SetOverlayAlpha(200);
    const int Answer = MessageDialog(ProgramText("SCropQuestion"), mtConfirmation, mbYesNo);
    if (Window)
        Window->deleteLater();
    if (Answer == mrYes)
        CropFile(Rect);
}

void TImageView::CropFile(const TRelativeRect& Rect)
{
    ChangeFile([Rect](const std::string& Target) { CropJPEGFile(Target, Target, Rect); },
               [Rect](TLinearBitmap& Image) {
                   const int W = Image.Width(), H = Image.Height();
                   TLinearBitmap Result(std::max(1, int(std::nearbyint((Rect.Right - Rect.Left) * W))),
                                        std::max(1, int(std::nearbyint((Rect.Bottom - Rect.Top) * H))),
                                        Image.PixelFormat());
                   if (Image.Palette())
                       Result.SetPalette(Image.Palette());
                   Result.PasteImage(Image, -int(std::nearbyint((W - 1) * Rect.Left)),
                                     -int(std::nearbyint((H - 1) * Rect.Top)), 2147483647, 2147483647);
                   Image = std::move(Result);
               });
}

void TImageView::RatingActionExecute(int Rating)
{
    if (File.empty())
        return;
    const std::string NewName = SetFileRating(File, Rating);
    File = NewName;
    if (Renamed)
        Renamed(NewName);
    UpdateActions(vkImage);
    if (TDirectoryFrame* Followed = Panel ? Panel() : nullptr)
        Followed->ResumeOrRefresh();
}

void TImageView::ShowOnMapActionExecute()
{
    TExifData Exif;
    if (!ReadExifFile(File, Exif) || !Exif.HasGPS) {
        MessageDialog(ProgramText("SNoGeotag"), mtInformation, mbOKOnly);
        return;
    }
    const QString Latitude = QString::fromStdString(FormatDegrees(Exif.Latitude));
    const QString Longitude = QString::fromStdString(FormatDegrees(Exif.Longitude));
    const QUrl Map(QStringLiteral("https://www.openstreetmap.org/?mlat=%1&mlon=%2#map=16/%1/%2").arg(Latitude, Longitude));
    if (!QDesktopServices::openUrl(Map))
        throw Exception(ProgramMessage("SNoBrowser"));
}

void TImageView::SlideShowActionExecute()
{
    if (SlideTimer) {
        delete SlideTimer;
        SlideTimer = nullptr;
        SlideShowAction->setChecked(false);
        return;
    }
    SlideShowAction->setChecked(false);
    const int Stored = ProgramSetup() ? ProgramSetup()->ReadIntegerDef(QStringLiteral("SlideShowInterval"), 6000) : 6000;
    QString Text = QString::number(Stored / 1000.0);
    if (!InputQueryDialog(SlideShowAction->text().remove(u'&'), ProgramText("SSlideInterval"), Text))
        return;
    bool Valid = false;
    const double Seconds = QLocale::c().toDouble(Text.trimmed().replace(u',', u'.'), &Valid);
    if (!Valid || Seconds < 0.01 || Seconds > 2000000)
        throw Exception(ProgramMessage("SInvalidInterval"));
    const int Interval = int(std::nearbyint(Seconds * 1000));
    SlideTimer = new QTimer(this);
    SlideTimer->setInterval(Interval);
    connect(SlideTimer, &QTimer::timeout, this, [this] {
        if (TDirectoryFrame* Followed = Panel ? Panel() : nullptr)
            Followed->FocusStep(1, true);
    });
    SlideTimer->start();
    SlideShowAction->setChecked(true);
    if (ProgramSetup())
        ProgramSetup()->WriteInteger(QStringLiteral("SlideShowInterval"), Interval);
}

TImageView::TAnimation TImageView::PlanAnimation(double W, double H, double CW, double CH, int IntervalMs,
                                                 const std::function<double()>& Random)
{
    TAnimation Plan;
    if (W <= 0 || H <= 0 || CW <= 0 || CH <= 0)
        return Plan;
    if (2 * W > CW && CH < 2 * H && std::fabs(W / H - CW / CH) < 0.3 && IntervalMs < 20000) {
        const double Fill = std::max(CH / H, CW / W);
        const double M = std::min(IntervalMs * 0.15 / 6000, 0.2);
        Plan.StartScale = std::min((Random() * M + 1) * Fill, 2.0);
        Plan.EndScale = std::min(Fill * (M * Random() + 1), 2.0);
        Plan.StartOffset = QPointF((W * Plan.StartScale - CW) * Random(), (H * Plan.StartScale - CH) * Random());
        Plan.EndOffset = QPointF((W * Plan.EndScale - CW) * Random(), (H * Plan.EndScale - CH) * Random());
        Plan.Still = false;
        return Plan;
    }
    const double G = std::min({CH / H, CW / W, 4.0});
    Plan.StartScale = Plan.EndScale = G;
    // A still picture sits at a random place of the free space.
    Plan.StartOffset = Plan.EndOffset = QPointF(-(CW - W * G) * Random(), -(CH - H * G) * Random());
    return Plan;
}

void TImageView::AnimationStep()
{
    const int Interval = SlideTimer ? SlideTimer->interval() : 6000;
    const double T = Animation.Still ? 0 : std::min(1.0, double(QDateTime::currentMSecsSinceEpoch() - AnimationStart) / Interval);
    const QPointF Offset = (1 - T) * Animation.StartOffset + T * Animation.EndOffset;
    const double Scale = (1 - T) * Animation.StartScale + T * Animation.EndScale;
    Canvas->Target = QRectF(-Offset.x(), -Offset.y(), Canvas->Picture.width() * Scale, Canvas->Picture.height() * Scale);
    Canvas->update();
    if (T >= 1 || !FullScreenShow)
        AnimationTimer->stop();
}

void TImageView::FloatingPreviewActionExecute()
{
    if (FullScreenShow) {
        FullScreenShow = false;
        ScreenSaverOff.reset();
        FloatingPreviewAction->setChecked(false);
        AnimationTimer->stop();
        Canvas->Animated = false;
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        viewport()->setStyleSheet(QString());
        if (SetFullScreen)
            SetFullScreen(false);
        Request();
        return;
    }
    FloatingPreviewAction->setChecked(false);
    if (!SlideTimer)
        SlideShowActionExecute();
    if (!SlideTimer)
        return;
    FullScreenShow = true;
    ScreenSaverOff = std::make_unique<TScreenSaverInhibitor>(ProgramText("SFullScreenSlideShow"));
    FloatingPreviewAction->setChecked(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setStyleSheet(QStringLiteral("background: black"));
    if (SetFullScreen)
        SetFullScreen(true);
    // The window has its full-screen size once the event loop has placed it.
    QTimer::singleShot(200, this, [this] {
        if (FullScreenShow)
            Request();
    });
}

void TImageView::RunQuillographActionExecute()
{
    try {
        StartDetachedProcess(EditorFolder() + "/quillograph", {File}, std::string());
    } catch (const std::exception&) {
        throw Exception(ProgramMessage("SQuillographFailed"));
    }
}

void TImageView::ColorCorrectionActionExecute()
{
    if (Canvas->Picture.isNull())
        return;
    TLinearBitmap Image;
    Image.Assign(Canvas->Picture);
    if (Image.PixelFormat() == pfBGRX32)
        Image.ConvertPixelFormat(pfBGR24);
    if (Image.PixelFormat() != pfBGR24 && !Image.IsGrayscale())
        return;
    AutoColorCorrect(Image);
    Canvas->Picture = Image.ToQImage();
    Canvas->update();
    if (SetInfo)
        SetInfo(InfoText + QStringLiteral("    ") + ColorCorrectionAction->text());
}

}  // namespace tavrolin
