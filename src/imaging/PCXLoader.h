#pragma once
// Zsoft Paintbrush files: version 5, run-length coded, 8 bits per pixel in one plane
// (with the 256-colour palette after the data) or three planes (red, green, blue).

#include "imaging/ImageLoaders.h"

#include <cstdint>
#include <vector>

namespace tavrolin {

class TPCXLoader : public TBitmapLoader {
public:
    bool CanLoad(const std::string& Extension) override;
    bool CanSave(const std::string& Extension) override;
    std::string GetLoadFilter() override;
    void LoadFromStream(TBaseStream& Stream, const std::string& Extension, TLinearBitmap& Image) override;
    void SaveToStream(TBaseStream& Stream, const std::string& Extension, const TLinearBitmap& Image) override;
    void LoadFromFile(const std::string& FileName, const std::string& Extension, TLinearBitmap& Image) override;
    void SaveToFile(const std::string& FileName, const std::string& Extension, const TLinearBitmap& Image) override;
};

TPCXLoader& PCXLoader();

void ReadPCX(const std::uint8_t* Data, std::size_t Size, TLinearBitmap& Image);
std::vector<std::uint8_t> EncodePCX(const TLinearBitmap& Image);

}  // namespace tavrolin
