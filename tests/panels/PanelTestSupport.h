#pragma once
// Helpers of the panel tests: waiting for the event loop and setting up folders.

#include <QCoreApplication>
#include <QElapsedTimer>

#include <chrono>

#include <filesystem>
#include <functional>

namespace tavrolin::test {

// Runs the event loop until Condition holds or Milliseconds passed; returns Condition().
inline bool WaitUntil(const std::function<bool()>& Condition, int Milliseconds = 5000)
{
    QElapsedTimer Clock;
    Clock.start();
    while (!Condition()) {
        if (Clock.elapsed() > Milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Sets a file's modification time to a civil UTC date.
inline void SetModifiedUtc(const std::filesystem::path& Path, int Year, unsigned Month, unsigned Day)
{
    using namespace std::chrono;
    const sys_days Date = year(Year) / month(Month) / day(Day);
    std::filesystem::last_write_time(Path, file_clock::from_sys(sys_seconds(Date.time_since_epoch())));
}

}  // namespace tavrolin::test
