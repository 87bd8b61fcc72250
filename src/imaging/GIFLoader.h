#pragma once
// GIF files through giflib's record interface: the first frame is read as an 8-bit image
// with its palette. Writing reduces 24-bit images to 256 colours with our own median cut
// and Floyd-Steinberg dithering (images with at most 256 colours keep them exactly).

#include "imaging/ImageLoaders.h"
#include "imaging/LinarBitmap.h"

#include <cstdint>
#include <vector>

namespace tavrolin {

class TGIFLoader : public TBitmapLoader {
public:
    bool CanLoad(const std::string& Extension) override;
    bool CanSave(const std::string& Extension) override;
    std::string GetLoadFilter() override;
    void LoadFromStream(TBaseStream& Stream, const std::string& Extension, TLinearBitmap& Image) override;
    void SaveToStream(TBaseStream& Stream, const std::string& Extension, const TLinearBitmap& Image) override;
    void LoadFromFile(const std::string& FileName, const std::string& Extension, TLinearBitmap& Image) override;
    void SaveToFile(const std::string& FileName, const std::string& Extension, const TLinearBitmap& Image) override;

    // Colour of the first frame's transparent pixels (0x00BBGGRR), -1 when it has none.
    std::int64_t TransparentColor = -1;

    // Returns the transparent colour of the first frame, or -1.
    static std::int64_t ReadGIF(const std::uint8_t* Data, std::size_t Size, TLinearBitmap& Image);
    static std::vector<std::uint8_t> EncodeGIF(const TLinearBitmap& Image);
};

TGIFLoader& GIFLoader();

// Our colour reduction: a pfIndexed8 image of at most 256 colours from a pfBGR24 one.
void ReduceColors(const TLinearBitmap& Source, TLinearBitmap& Dest);

}  // namespace tavrolin
