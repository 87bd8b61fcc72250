// The PNG and MNG reader on any bytes, with and without alpha kept.
#include "imaging/LinarBitmap.h"
#include "imaging/LoaderUtils.h"
#include "imaging/PNGLoader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    for (bool KeepAlpha : {false, true}) {
        tavrolin::TByteSpanStream Stream(Data, Size);
        tavrolin::TLinearBitmap Image;
        tavrolin::TPNGImageInfo Info;
        try {
            tavrolin::TPNGLoader::ReadPNG(Stream, Image, Info, KeepAlpha);
        } catch (const tavrolin::Exception&) {
        }
    }
    return 0;
}
