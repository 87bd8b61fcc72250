// The icon and cursor reader, in both display modes.
#include "imaging/LinarBitmap.h"
#include "imaging/LoaderUtils.h"
#include "imaging/ICOLoader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    for (auto Mode : {tavrolin::idFirstIcon, tavrolin::idStacked}) {
        tavrolin::ICOLoader().DisplayMode = Mode;
        tavrolin::TByteSpanStream Stream(Data, Size);
        tavrolin::TLinearBitmap Image;
        try {
            tavrolin::ICOLoader().LoadFromStream(Stream, "ICO", Image);
        } catch (const tavrolin::Exception&) {
        }
    }
    return 0;
}
