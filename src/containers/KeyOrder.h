#pragma once
// The byte-wise order of many keys, for building a table of contents at once. Keys that
// share long leading parts (every member of one folder) make plain string comparisons
// slow: each one reaches into memory far from the others. Here the keys are ordered
// eight bytes at a time, each eight loaded once per level into a compact array that is
// sorted as integers; only keys that tie go on to their next eight bytes.

#include <cstdint>
#include <string_view>
#include <vector>

namespace tavrolin {

// The indices of Keys in byte-wise order of the keys (as std::string compares them);
// equal keys keep their order.
std::vector<std::uint32_t> ByteWiseOrder(const std::vector<std::string_view>& Keys);

}  // namespace tavrolin
