// The CR3 loader: the box search and the embedded JPEG images, at each size choice.
#include "imaging/LinarBitmap.h"
#include "imaging/LoaderUtils.h"
#include "imaging/CR3Loader.h"
#include "imaging/JPEGLoader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    for (int Wanted : {100, 1000, 1 << 30}) {
        tavrolin::JPEGLoader().MaxDecodeWidth = Wanted;
        tavrolin::JPEGLoader().MaxDecodeHeight = Wanted;
        tavrolin::TByteSpanStream Stream(Data, Size);
        tavrolin::TLinearBitmap Image;
        try {
            tavrolin::CR3Loader().LoadFromStream(Stream, "CR3", Image);
        } catch (const tavrolin::Exception&) {
        }
    }
    return 0;
}
