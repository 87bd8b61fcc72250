#pragma once
// Windows bitmaps. The program's own reader takes the file header "BM" with the core,
// information and OS/2 headers (12, 40, 64 bytes, and the longer V4/V5 forms of the
// information header), uncompressed, bit-field, RLE8 and RLE4 data; what it rejects is
// tried once more with Qt's reader. 1-, 4- and 8-bit images become pfIndexed8, the others
// pfBGR24. Writing: 8-bit with palette, 24 and 32 bits.

#include "imaging/ImageLoaders.h"

#include <cstdint>
#include <vector>

namespace tavrolin {

class TBMPLoader : public TBitmapLoader {
public:
    bool CanLoad(const std::string& Extension) override;
    bool CanSave(const std::string& Extension) override;
    std::string GetLoadFilter() override;
    void LoadFromStream(TBaseStream& Stream, const std::string& Extension, TLinearBitmap& Image) override;
    void SaveToStream(TBaseStream& Stream, const std::string& Extension, const TLinearBitmap& Image) override;
    void LoadFromFile(const std::string& FileName, const std::string& Extension, TLinearBitmap& Image) override;
    void SaveToFile(const std::string& FileName, const std::string& Extension, const TLinearBitmap& Image) override;
};

TBMPLoader& BMPLoader();

// The own reader on a whole file in memory; raises ELinearBitmap on anything it rejects.
void ReadBMP(const std::uint8_t* Data, std::size_t Size, TLinearBitmap& Image);
std::vector<std::uint8_t> EncodeBMP(const TLinearBitmap& Image);

}  // namespace tavrolin
