#pragma once
// With TZ unset, the C library reads /etc/localtime again at every mktime; a ZIP of
// 100,000 members then costs 100,000 file look-ups. Naming the same file in TZ once at
// start keeps the zone and skips them.

namespace tavrolin {

// Sets TZ to ":/etc/localtime" when TZ is unset and that file exists. Call at start,
// before any thread runs.
void PinLocalTimeZone();

// Seconds since 1970 of a local date and time as mktime gives them (the zone decides
// daylight saving; fields out of range carry over); -1 when not representable.
long long UnixSecondsFromLocal(int Year, int Month, int Day, int Hour, int Minute, int Second);

}  // namespace tavrolin
