#pragma once
// Windows icons and cursors. Reading collects every usable image of the file (bitmap
// images of 1, 4, 8, 24 and 32 bits and PNG images, up to 256 pixels) and shows either
// the first one or all of them stacked; writing makes a one-image file of 8, 4 or 24 bits.

#include "imaging/ImageLoaders.h"
#include "imaging/LinarBitmap.h"

#include <cstdint>
#include <vector>

namespace tavrolin {

// One image of an icon file. Pixels hold palette indices for 8 bits or less and blue,
// green, red, alpha otherwise; Transparent holds one byte per pixel, 1 where the AND mask
// is set.
struct TIconImage {
    int Width = 0;
    int Height = 0;
    int BitCount = 0;
    std::vector<std::uint8_t> Pixels;
    std::vector<std::uint8_t> Palette;  // 768 bytes, blue, green, red
    std::vector<std::uint8_t> Transparent;
    std::uint16_t HotSpotX = 0;
    std::uint16_t HotSpotY = 0;
};

struct TIconList {
    int Type = 0;  // 1 icon, 2 cursor
    std::vector<TIconImage> Images;
};

enum TIconDisplayMode { idFirstIcon = 0, idStacked = 1 };

class TICOLoader : public TBitmapLoader {
public:
    bool CanLoad(const std::string& Extension) override;
    bool CanSave(const std::string& Extension) override;
    std::string GetLoadFilter() override;
    void LoadFromStream(TBaseStream& Stream, const std::string& Extension, TLinearBitmap& Image) override;
    void SaveToStream(TBaseStream& Stream, const std::string& Extension, const TLinearBitmap& Image) override;
    void LoadFromFile(const std::string& FileName, const std::string& Extension, TLinearBitmap& Image) override;
    void SaveToFile(const std::string& FileName, const std::string& Extension, const TLinearBitmap& Image) override;

    TColor BackgroundColor = 0xFF00FF;
    TIconDisplayMode DisplayMode = idFirstIcon;
    // Hot spot of the last cursor read, written back when a cursor is saved.
    std::uint16_t HotSpotX = 0;
    std::uint16_t HotSpotY = 0;

    // The images of an icon file in memory; raises when none can be read.
    static TIconList ReadIconList(const std::uint8_t* Data, std::size_t Size);
    std::vector<std::uint8_t> EncodeIcon(const TLinearBitmap& Image, bool Cursor) const;
};

TICOLoader& ICOLoader();

}  // namespace tavrolin
