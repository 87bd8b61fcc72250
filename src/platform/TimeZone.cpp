#include "platform/TimeZone.h"

#include <cstdlib>
#include <cstring>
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

long long UnixSecondsFromLocal(int Year, int Month, int Day, int Hour, int Minute, int Second)
{
    struct tm Fields;
    std::memset(&Fields, 0, sizeof Fields);
    Fields.tm_isdst = -1;
    Fields.tm_year = Year - 1900;
    Fields.tm_mon = Month - 1;
    Fields.tm_mday = Day;
    Fields.tm_hour = Hour;
    Fields.tm_min = Minute;
    Fields.tm_sec = Second;
    return static_cast<long long>(std::mktime(&Fields));
}

}  // namespace tavrolin
