#include "imaging/JPEGLoader.h"

#include "imaging/JPEGCodec.h"
#include "imaging/LinarBitmap.h"
#include "imaging/LoaderUtils.h"
#include "imaging/PNGLoader.h"
#include "platform/TextTable.h"

#include <cstring>

namespace tavrolin {

TJPEGLoader& JPEGLoader()
{
    static TJPEGLoader Loader;
    return Loader;
}

bool TJPEGLoader::CanLoad(const std::string& Extension)
{
    return Extension == "JPG" || Extension == "JPEG" || Extension == "JPE";
}

bool TJPEGLoader::CanSave(const std::string& Extension) { return Extension == "JPG" || Extension == "JPEG"; }

std::string TJPEGLoader::GetLoadFilter()
{
    return "Joint Photographic Experts Group (*.jpg,*.jpeg,*.jpe,*.wdp)|*.jpg;*.jpeg;*.jpe";
}

std::string TJPEGLoader::GetSaveFilter() { return "Joint Photographic Experts Group (*.jpg)|*.jpg"; }

void TJPEGLoader::LoadFromFile(const std::string& FileName, const std::string& Extension, TLinearBitmap& Image)
{
    LoadFileAsStream(FileName, Extension, Image);
}

void TJPEGLoader::LoadFromStream(TBaseStream& Stream, const std::string&, TLinearBitmap& Image)
{
    PNGLoader().ForgetImage(Image);
    const std::vector<std::uint8_t> Data = ReadAllBytes(Stream);
    TJPEGHeader Full;
    auto Allocate = [&Image](int Width, int Height, bool Gray) {
        Image.New(Width, Height, Gray ? pfIndexed8 : pfBGR24);
        if (Gray)
            Image.SetPalette(GrayPalette());
        return Image.Pixels();
    };
    FullWidth = FullHeight = 0;
    try {
        DecodeJPEG(Data.data(), Data.size(), MaxDecodeWidth, MaxDecodeHeight, Allocate, Full);
    } catch (...) {
        Image.Dispose();
        throw;
    }
    FullWidth = Full.Width;
    FullHeight = Full.Height;
    if (!Image.Present())
        throw ELinearBitmap(ProgramMessage("SBitmapDataError"));
}

void TJPEGLoader::SaveToStream(TBaseStream& Stream, const std::string&, const TLinearBitmap& Image)
{
    if (!Image.Present())
        throw ELinearBitmap(ProgramMessage("SBitmapDataError"));
    const int W = Image.Width(), H = Image.Height();
    const bool Gray = Image.IsGrayscale();
    // The encoder takes gray bytes or blue, green, red; other layouts are converted first.
    std::vector<std::uint8_t> Converted;
    const std::uint8_t* Pixels = Image.Pixels();
    const std::int64_t Count = std::int64_t(W) * H;
    switch (Image.PixelFormat()) {
    case pfIndexed8:
        if (Gray)
            break;
        Converted.resize(std::size_t(Count) * 3);
        for (std::int64_t I = 0; I < Count; ++I)
            std::memcpy(&Converted[std::size_t(I) * 3], Image.Palette() + 3 * Image.Pixels()[I], 3);
        break;
    case pfGray16:
        Converted.resize(std::size_t(Count));
        for (std::int64_t I = 0; I < Count; ++I)
            Converted[std::size_t(I)] = Pixels[2 * I + 1];
        break;
    case pfBGR24:
        if (!Gray)
            break;
        Converted.resize(std::size_t(Count));
        for (std::int64_t I = 0; I < Count; ++I)
            Converted[std::size_t(I)] = Pixels[3 * I];
        break;
    case pfBGRX32:
        Converted.resize(std::size_t(Count) * 3);
        for (std::int64_t I = 0; I < Count; ++I)
            std::memcpy(&Converted[std::size_t(I) * 3], Pixels + 4 * I, 3);
        break;
    default:
        throw ELinearBitmap(ProgramMessage("SUnsupportedPixelFormat"));
    }
    if (!Converted.empty())
        Pixels = Converted.data();

    std::vector<std::uint8_t> Out;
    EncodeJPEG(Pixels, W, H, Gray, SaveQuality, Out);
    if (TargetFileSize > 0 && std::int64_t(Out.size()) > TargetFileSize) {
        // Binary search for the highest quality below SaveQuality that fits.
        int Low = 1, High = SaveQuality - 1;
        std::vector<std::uint8_t> Best, Trial;
        while (Low <= High) {
            const int Quality = (Low + High) / 2;
            Trial.clear();
            EncodeJPEG(Pixels, W, H, Gray, Quality, Trial);
            if (std::int64_t(Trial.size()) <= TargetFileSize) {
                Best.swap(Trial);
                Low = Quality + 1;
            } else {
                High = Quality - 1;
            }
        }
        if (Best.empty())
            EncodeJPEG(Pixels, W, H, Gray, 1, Best);
        Out.swap(Best);
    }
    WriteBytes(Stream, Out);
}

}  // namespace tavrolin
