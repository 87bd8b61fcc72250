#pragma once
// With TZ unset, the C library reads /etc/localtime again at every mktime; a ZIP of
// 100,000 members then costs 100,000 file look-ups. Naming the same file in TZ once at
// start keeps the zone and skips them.

namespace tavrolin {

// Sets TZ to ":/etc/localtime" when TZ is unset and that file exists. Call at start,
// before any thread runs.
void PinLocalTimeZone();

}  // namespace tavrolin
