// The own BMP reader.
#include "imaging/LinarBitmap.h"
#include "imaging/LoaderUtils.h"
#include "imaging/BMPLoader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    tavrolin::TLinearBitmap Image;
    try {
        tavrolin::ReadBMP(Data, Size, Image);
    } catch (const tavrolin::Exception&) {
    }
    return 0;
}
