#include "panels/PerformanceTimer.h"

#include <QLocale>

#include <charconv>
#include <cstdio>

namespace tavrolin {

void TStopwatch::StartStopwatch()
{
    Start = TClock::now();
    PauseDepth = 0;
    Running = true;
}

void TStopwatch::PauseStopwatch()
{
    if (Running && PauseDepth++ == 0)
        PauseStart = TClock::now();
}

void TStopwatch::ResumeStopwatch()
{
    if (Running && PauseDepth > 0 && --PauseDepth == 0)
        Start += TClock::now() - PauseStart;
}

std::int64_t TStopwatch::StopStopwatch()
{
    while (PauseDepth > 0)
        ResumeStopwatch();
    std::int64_t Elapsed = ElapsedMs();
    Running = false;
    Start = TClock::now() - std::chrono::milliseconds(Elapsed);
    return Elapsed;
}

std::int64_t TStopwatch::ElapsedMs() const
{
    TClock::time_point End = PauseDepth > 0 ? PauseStart : TClock::now();
    return std::chrono::duration_cast<std::chrono::milliseconds>(End - Start).count();
}

std::int64_t EstimateRemaining(std::int64_t Done, std::int64_t Total, std::int64_t Elapsed)
{
    if (Done == 0)
        return Elapsed;
    return (Total - Done) * Elapsed / Done;
}

std::string FormatClock(std::int64_t Milliseconds)
{
    std::int64_t Seconds = Milliseconds / 1000;
    char Text[48];
    std::snprintf(Text, sizeof Text, "%02lld:%02lld:%02lld", static_cast<long long>(Seconds / 3600),
                  static_cast<long long>(Seconds / 60 % 60), static_cast<long long>(Seconds % 60));
    return Text;
}

std::string FormatDuration(std::int64_t Milliseconds)
{
    if (Milliseconds <= 9999)
        return std::to_string(Milliseconds) + " ms";
    if (Milliseconds <= 59999) {
        // Fixed two decimals with a point, whatever the process locale says.
        char Text[32];
        auto Result = std::to_chars(Text, Text + sizeof Text, double(Milliseconds) / 1000.0,
                                    std::chars_format::fixed, 2);
        return std::string(Text, Result.ptr) + " s";
    }
    return FormatClock(Milliseconds);
}

const char* PluralSuffix(std::int64_t Count)
{
    return Count == 1 ? "" : "s";
}

std::string FormatThousands(std::int64_t Value)
{
    const QString Separator = QLocale::system().groupSeparator();
    std::string Digits = std::to_string(Value < 0 ? -Value : Value);
    std::string Result;
    for (std::size_t Index = 0; Index < Digits.size(); ++Index) {
        if (Index > 0 && (Digits.size() - Index) % 3 == 0)
            Result += Separator.toStdString();
        Result += Digits[Index];
    }
    return Value < 0 ? "-" + Result : Result;
}

}  // namespace tavrolin
