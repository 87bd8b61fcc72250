#include "imaging/ImageLoader.h"

#include "imaging/AdaptiveFilters.h"
#include "imaging/BitmapResize.h"
#include "imaging/ImageDecode.h"
#include "imaging/IncreaseLocalContrastFilter.h"
#include "platform/Processors.h"
#include "streams/Streams.h"

#include <QMetaObject>
#include <QObject>

#include <algorithm>
#include <cmath>

namespace tavrolin {

struct TImageLoader::TDelivery {
    TImageReceiver Receiver;
    // The generation a result must carry to be delivered; 0 once the loader is gone.
    // Written by the user-interface thread, read by it when a queued call runs.
    std::atomic<std::uint64_t> Accepted{0};
};

namespace {

constexpr int MaxTries = 6;

TImageKey KeyOf(const TImageRequest& Request)
{
    return {Request.FileName, Request.TargetWidth, Request.TargetHeight, Request.NoiseReduction, Request.LocalContrast};
}

}  // namespace

TImageLoader::TImageLoader(QObject* Context, TImageReceiver Receiver)
    : FContext(Context), FDelivery(std::make_shared<TDelivery>()), FThread(&TImageLoader::Run, this)
{
    FDelivery->Receiver = std::move(Receiver);
}

TImageLoader::~TImageLoader()
{
    FDelivery->Accepted = 0;
    {
        const std::lock_guard<std::mutex> Guard(FLock);
        FStopping = true;
        FRequested = {};
        ++FGeneration;
    }
    FWakeup.notify_all();
    FThread.join();
}

void TImageLoader::RequestImage(const TImageRequest& Request)
{
    {
        const std::lock_guard<std::mutex> Guard(FLock);
        FRequested = Request;
        ++FGeneration;
        FPending = true;
        FDelivery->Accepted = FGeneration;
    }
    FWakeup.notify_all();
}

void TImageLoader::CancelRequest()
{
    // The generation stays, so a read-ahead of the current request goes on.
    const std::lock_guard<std::mutex> Guard(FLock);
    FRequested.FileName.clear();
    FDelivery->Accepted = 0;
}

void TImageLoader::CancelAll()
{
    const std::lock_guard<std::mutex> Guard(FLock);
    FRequested = {};
    ++FGeneration;
    FPending = false;
    FDelivery->Accepted = 0;
}

void TImageLoader::Run()
{
    SetCurrentThreadName("Image loader");
    for (;;) {
        TJob Job;
        {
            std::unique_lock<std::mutex> Guard(FLock);
            FWakeup.wait(Guard, [this] { return FStopping || FPending; });
            if (FStopping)
                return;
            FPending = false;
            Job.Request = FRequested;
            Job.Generation = FGeneration;
        }
        if (Job.Request.FileName.empty())
            continue;
        Work(Job);
        ReadAhead(Job);
    }
}

// Reads ahead the file expected after Shown unless something newer came in meanwhile.
// When the user asks for that file while it is being read, the read-ahead becomes the
// shown file and the one after it is read ahead in turn.
void TImageLoader::ReadAhead(TJob Shown)
{
    for (;;) {
        TJob Ahead = Shown;
        Ahead.Request.FileName = Shown.Request.PrefetchFile;
        Ahead.Request.PrefetchFile.clear();
        Ahead.Deliver = false;
        if (Ahead.Request.FileName.empty() || Ahead.Request.FileName == Shown.Request.FileName)
            return;
        {
            const std::lock_guard<std::mutex> Guard(FLock);
            if (FPending || FStopping || FGeneration != Shown.Generation)
                return;
        }
        TCachedImage Cached;
        if (FCache.Lookup(KeyOf(Ahead.Request), Cached))
            return;
        Work(Ahead);
        if (!Ahead.Deliver)
            return;
        Shown = Ahead;
    }
}

// The job's result is still of use: for the current request, or a read-ahead that no
// request has overtaken. A new request for the very file being read ahead adopts it.
bool TImageLoader::StillWanted(TJob& Job)
{
    const std::lock_guard<std::mutex> Guard(FLock);
    if (FStopping)
        return false;
    if (Job.Generation == FGeneration)
        return Job.Deliver ? !FRequested.FileName.empty() : true;
    if (FPending && KeyOf(FRequested) == KeyOf(Job.Request)) {
        Job.Generation = FGeneration;
        Job.Deliver = true;
        Job.Request.PrefetchFile = FRequested.PrefetchFile;
        FPending = false;
        return true;
    }
    return false;
}

void TImageLoader::Deliver(const TJob& Job, TImageResult Result)
{
    if (!FContext)
        return;
    auto Delivery = FDelivery;
    const std::uint64_t Generation = Job.Generation;
    QMetaObject::invokeMethod(
        FContext.data(),
        [Delivery, Generation, Result = std::move(Result)] {
            if (Delivery->Accepted.load() == Generation && Delivery->Receiver)
                Delivery->Receiver(Result);
        },
        Qt::QueuedConnection);
}

void TImageLoader::Process(TLinearBitmap& Image, const TImageRequest& Request)
{
    if (Image.PixelFormat() == pfBGRX32)
        Image.ConvertPixelFormat(pfBGR24);
    if (Image.PixelFormat() == pfGray16)
        Image.ConvertPixelFormat(pfIndexed8);
    const bool Filterable = (Request.NoiseReduction || Request.LocalContrast) &&
                            (Image.PixelFormat() == pfBGR24 || Image.IsGrayscale());
    if (Request.TargetWidth > 0 && Request.TargetHeight > 0) {
        const double Scale = std::min({4.0, double(Request.TargetHeight) / Image.Height(),
                                       double(Request.TargetWidth) / Image.Width()});
        const int NewWidth = std::max(1, int(std::nearbyint(Image.Width() * Scale)));
        const int NewHeight = std::max(1, int(std::nearbyint(Image.Height() * Scale)));
        if (Request.NoiseReduction && Filterable)
            ReduceNoise(Image, 3, Scale > 1 ? 10 : 20);
        // Colour pictures are averaged in linear light; gray and palette ones as stored.
        const bool Colour = Image.PixelFormat() == pfBGR24 ||
                            (Image.PixelFormat() == pfIndexed8 && !Image.IsGrayscale());
        ResizeImage(Image, NewWidth, NewHeight, Colour ? 2.2f : 1.0f);
    } else if (Request.NoiseReduction && Filterable) {
        ReduceNoise(Image, 3, 20);
    }
    if (Request.LocalContrast && Filterable)
        EnhanceLocalContrast(Image, int(std::nearbyint(std::hypot(double(Image.Width()), double(Image.Height())))));
}

void TImageLoader::Work(TJob& Job)
{
    const TImageKey Key = KeyOf(Job.Request);
    TImageResult Result;
    Result.FileName = Job.Request.FileName;
    TCachedImage Cached;
    if (FCache.Lookup(Key, Cached)) {
        if (Job.Deliver && StillWanted(Job)) {
            Result.Image = Cached.Image;
            Result.InfoText = Cached.InfoText;
            Result.FromCache = true;
            Deliver(Job, std::move(Result));
        }
        return;
    }
    ++FDecodeCount;
    const TFileStamp Stamp = ReadFileStamp(Job.Request.FileName);
    auto Decoded = std::make_unique<TDecodedImage>();
    try {
        TDecodeRequest Decode;
        if (Job.Request.TargetWidth > 0 && Job.Request.TargetHeight > 0) {
            Decode.MaxWidth = Job.Request.TargetWidth;
            Decode.MaxHeight = Job.Request.TargetHeight;
        }
        Decode.Background = Job.Request.Background;
        for (int Try = 1;; ++Try) {
            try {
                DecodeImageFile(Job.Request.FileName, Decode, *Decoded);
                break;
            } catch (const EInOutError&) {
                if (Try >= MaxTries || !StillWanted(Job))
                    throw;
            }
            std::unique_lock<std::mutex> Guard(FLock);
            const std::uint64_t Generation = Job.Generation;
            FWakeup.wait_for(Guard, FRetryDelay, [this, Generation] { return FStopping || FGeneration != Generation; });
        }
        // An upright quarter turn swaps the sides the JPEG scale was chosen for; the
        // scaling below works on the upright picture either way.
        if (!StillWanted(Job))
            return;
        TImageRequest Effective = Job.Request;
        if (Decoded->Kind == TDecodedKind::dkIcon)
            Effective.NoiseReduction = Effective.LocalContrast = false;
        if (Decoded->Kind == TDecodedKind::dkPNG || Decoded->Kind == TDecodedKind::dkGIF)
            Effective.LocalContrast = false;
        Process(Decoded->Image, Effective);
    } catch (const std::exception& Error) {
        if (Job.Deliver && StillWanted(Job)) {
            Result.ErrorText = Error.what();
            Deliver(Job, std::move(Result));
        }
        return;
    }
    if (!StillWanted(Job))
        return;
    auto Image = std::make_shared<TLinearBitmap>();
    Image->TakeOver(Decoded->Image);
    const TCachedImage Entry{Image, Decoded->InfoText};
    FCache.Add(Key, Entry, Stamp);
    ++FCachedCount;
    if (Job.Deliver) {
        Result.Image = Image;
        Result.InfoText = Decoded->InfoText;
        Deliver(Job, std::move(Result));
    }
}

}  // namespace tavrolin
