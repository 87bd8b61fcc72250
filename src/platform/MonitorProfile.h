#pragma once
// The colour profile of the monitor as the X11 session publishes it: the _ICC_PROFILE
// property of the root window (the first screen). Wayland sessions and the offscreen
// platform have none.

#include <cstdint>
#include <vector>

namespace tavrolin {

// The profile's bytes; empty when there is none (or it is larger than 16 MiB).
std::vector<std::uint8_t> ReadMonitorProfile();

}  // namespace tavrolin
