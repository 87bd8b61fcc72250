#pragma once
// A worker thread that watches one folder and tells a Qt object about changes by
// posting a TDirChangeEvent. After the first change it waits out a quiet period, drops
// what arrived meanwhile and posts once, so a burst of changes gives one refresh.
// While suspended, changes are only remembered; Resume posts one event for them.

#include <QEvent>
#include <QObject>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace tavrolin {

class TChangeWatch;
class TDirChangeNotify;

class TDirChangeEvent : public QEvent {
public:
    static const QEvent::Type EventType;
    TDirChangeEvent(const TDirChangeNotify* Watcher, uint64_t Serial)
        : QEvent(EventType), Watcher(Watcher), Serial(Serial) {}
    const TDirChangeNotify* const Watcher;  // compared only, never dereferenced
    const uint64_t Serial;
};

class TDirChangeNotify {
public:
    // Starts watching Path at once; raises Exception when the folder cannot be watched.
    TDirChangeNotify(QObject* Target, const std::string& Path, int QuietPeriodMilliseconds);
    ~TDirChangeNotify();
    TDirChangeNotify(const TDirChangeNotify&) = delete;
    TDirChangeNotify& operator=(const TDirChangeNotify&) = delete;

    // Serial numbers come from one process-wide counter, so an event of a replaced
    // watcher never matches a new one, even one at the same address.
    uint64_t Serial() const { return SerialNumber; }
    const std::string& Path() const { return WatchedPath; }
    bool IsFrom(const TDirChangeEvent& Event) const { return Event.Watcher == this && Event.Serial == SerialNumber; }

    void Suspend();
    void Resume();
    bool IsSuspended() const;

private:
    void Run();
    void Post();

    const uint64_t SerialNumber;
    const std::string WatchedPath;
    const int QuietPeriod;
    QObject* const Target;             // owns this watcher, so it outlives the thread
    std::unique_ptr<TChangeWatch> Watch;
    mutable std::mutex StateLock;
    bool Suspended = false;            // guarded by StateLock
    bool ChangedWhileSuspended = false;  // guarded by StateLock
    std::thread Worker;
};

}  // namespace tavrolin
