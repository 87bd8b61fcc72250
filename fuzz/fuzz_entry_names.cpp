// Random member names through the name cleaner: the result is always a relative path
// whose every part passes the confined writer's check (or empty), and cleaning it again
// changes nothing.
#include "containers/EntryNames.h"
#include "platform/ConfinedFolder.h"
#include "platform/Exceptions.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const std::string_view Raw(reinterpret_cast<const char*>(Data), Size);
    const std::string Path = tavrolin::CleanEntryPath(Raw);
    if (!Path.empty()) {
        try {
            tavrolin::ConfinedPathParts(Path);
        } catch (const tavrolin::Exception&) {
            std::abort();
        }
        for (const char Character : Path)
            if (static_cast<unsigned char>(Character) < 0x20 || Character == '\\')
                std::abort();
    }
    if (tavrolin::CleanEntryPath(Path) != Path)
        std::abort();
    const std::string Name = tavrolin::CleanEntryName(Raw);
    if (Name.find('/') != std::string::npos || Name == "." || Name == "..")
        std::abort();
    return 0;
}
