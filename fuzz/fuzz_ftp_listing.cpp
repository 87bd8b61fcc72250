// Random server listings through the FTP listing parser: every item it gives has a
// name, and a size that is not negative.
#include "containers/FtpListing.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const std::string_view Text(reinterpret_cast<const char*>(Data), Size);
    for (const tavrolin::TFtpListItem& Item : tavrolin::ParseFtpListing(Text, {2026, 12}))
        if (Item.Name.empty() || Item.Size < 0)
            std::abort();
    return 0;
}
