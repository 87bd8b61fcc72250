// The JPEG loader (libjpeg-turbo behind our error manager), at full and at reduced size.
#include "imaging/LinarBitmap.h"
#include "imaging/LoaderUtils.h"
#include "imaging/JPEGLoader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    for (int Wanted : {256, 1 << 30}) {
        tavrolin::JPEGLoader().MaxDecodeWidth = Wanted;
        tavrolin::JPEGLoader().MaxDecodeHeight = Wanted;
        tavrolin::TByteSpanStream Stream(Data, Size);
        tavrolin::TLinearBitmap Image;
        try {
            tavrolin::JPEGLoader().LoadFromStream(Stream, "JPG", Image);
        } catch (const tavrolin::Exception&) {
        }
    }
    return 0;
}
