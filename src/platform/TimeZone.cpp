#include "platform/TimeZone.h"

#include <cstdlib>
#include <ctime>
#include <unistd.h>

namespace tavrolin {

void PinLocalTimeZone()
{
    if (std::getenv("TZ") == nullptr && ::access("/etc/localtime", R_OK) == 0) {
        ::setenv("TZ", ":/etc/localtime", 0);
        ::tzset();
    }
}

}  // namespace tavrolin
