// The GIF reader (giflib record interface).
#include "imaging/LinarBitmap.h"
#include "imaging/LoaderUtils.h"
#include "imaging/GIFLoader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    tavrolin::TLinearBitmap Image;
    try {
        tavrolin::TGIFLoader::ReadGIF(Data, Size, Image);
    } catch (const tavrolin::Exception&) {
    }
    return 0;
}
