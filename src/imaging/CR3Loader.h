#pragma once
// Canon CR3 camera raw files, shown from one of their embedded JPEG images: the small
// thumbnail ("THMB"), the preview ("PRVW") or the full-size JPEG after "mdat", the
// smallest that still covers the JPEG loader's wanted size. The file is searched in
// 64 KiB chunks and read no further than the image that is used.

#include "imaging/ImageLoaders.h"

namespace tavrolin {

class TSeekableStream;

class TCR3Loader : public TBitmapLoader {
public:
    bool CanLoad(const std::string& Extension) override;
    bool CanSave(const std::string& Extension) override;
    std::string GetLoadFilter() override;
    std::string GetSaveFilter() override { return {}; }
    void LoadFromStream(TBaseStream& Stream, const std::string& Extension, TLinearBitmap& Image) override;
    void LoadFromFile(const std::string& FileName, const std::string& Extension, TLinearBitmap& Image) override;

private:
    void Load(TSeekableStream& Stream, TLinearBitmap& Image);
};

TCR3Loader& CR3Loader();

}  // namespace tavrolin
