#pragma once
// Stopwatch of the file operations and the time texts shown with it.
//
// The stopwatch measures wall-clock milliseconds on the monotonic clock. Pauses (the
// time a question waits for the user) are cut out: ResumeStopwatch moves the start
// forward by the paused time, so speed and estimates only count working time.

#include <chrono>
#include <cstdint>
#include <string>

namespace tavrolin {

class TStopwatch {
public:
    void StartStopwatch();
    void PauseStopwatch();
    void ResumeStopwatch();
    // Elapsed milliseconds without the pauses; the stopwatch stays readable afterwards.
    std::int64_t StopStopwatch();
    // Elapsed milliseconds so far (without the pauses, a running pause included).
    std::int64_t ElapsedMs() const;

private:
    using TClock = std::chrono::steady_clock;
    TClock::time_point Start{};
    TClock::time_point PauseStart{};
    int PauseDepth = 0;  // nested questions pause once
    bool Running = false;
};

// Remaining time: Elapsed when nothing is done yet, else (Total - Done) * Elapsed / Done.
std::int64_t EstimateRemaining(std::int64_t Done, std::int64_t Total, std::int64_t Elapsed);
// "hh:mm:ss", zero padded; the hours may have more digits.
std::string FormatClock(std::int64_t Milliseconds);
// "%d ms" up to 9999 ms, "%.2f s" up to 59999 ms, FormatClock from there on.
std::string FormatDuration(std::int64_t Milliseconds);
// "s" unless Count is 1.
const char* PluralSuffix(std::int64_t Count);

// Integer with the user's thousands separator ("1,234,567").
std::string FormatThousands(std::int64_t Value);

}  // namespace tavrolin
