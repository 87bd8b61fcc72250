// TLinearBitmap's file and stream operations, through the loader registry. Kept apart so
// that programs which never read files do not need the loaders.

#include "imaging/ImageLoaders.h"
#include "imaging/LinarBitmap.h"

namespace tavrolin {

TBitmapLoader& TLinearBitmap::LoadFromFile(const std::string& FileName)
{
    const std::string Extension = GetFileExtension(FileName);
    TBitmapLoader& Loader = ImageLoaders().FindLoader(Extension);
    Dispose();
    Loader.LoadFromFile(FileName, Extension, *this);
    return Loader;
}

TBitmapLoader& TLinearBitmap::SaveToFile(const std::string& FileName) const
{
    const std::string Extension = GetFileExtension(FileName);
    TBitmapLoader& Saver = ImageLoaders().FindSaver(Extension);
    Saver.SaveToFile(FileName, Extension, *this);
    return Saver;
}

TBitmapLoader& TLinearBitmap::LoadFromStream(TBaseStream& Stream, const std::string& Extension)
{
    TBitmapLoader& Loader = ImageLoaders().FindLoader(Extension);
    Dispose();
    Loader.LoadFromStream(Stream, UpperCaseAscii(Extension), *this);
    return Loader;
}

TBitmapLoader& TLinearBitmap::SaveToStream(TBaseStream& Stream, const std::string& Extension) const
{
    TBitmapLoader& Saver = ImageLoaders().FindSaver(Extension);
    Saver.SaveToStream(Stream, UpperCaseAscii(Extension), *this);
    return Saver;
}

}  // namespace tavrolin
