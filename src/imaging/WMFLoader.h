#pragma once
// Windows metafiles (WMF and EMF), played by our own record player onto a picture of the
// metafile's size filled with the background colour. Writing stores the image as one
// stretched bitmap record: an enhanced metafile for extensions beginning with "E".

#include "imaging/ImageLoaders.h"
#include "imaging/LinarBitmap.h"

namespace tavrolin {

class TWMFLoader : public TBitmapLoader {
public:
    bool CanLoad(const std::string& Extension) override;
    bool CanSave(const std::string& Extension) override;
    std::string GetLoadFilter() override;
    std::string GetSaveFilter() override;
    void LoadFromStream(TBaseStream& Stream, const std::string& Extension, TLinearBitmap& Image) override;
    void SaveToStream(TBaseStream& Stream, const std::string& Extension, const TLinearBitmap& Image) override;
    void LoadFromFile(const std::string& FileName, const std::string& Extension, TLinearBitmap& Image) override;
    void SaveToFile(const std::string& FileName, const std::string& Extension, const TLinearBitmap& Image) override;

    TColor BackgroundColor = 0xFFFFFF;

    // Plays a metafile in memory into Image.
    void ReadMetafile(const std::uint8_t* Data, std::size_t Size, TLinearBitmap& Image) const;
};

TWMFLoader& WMFLoader();

}  // namespace tavrolin
