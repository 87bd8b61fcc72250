#include "panels/PerformanceTimer.h"

#include <gtest/gtest.h>

#include <thread>

using namespace tavrolin;

TEST(PerformanceTimer, TimeTexts)
{
    const struct {
        std::int64_t Ms;
        const char* Duration;
        const char* Clock;
    } Cases[] = {
        {0, "0 ms", "00:00:00"},
        {9999, "9999 ms", "00:00:09"},
        {10000, "10.00 s", "00:00:10"},
        {12345, "12.35 s", "00:00:12"},
        {59999, "60.00 s", "00:00:59"},
        {60000, "00:01:00", "00:01:00"},
        {3723000, "01:02:03", "01:02:03"},
        {360000000, "100:00:00", "100:00:00"},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(FormatDuration(Case.Ms), Case.Duration) << Case.Ms;
        EXPECT_EQ(FormatClock(Case.Ms), Case.Clock) << Case.Ms;
    }
}

TEST(PerformanceTimer, EstimateAndPlural)
{
    EXPECT_EQ(EstimateRemaining(0, 10, 500), 500);
    EXPECT_EQ(EstimateRemaining(2, 10, 500), 2000);
    EXPECT_EQ(EstimateRemaining(10, 10, 500), 0);
    // 64-bit arithmetic: no overflow with large counts.
    EXPECT_EQ(EstimateRemaining(1, 4000000000LL, 4000000), 15999999996000000LL);
    EXPECT_STREQ(PluralSuffix(0), "s");
    EXPECT_STREQ(PluralSuffix(1), "");
    EXPECT_STREQ(PluralSuffix(2), "s");
    EXPECT_EQ(FormatThousands(1234567), "1,234,567");
    EXPECT_EQ(FormatThousands(999), "999");
}

TEST(PerformanceTimer, PausesAreNotCounted)
{
    TStopwatch Stopwatch;
    Stopwatch.StartStopwatch();
    Stopwatch.PauseStopwatch();
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    Stopwatch.ResumeStopwatch();
    EXPECT_LT(Stopwatch.StopStopwatch(), 100);
}
