#pragma once
// HIPS images (reading only): a text header of line-feed ended lines, then the first
// frame as 8-bit gray, 24-bit colour, or 32-bit floats.

#include "imaging/ImageLoaders.h"

#include <cstdint>

namespace tavrolin {

class THIPSLoader : public TBitmapLoader {
public:
    bool CanLoad(const std::string& Extension) override;
    bool CanSave(const std::string& Extension) override;
    std::string GetLoadFilter() override;
    std::string GetSaveFilter() override { return {}; }
    void LoadFromStream(TBaseStream& Stream, const std::string& Extension, TLinearBitmap& Image) override;
    void LoadFromFile(const std::string& FileName, const std::string& Extension, TLinearBitmap& Image) override;
};

THIPSLoader& HIPSLoader();

void ReadHIPS(const std::uint8_t* Data, std::size_t Size, TLinearBitmap& Image);

}  // namespace tavrolin
