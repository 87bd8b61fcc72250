#include "imaging/LoaderList.h"

#include "imaging/BMPLoader.h"
#include "imaging/JPEGLoader.h"
#include "imaging/PNGLoader.h"

namespace tavrolin {

std::vector<TBitmapLoader*> BuiltInLoaders()
{
    return {
        &JPEGLoader(),
        &PNGLoader(),
        &BMPLoader(),
    };
}

}  // namespace tavrolin
