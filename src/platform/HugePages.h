#pragma once
// Large memory blocks on huge pages, for the pixels of big images and their intermediates.

#include <cstddef>

namespace tavrolin {

// Blocks from this size on are worth advising: smaller ones would mostly be the partial
// pages at their ends.
constexpr std::size_t HugePageBlockBytes = std::size_t(4) << 20;

// Asks the kernel to back the whole 2 MiB pages inside Block..Block+Bytes with huge pages
// (transparent huge pages in "madvise" mode, Debian's default), for blocks of at least
// HugePageBlockBytes; best before the block is first written. Page faults and the freeing of the
// block then cost a few hundred operations instead of one per 4 KiB. Measured: freeing a
// 72 MB image took 7 ms after a one-thread Lanczos reduction of it and 10-14 ms after an
// 8-thread one (a third of that job), 0.5-1 ms on huge pages. Does nothing where the
// kernel has no huge pages.
void AdviseHugePages(void* Block, std::size_t Bytes) noexcept;

}  // namespace tavrolin
