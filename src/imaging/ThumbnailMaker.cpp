#include "imaging/ThumbnailMaker.h"

#include "imaging/BitmapResize.h"
#include "imaging/ImageDecode.h"
#include "imaging/ImageLoaders.h"
#include "imaging/MultiCoreProcessing.h"
#include "imaging/ThumbnailCache.h"
#include "imaging/Thumbnailers.h"
#include "platform/FileSystem.h"
#include "platform/Processors.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tavrolin {

bool IsVideoExtension(const std::string& Extension)
{
    return Extension == "MP4" || Extension == "AVI" || Extension == "MPG" || Extension == "MOV" || Extension == "MKV";
}

void FitThumbnail(TLinearBitmap& Picture, int Size, TColor Background)
{
    int W = Picture.Width(), H = Picture.Height();
    if (Size < W || Size < H) {
        const double Factor = std::min(double(Size) / H, double(Size) / W);
        if (Picture.PixelFormat() == pfGray16)
            Picture.ConvertPixelFormat(pfIndexed8);
        else if (Picture.PixelFormat() == pfBGRX32)
            Picture.ConvertPixelFormat(pfBGR24);
        ResizeImage(Picture, std::max(int(std::nearbyint(W * Factor)), 1), std::max(int(std::nearbyint(H * Factor)), 1),
                    1.0f);
        W = Picture.Width(), H = Picture.Height();
    }
    if (W < Size || H < Size) {
        if (Picture.PixelFormat() != pfBGR24)
            Picture.ConvertPixelFormat(pfBGR24);
        Picture.ResizeCanvas(Size, Size, (Size - W) / 2, (Size - H) / 2, Background);
    }
}

namespace {

// Pictures from the cache or a thumbnailer (PNG files) may carry alpha: drawn onto the
// list colour as 24-bit pixels.
QImage Flatten(const QImage& Picture, TColor Background)
{
    QImage Result(Picture.size(), QImage::Format_RGB888);
    Result.fill(QColor(RedOf(Background), GreenOf(Background), BlueOf(Background)));
    QPainter Painter(&Result);
    Painter.drawImage(0, 0, Picture);
    return Result;
}

}  // namespace

bool MakeThumbnail(const std::string& FileName, const TThumbnailOptions& Options, TLinearBitmap& Thumbnail)
{
    try {
        if (ReadFileStatus(FileName).Type != TFileType::ftRegular &&
            ReadFileStatus(CanonicalPath(FileName)).Type != TFileType::ftRegular)
            return false;
        QImage Cached;
        if (Options.UseCache && ReadCachedThumbnail(FileName, Options.Size, Cached)) {
            Thumbnail.Assign(Flatten(Cached, Options.Background));
        } else if (Options.UseThumbnailers || IsVideoExtension(GetFileExtension(FileName))) {
            const QImage Made = RunThumbnailer(FileName, std::max(Options.Size, ThumbnailClassFor(Options.Size).Size));
            if (Made.isNull())
                return false;
            if (Options.UseCache)
                WriteCachedThumbnail(FileName, Options.Size, Made);
            Thumbnail.Assign(Flatten(Made, Options.Background));
        } else {
            TDecodeRequest Request;
            // With the cache on, the picture is decoded large enough for the cache's class.
            Request.MaxWidth = Request.MaxHeight =
                Options.UseCache ? std::max(Options.Size, ThumbnailClassFor(Options.Size).Size) : Options.Size;
            Request.Background = Options.Background;
            Request.FirstIconOnly = true;
            TDecodedImage Decoded;
            DecodeImageFile(FileName, Request, Decoded);
            if (Options.UseCache)
                WriteCachedThumbnail(FileName, Options.Size, Decoded.Image.ToQImage());
            Thumbnail.TakeOver(Decoded.Image);
        }
        if (!Thumbnail.Present())
            return false;
        FitThumbnail(Thumbnail, Options.Size, Options.Background);
        return true;
    } catch (const std::exception&) {
        Thumbnail.Dispose();
        return false;
    }
}

TThumbnailMaker::TThumbnailMaker(const TThumbnailOptions& Options, int Threads, TThumbnailDone Done)
    : FOptions(Options), FDone(std::move(Done))
{
    if (Threads <= 0)
        Threads = AvailableProcessorCount();
    for (int I = 0; I < Threads; ++I)
        FWorkers.emplace_back(&TThumbnailMaker::Work, this);
}

TThumbnailMaker::~TThumbnailMaker()
{
    {
        const std::lock_guard<std::mutex> Guard(FLock);
        FStopping = true;
        FQueue.clear();
        FWaiting.clear();
    }
    FWakeup.notify_all();
    for (std::thread& Worker : FWorkers)
        Worker.join();
}

void TThumbnailMaker::Request(const std::string& FileName, bool Urgent)
{
    {
        const std::lock_guard<std::mutex> Guard(FLock);
        if (FWaiting.count(FileName)) {
            if (!Urgent)
                return;
            FQueue.erase(std::find(FQueue.begin(), FQueue.end(), FileName));
        }
        FWaiting.insert(FileName);
        if (Urgent)
            FQueue.push_front(FileName);
        else
            FQueue.push_back(FileName);
    }
    FWakeup.notify_one();
}

void TThumbnailMaker::Clear()
{
    const std::lock_guard<std::mutex> Guard(FLock);
    FQueue.clear();
    FWaiting.clear();
    FIdle.notify_all();
}

void TThumbnailMaker::WaitIdle()
{
    std::unique_lock<std::mutex> Guard(FLock);
    FIdle.wait(Guard, [this] { return FQueue.empty() && FBusy == 0; });
}

void TThumbnailMaker::Work()
{
    SetCurrentThreadName("Thumbnails");
    for (;;) {
        std::string FileName;
        {
            std::unique_lock<std::mutex> Guard(FLock);
            FWakeup.wait(Guard, [this] { return FStopping || !FQueue.empty(); });
            if (FStopping)
                return;
            FileName = std::move(FQueue.front());
            FQueue.pop_front();
            FWaiting.erase(FileName);
            ++FBusy;
        }
        auto Thumbnail = std::make_shared<TLinearBitmap>();
        if (!MakeThumbnail(FileName, FOptions, *Thumbnail))
            Thumbnail.reset();
        if (FDone)
            FDone(FileName, std::move(Thumbnail));
        {
            const std::lock_guard<std::mutex> Guard(FLock);
            --FBusy;
            if (FQueue.empty() && FBusy == 0)
                FIdle.notify_all();
        }
    }
}

}  // namespace tavrolin
