#pragma once
// Square thumbnails for the file list: from the freedesktop cache when it has a valid
// one, from an installed thumbnailer for videos (or for everything when the user chose
// the desktop's thumbnailers), else decoded by our own loaders at the smallest size that
// covers the square (JPEG DCT scaling), upright, shrunk with the plain resampler and
// centred on a square of the list colour. TThumbnailMaker runs MakeThumbnail on worker
// threads; requests marked urgent (the rows on screen) go before the rest.

#include "imaging/LinarBitmap.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace tavrolin {

struct TThumbnailOptions {
    int Size = 160;                // the square's side
    TColor Background = 0xFFFFFF;  // the list colour: padding and transparency
    bool UseCache = true;          // read and write the freedesktop cache
    bool UseThumbnailers = false;  // installed thumbnailers only, for every file
};

// True for the extensions handed to the installed thumbnailers even without the
// option: MP4, AVI, MPG, MOV and MKV.
bool IsVideoExtension(const std::string& Extension);

// Fits Picture into Size x Size: shrinks (never enlarges) by min(S / H, S / W) with the
// plain resampler, then centres it on a square of Background.
void FitThumbnail(TLinearBitmap& Picture, int Size, TColor Background);

// False when the file gives no picture (not a file, unreadable, unsupported, damaged);
// the list then draws its fallback icon. Thumbnail becomes Size x Size pfBGR24 (or a
// gray pfIndexed8 square).
bool MakeThumbnail(const std::string& FileName, const TThumbnailOptions& Options, TLinearBitmap& Thumbnail);

// Called on a worker thread with the thumbnail, or null when there is none.
using TThumbnailDone = std::function<void(const std::string& FileName, std::shared_ptr<TLinearBitmap> Thumbnail)>;

class TThumbnailMaker {
public:
    // Threads 0: one per processor.
    TThumbnailMaker(const TThumbnailOptions& Options, int Threads, TThumbnailDone Done);
    // Drops what is waiting and joins the workers (running thumbnails finish).
    ~TThumbnailMaker();
    TThumbnailMaker(const TThumbnailMaker&) = delete;
    TThumbnailMaker& operator=(const TThumbnailMaker&) = delete;

    // A file already waiting is not queued twice; an urgent request moves it forward.
    void Request(const std::string& FileName, bool Urgent);
    // Drops every waiting request (a new folder or size).
    void Clear();
    // Blocks until nothing waits and no worker is busy.
    void WaitIdle();
    const TThumbnailOptions& Options() const { return FOptions; }

private:
    void Work();

    const TThumbnailOptions FOptions;
    TThumbnailDone FDone;
    std::mutex FLock;
    std::condition_variable FWakeup;
    std::condition_variable FIdle;
    // Guarded by FLock.
    std::deque<std::string> FQueue;
    std::set<std::string> FWaiting;
    int FBusy = 0;
    bool FStopping = false;
    std::vector<std::thread> FWorkers;
};

}  // namespace tavrolin
