// The PCX reader.
#include "imaging/LinarBitmap.h"
#include "imaging/LoaderUtils.h"
#include "imaging/PCXLoader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    tavrolin::TLinearBitmap Image;
    try {
        tavrolin::ReadPCX(Data, Size, Image);
    } catch (const tavrolin::Exception&) {
    }
    return 0;
}
