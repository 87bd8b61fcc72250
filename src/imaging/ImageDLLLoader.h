#pragma once
// Image plug-ins: shared libraries in the plug-in folder that read or write further
// formats through five C entry points (LibLoadImage, LibSaveImage, LibFreeImage,
// LibGetLoadFilter, LibGetSaveFilter) and the TImageContainer record. Plug-ins are loaded
// once, from the given folder only (never through the library search path), and stay
// loaded until the loader is destroyed.

#include "imaging/ImageLoaders.h"
#include "imaging/LinarBitmap.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QLibrary;

namespace tavrolin {

// The record exchanged with plug-ins, in the platform's natural layout.
struct TImageContainer {
    std::int32_t Width;
    std::int32_t Height;
    std::int32_t BytesPerLine;
    std::int32_t Format;
    void* Pixels;          // row 0 is the top row
    std::uint8_t* Palette;  // 256 x blue, green, red, or null
    char* Options;          // NUL-terminated text
};

enum TImageContainerFormat : std::int32_t {
    icIndexed8 = 1,
    icBGR24 = 3,
    icBGRX32 = 4,
    icPlanar = 16,  // plus the number of 8-bit planes
    icGray16 = 33,
    icCMYK = 100,
};

using TLibLoadImage = std::int32_t (*)(char* FileName, char* Extension, TImageContainer* Image);
using TLibSaveImage = std::int32_t (*)(char* FileName, char* Extension, TImageContainer* Image);
using TLibFreeImage = std::int32_t (*)(TImageContainer* Image);
using TLibGetFilter = char* (*)();

struct TImageDLLInfo {
    std::unique_ptr<QLibrary> Library;
    std::string Path;
    std::string LoadFilter;
    std::string SaveFilter;
    TLibLoadImage LibLoadImage = nullptr;
    TLibSaveImage LibSaveImage = nullptr;
    TLibFreeImage LibFreeImage = nullptr;

    TImageDLLInfo();
    ~TImageDLLInfo();
    TImageDLLInfo(TImageDLLInfo&&) noexcept;
    TImageDLLInfo& operator=(TImageDLLInfo&&) noexcept;
};

// Called before each library is taken in (Error empty) and after one failed.
using TPluginProgress = std::function<void(const std::string& Path, const std::string& Error)>;

class TImageDLLLoader : public TBitmapLoader {
public:
    ~TImageDLLLoader() override;

    std::string GetLoadFilter() override;
    std::string GetSaveFilter() override;
    void LoadFromFile(const std::string& FileName, const std::string& Extension, TLinearBitmap& Image) override;
    void SaveToFile(const std::string& FileName, const std::string& Extension, const TLinearBitmap& Image) override;

    // Takes in every "*.so" file of Folder; a library that cannot be taken in is dropped
    // and reported through Progress. True when at least one library was taken in.
    bool LoadPlugins(const std::string& Folder, const TPluginProgress& Progress = {});
    const std::vector<TImageDLLInfo>& Plugins() const { return Items; }

    // Handed to every plug-in call and replaced by what the plug-in hands back.
    std::string Options;

private:
    TImageDLLInfo* FindPlugin(const std::string& Extension, bool Save);
    std::vector<TImageDLLInfo> Items;
};

TImageDLLLoader& ImageDLLLoader();

// Fills Image from a container a plug-in returned; raises for formats it cannot take.
void ImageFromContainer(const TImageContainer& Container, TLinearBitmap& Image);
// Converts an image whose bytes hold L*, a*, b* (red, green, blue) to colour.
void ConvertLabToRGB(TLinearBitmap& Image);

}  // namespace tavrolin
