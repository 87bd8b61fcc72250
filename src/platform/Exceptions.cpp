#include "platform/Exceptions.h"

#include <cstring>

namespace tavrolin {

std::string SystemErrorText(int ErrorNumber)
{
    char Buffer[256];
    // GNU strerror_r returns a pointer that may or may not be Buffer.
    const char* Text = strerror_r(ErrorNumber, Buffer, sizeof Buffer);
    return Text;
}

}  // namespace tavrolin
