#pragma once
// Canon CR2 and Adobe DNG camera raw files, shown from an image embedded in their TIFF
// structure (no raw development): the first IFD of the chain with a usable strip, a
// JPEG strip through the JPEG loader, anything else through a TIFF-capable plug-in.

#include "imaging/ImageLoaders.h"
#include "imaging/TiffStructure.h"

namespace tavrolin {

class TSeekableStream;

class TCR2Loader : public TBitmapLoader {
public:
    bool CanLoad(const std::string& Extension) override;
    bool CanSave(const std::string& Extension) override;
    std::string GetLoadFilter() override;
    std::string GetSaveFilter() override { return {}; }
    void LoadFromStream(TBaseStream& Stream, const std::string& Extension, TLinearBitmap& Image) override;
    void LoadFromFile(const std::string& FileName, const std::string& Extension, TLinearBitmap& Image) override;

    // The date taken (tag 306) as days since 1899-12-30; 0 when the file has none.
    // Raises "Unsupported file format" for a file that is not little-endian TIFF.
    static double ReadRawDateTime(const std::string& FileName);

private:
    void Load(TSeekableStream& Stream, const std::string& FileName, TLinearBitmap& Image);
};

TCR2Loader& CR2Loader();

// Random access to a seekable stream for the TIFF walker.
TReadAt StreamReader(TSeekableStream& Stream);
// Applies a TIFF orientation: 3 half turn, 6 clockwise, 8 counter-clockwise.
void ApplyOrientation(TLinearBitmap& Image, int Orientation);

}  // namespace tavrolin
