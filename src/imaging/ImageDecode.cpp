#include "imaging/ImageDecode.h"

#include "imaging/CR2Loader.h"
#include "imaging/CR3Loader.h"
#include "imaging/GIFLoader.h"
#include "imaging/ICOLoader.h"
#include "imaging/ImageDLLLoader.h"
#include "imaging/ImageLoaders.h"
#include "imaging/JPEGCodec.h"
#include "imaging/JPEGLoader.h"
#include "imaging/PNGLoader.h"
#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"
#include "platform/TextTable.h"
#include "streams/Streams.h"

namespace tavrolin {
namespace {

std::string DimensionsText(int Width, int Height)
{
    return ProgramMessage("SDimensions", {std::to_string(Width), std::to_string(Height)});
}

void DecodeJPEGFile(const std::string& FileName, const TDecodeRequest& Request, TDecodedImage& Result)
{
    std::string Bytes;
    try {
        if (!ReadWholeFile(FileName, Bytes))
            throw EInOutError(ProgramMessage("SErrorOpeningFile", {FileName, ProgramMessage("SNoSuchFile")}));
    } catch (const EFileSystem& Error) {
        throw EInOutError(Error.what());
    }
    TLinearBitmap& Image = Result.Image;
    auto Allocate = [&Image](int Width, int Height, bool Gray) {
        Image.New(Width, Height, Gray ? pfIndexed8 : pfBGR24);
        if (Gray)
            Image.SetPalette(GrayPalette());
        return Image.Pixels();
    };
    const auto* Data = reinterpret_cast<const std::uint8_t*>(Bytes.data());
    TJPEGHeader Full;
    DecodeJPEG(Data, Bytes.size(), Request.MaxWidth, Request.MaxHeight, Allocate, Full);
    Result.Kind = TDecodedKind::dkJPEG;
    Result.FullWidth = Full.Width;
    Result.FullHeight = Full.Height;
    Result.HasExif = ReadExifMemory(Data, Bytes.size(), Result.Exif);
}

// The PNG loader's transparency of the image just read, blended onto the background.
void CompositePNG(TLinearBitmap& Image, TColor Background)
{
    TPNGLoader& Loader = PNGLoader();
    if (Image.PixelFormat() == pfGray16) {
        Image.ConvertPixelFormat(pfIndexed8);
        return;
    }
    if (!Loader.AlphaPlane()) {
        if (Loader.PaletteAlpha() && Image.PixelFormat() == pfIndexed8)
            Loader.AlphaFromPaletteAlpha(Image);
        else if (Loader.TransparentValue() >= 0 && Image.PixelFormat() == pfBGR24)
            Loader.AlphaFromColor(Image, TColor(Loader.TransparentValue()));
        else if (Loader.TransparentValue() >= 0 && Image.PixelFormat() == pfIndexed8) {
            const TLinearBitmap Mask = TPNGLoader::MaskFromTransparentValue(Image, Loader.TransparentValue());
            TPNGLoader::BlendOntoColor(Image, Mask, Background);
            return;
        }
    }
    if (Loader.AlphaPlane())
        TPNGLoader::BlendOntoColor(Image, *Loader.AlphaPlane(), Background);
}

void DecodeThroughRegistry(const std::string& FileName, const TDecodeRequest& Request, TDecodedImage& Result)
{
    const std::lock_guard<std::mutex> Guard(DecodeLock());
    TICOLoader& Icons = ICOLoader();
    const TIconDisplayMode OldMode = Icons.DisplayMode;
    const TColor OldBackground = Icons.BackgroundColor;
    const bool OldKeep = PNGLoader().KeepTransparency;
    Icons.DisplayMode = Request.FirstIconOnly ? idFirstIcon : idStacked;
    Icons.BackgroundColor = Request.Background;
    PNGLoader().KeepTransparency = true;
    struct TRestore {
        TICOLoader& Icons;
        TIconDisplayMode Mode;
        TColor Background;
        bool Keep;
        ~TRestore()
        {
            Icons.DisplayMode = Mode;
            Icons.BackgroundColor = Background;
            PNGLoader().KeepTransparency = Keep;
        }
    } Restore{Icons, OldMode, OldBackground, OldKeep};

    TBitmapLoader& Loader = Result.Image.LoadFromFile(FileName);
    if (!Result.Image.Present())
        throw ELinearBitmap(ProgramMessage("SBitmapDataError"));
    Result.FullWidth = Result.Image.Width();
    Result.FullHeight = Result.Image.Height();
    if (&Loader == &PNGLoader()) {
        Result.Kind = TDecodedKind::dkPNG;
        CompositePNG(Result.Image, Request.Background);
    } else if (&Loader == &GIFLoader()) {
        Result.Kind = TDecodedKind::dkGIF;
        if (GIFLoader().TransparentColor >= 0) {
            const TColor Key = TColor(GIFLoader().TransparentColor);
            if (Result.Image.PixelFormat() == pfIndexed8) {
                // Palette entries of the transparent colour take the background.
                std::uint8_t* Palette = Result.Image.Palette();
                for (int I = 0; I < PaletteEntries; ++I)
                    if (MakeColor(Palette[3 * I + 2], Palette[3 * I + 1], Palette[3 * I]) == Key) {
                        Palette[3 * I] = BlueOf(Request.Background);
                        Palette[3 * I + 1] = GreenOf(Request.Background);
                        Palette[3 * I + 2] = RedOf(Request.Background);
                    }
            }
        }
    } else if (&Loader == &ICOLoader()) {
        Result.Kind = TDecodedKind::dkIcon;
    } else if (&Loader == &CR2Loader() || &Loader == &CR3Loader()) {
        Result.Kind = TDecodedKind::dkRaw;
    } else if (&Loader == &ImageDLLLoader()) {
        Result.Kind = TDecodedKind::dkPlugin;
    } else if (&Loader == &JPEGLoader()) {
        Result.Kind = TDecodedKind::dkJPEG;
    }
}

}  // namespace

std::mutex& DecodeLock()
{
    static std::mutex Lock;
    return Lock;
}

void ApplyExifOrientation(TLinearBitmap& Image, int Orientation)
{
    if (Orientation != 3 && Orientation != 6 && Orientation != 8)
        return;
    if (Image.PixelFormat() == pfBGRX32 || Image.PixelFormat() == pfGray16)
        Image.ConvertPixelFormat(Image.PixelFormat() == pfGray16 ? pfIndexed8 : pfBGR24);
    if (Orientation == 6)
        RotateRight90(Image);
    else if (Orientation == 8)
        RotateLeft90(Image);
    else
        Rotate180(Image);
}

void DecodeImageFile(const std::string& FileName, const TDecodeRequest& Request, TDecodedImage& Result)
{
    Result.Image.Dispose();
    Result.Kind = TDecodedKind::dkOther;
    Result.HasExif = false;
    Result.Exif = {};
    Result.InfoText.clear();
    try {
        // A plug-in that claims JPEG files comes first in the registry and wins.
        if (&ImageLoaders().FindLoader(GetFileExtension(FileName)) == &JPEGLoader())
            DecodeJPEGFile(FileName, Request, Result);
        else
            DecodeThroughRegistry(FileName, Request, Result);
    } catch (...) {
        Result.Image.Dispose();
        throw;
    }
    if (!Result.Image.Present())
        throw ELinearBitmap(ProgramMessage("SBitmapDataError"));
    if (Result.Kind == TDecodedKind::dkRaw) {
        Result.InfoText = ProgramMessage("SRawPreview");
        Result.HasExif = ReadExifFile(FileName, Result.Exif);
    } else {
        Result.InfoText = DimensionsText(Result.FullWidth, Result.FullHeight);
        if (Result.Kind == TDecodedKind::dkPlugin)
            Result.HasExif = ReadExifFile(FileName, Result.Exif);
    }
    if (Result.HasExif) {
        const std::string Summary = ExifSummary(Result.Exif);
        if (!Summary.empty())
            Result.InfoText += ", " + Summary;
        ApplyExifOrientation(Result.Image, Result.Exif.Orientation);
    }
}

}  // namespace tavrolin
