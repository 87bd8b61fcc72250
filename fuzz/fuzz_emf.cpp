// The metafile record player (EMF records) with text drawing on, as in the program.
#include "imaging/LinarBitmap.h"
#include "imaging/WMFLoader.h"

#include "FuzzGuiApplication.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    EnsureFuzzGuiApplication("fuzz_emf");
    tavrolin::TLinearBitmap Image;
    try {
        tavrolin::WMFLoader().ReadMetafile(Data, Size, Image);
    } catch (const tavrolin::Exception&) {
    }
    return 0;
}
