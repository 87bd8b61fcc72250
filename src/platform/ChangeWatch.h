#pragma once
// Watching one folder for changes (inotify), with a stop signal (eventfd) so that the
// thread waiting on it can be ended at any moment. Not recursive: changes of names,
// sizes, times and attributes of the folder's own entries.

#include <string>

namespace tavrolin {

class TChangeWatch {
public:
    // Raises Exception with the system's text when the folder cannot be watched.
    explicit TChangeWatch(const std::string& Path);
    ~TChangeWatch();
    TChangeWatch(const TChangeWatch&) = delete;
    TChangeWatch& operator=(const TChangeWatch&) = delete;

    // Blocks until a change arrives (true) or Stop was called (false).
    bool WaitForChange();
    // Sleeps Milliseconds; false when Stop was called meanwhile.
    bool SleepUnlessStopped(int Milliseconds);
    // Reads and drops the changes that are waiting, so the next wait sees only new ones.
    void DiscardChanges();
    // Any thread may call this; every later wait returns false at once.
    void Stop();

private:
    int WaitFor(int TimeoutMilliseconds);  // 1 change, 0 time-out, -1 stopped

    int InotifyFd = -1;
    int StopFd = -1;
};

// Gives the calling thread a name that debuggers and "top -H" show (at most 15 bytes).
void NameCurrentThread(const char* Name);

}  // namespace tavrolin
