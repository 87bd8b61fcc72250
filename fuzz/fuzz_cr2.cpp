// The CR2/DNG loader: the TIFF walk and the embedded preview.
#include "imaging/LinarBitmap.h"
#include "imaging/LoaderUtils.h"
#include "imaging/CR2Loader.h"
#include "imaging/JPEGLoader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    tavrolin::JPEGLoader().MaxDecodeWidth = 256;
    tavrolin::JPEGLoader().MaxDecodeHeight = 256;
    tavrolin::TByteSpanStream Stream(Data, Size);
    tavrolin::TLinearBitmap Image;
    try {
        tavrolin::CR2Loader().LoadFromStream(Stream, "CR2", Image);
    } catch (const tavrolin::Exception&) {
    }
    return 0;
}
