#pragma once
// TImageLoader: one worker thread per viewer that decodes the requested image file,
// turns it upright, processes it (noise reduction, scaling to the window, local
// contrast), keeps the last 4 results and reads ahead the file expected next. The
// user-interface thread only queues requests; a newer request replaces an older one and
// a result nobody waits for any more is dropped (and not cached). Results reach the
// receiver by a queued call in the thread of the context object, never by a blocking
// call into it.
//
// Rounds of the thread:
//   1. take the newest request (the generation counter says which one is current);
//   2. cache hit, or decode (DecodeImageFile) with retries of input/output errors
//      (6 tries, RetryDelay apart, while the file is still wanted), then process;
//   3. deliver when still wanted, cache it;
//   4. read ahead PrefetchFile with the same parameters when it is not cached and no
//      newer request came; a request for the file being read ahead adopts that work.

#include "imaging/ImageCache.h"
#include "imaging/LinarBitmap.h"

#include <QPointer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class QObject;

namespace tavrolin {

struct TImageRequest {
    std::string FileName;      // empty: nothing
    int TargetWidth = 0;       // 0 x 0: full size
    int TargetHeight = 0;
    bool NoiseReduction = false;
    bool LocalContrast = false;
    std::string PrefetchFile;  // read ahead after this one, or empty
    TColor Background = 0xFFFFFF;  // transparent pixels are blended onto it
};

struct TImageResult {
    std::string FileName;
    std::shared_ptr<const TLinearBitmap> Image;  // null on failure
    std::string InfoText;
    std::string ErrorText;                       // empty on success
    bool FromCache = false;
};

using TImageReceiver = std::function<void(const TImageResult& Result)>;

class TImageLoader {
public:
    // Receiver runs in Context's thread; nothing is delivered once Context is gone.
    TImageLoader(QObject* Context, TImageReceiver Receiver);
    // Stops the thread (a decode in progress finishes first) and drops pending results.
    ~TImageLoader();
    TImageLoader(const TImageLoader&) = delete;
    TImageLoader& operator=(const TImageLoader&) = delete;

    void RequestImage(const TImageRequest& Request);
    // No result is delivered for the current request (a decode in progress is dropped,
    // not cached); its read-ahead goes on.
    void CancelRequest();
    // The same, and the read-ahead is dropped.
    void CancelAll();

    // Decodes started (cache hits and read-ahead hits do not count); for tests.
    int DecodeCount() const { return FDecodeCount.load(); }
    // Decodes finished and cached; for tests.
    int CachedCount() const { return FCachedCount.load(); }
    // Pause between tries of a file that cannot be read (500 ms).
    void SetRetryDelay(std::chrono::milliseconds Delay) { FRetryDelay = Delay; }

private:
    struct TJob {
        TImageRequest Request;
        std::uint64_t Generation = 0;
        bool Deliver = true;  // false for a read-ahead
    };
    struct TDelivery;  // the receiver and what it still accepts, shared with queued calls

    void Run();
    void Work(TJob& Job);
    void ReadAhead(TJob Shown);
    bool StillWanted(TJob& Job);
    void Deliver(const TJob& Job, TImageResult Result);
    void Process(TLinearBitmap& Image, const TImageRequest& Request);

    QPointer<QObject> FContext;
    std::shared_ptr<TDelivery> FDelivery;
    std::chrono::milliseconds FRetryDelay{500};

    std::mutex FLock;
    std::condition_variable FWakeup;
    // Guarded by FLock.
    TImageRequest FRequested;
    std::uint64_t FGeneration = 0;  // raised by every request and cancel
    bool FPending = false;          // a request the thread has not taken yet
    bool FStopping = false;

    TImageCache FCache;  // loader thread only
    std::atomic<int> FDecodeCount{0};
    std::atomic<int> FCachedCount{0};
    std::thread FThread;  // last: starts after everything above exists
};

}  // namespace tavrolin
