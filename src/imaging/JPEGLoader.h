#pragma once
// JPEG files through libjpeg-turbo, decoded at the smallest DCT scale (1/1, 1/2, 1/4,
// 1/8) that still gives at least the wanted size. One-component files load as 8-bit gray.

#include "imaging/ImageLoaders.h"

#include <climits>

namespace tavrolin {

class TJPEGLoader : public TBitmapLoader {
public:
    bool CanLoad(const std::string& Extension) override;
    bool CanSave(const std::string& Extension) override;
    std::string GetLoadFilter() override;
    std::string GetSaveFilter() override;
    void LoadFromStream(TBaseStream& Stream, const std::string& Extension, TLinearBitmap& Image) override;
    void SaveToStream(TBaseStream& Stream, const std::string& Extension, const TLinearBitmap& Image) override;
    void LoadFromFile(const std::string& FileName, const std::string& Extension, TLinearBitmap& Image) override;

    // The smallest size the caller needs; INT_MAX each for full size. Callers set them
    // around one load and put them back afterwards, also when the load fails.
    int MaxDecodeWidth = INT_MAX;
    int MaxDecodeHeight = INT_MAX;
    // Size stored in the last file read, before any scaling.
    int FullWidth = 0;
    int FullHeight = 0;
    // Quality 1..100 for saving (75 is the encoder's default); with TargetFileSize above 0
    // the highest quality up to SaveQuality whose file fits that many bytes is used.
    int SaveQuality = 75;
    std::int64_t TargetFileSize = 0;
};

TJPEGLoader& JPEGLoader();

}  // namespace tavrolin
