#include "platform/HugePages.h"

#include <sys/mman.h>

#include <cstdint>

namespace tavrolin {

void AdviseHugePages(void* Block, std::size_t Bytes) noexcept
{
    constexpr std::uintptr_t HugePage = std::uintptr_t(2) << 20;
    if (!Block || Bytes < HugePageBlockBytes)
        return;
    const auto Start = reinterpret_cast<std::uintptr_t>(Block);
    const std::uintptr_t First = (Start + HugePage - 1) & ~(HugePage - 1);
    const std::uintptr_t End = (Start + Bytes) & ~(HugePage - 1);
    // A failure (no huge page support, a kernel built without it) leaves the 4 KiB pages.
    if (End > First)
        madvise(reinterpret_cast<void*>(First), End - First, MADV_HUGEPAGE);
}

}  // namespace tavrolin
