#include "imaging/LoaderList.h"

#include "imaging/BMPLoader.h"
#include "imaging/CR2Loader.h"
#include "imaging/CR3Loader.h"
#include "imaging/GIFLoader.h"
#include "imaging/HIPSLoader.h"
#include "imaging/ICOLoader.h"
#include "imaging/ImageDLLLoader.h"
#include "imaging/JPEGLoader.h"
#include "imaging/PCXLoader.h"
#include "imaging/PNGLoader.h"
#include "imaging/WMFLoader.h"

namespace tavrolin {

std::vector<TBitmapLoader*> BuiltInLoaders()
{
    return {
        &ImageDLLLoader(),
        &JPEGLoader(),
        &CR2Loader(),
        &CR3Loader(),
        &GIFLoader(),
        &PNGLoader(),
        &ICOLoader(),
        &HIPSLoader(),
        &BMPLoader(),
        &PCXLoader(),
        &WMFLoader(),
    };
}

}  // namespace tavrolin
