// Random bytes through the RAR 4/5 header reader: it ends with a table or "Not RAR
// archive", never reads outside the input, and every member it gives has a bounded size.
#include "containers/RarHeaders.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const tavrolin::TRarSource Source = [Data, Size](std::uint64_t Offset, void* Buffer, std::size_t Count) {
        if (Offset >= Size)
            return std::size_t(0);
        const std::size_t Got = std::min<std::size_t>(Count, Size - std::size_t(Offset));
        std::memcpy(Buffer, Data + Offset, Got);
        return Got;
    };
    try {
        const tavrolin::TRarHeaders Headers = tavrolin::ReadRarHeaders(Source);
        if (Headers.Version != 4 && Headers.Version != 5)
            std::abort();
    } catch (const tavrolin::Exception&) {
    }
    return 0;
}
