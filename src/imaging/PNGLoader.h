#pragma once
// The program's own PNG and MNG reader and writer on the program's Deflate. MNG files are
// read and written in the reduced form this program makes: one PNG datastream behind the
// MNG signature, optionally with intrapixel differencing (filter method 64).
//
// What a read found besides the pixels (alpha, transparent value, palette alpha, a
// suggested palette, gamma, bit depth) is a TPNGImageInfo. The loader keeps the info of
// the last read together with the identity of the image it was read into; a write through
// the registry applies it only to that same image, so one file's transparency never ends
// up in another. Callers that transform the image (rotate, crop) transform the info's
// alpha plane alongside (TransformKeptAlpha).

#include "imaging/ImageLoaders.h"
#include "imaging/LinarBitmap.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace tavrolin {

class EPNGError : public Exception {
public:
    using Exception::Exception;
};

struct TPNGImageInfo {
    // pfIndexed8 of the image's size with the gray palette; 255 opaque, 0 transparent.
    std::unique_ptr<TLinearBitmap> AlphaPlane;
    // Gray: the 16-bit sample; palette: index of the first fully transparent entry;
    // RGB: 0x00BBGGRR. -1 for none.
    std::int32_t TransparentValue = -1;
    // Alpha per palette index from tRNS (entries beyond the chunk 255).
    std::optional<std::array<std::uint8_t, 256>> PaletteAlpha;
    // A PLTE chunk of a non-palette image, 256 entries of blue, green, red.
    std::optional<std::array<std::uint8_t, 768>> SuggestedPalette;
    double Gamma = 0;  // gAMA / 100000; 0 for none
    std::uint8_t BitsPerPixel = 0;  // bit depth x samples of the image read

    void Clear();
};

class TPNGLoader : public TBitmapLoader {
public:
    bool CanLoad(const std::string& Extension) override;
    bool CanSave(const std::string& Extension) override;
    std::string GetLoadFilter() override;
    void LoadFromStream(TBaseStream& Stream, const std::string& Extension, TLinearBitmap& Image) override;
    void SaveToStream(TBaseStream& Stream, const std::string& Extension, const TLinearBitmap& Image) override;
    void LoadFromFile(const std::string& FileName, const std::string& Extension, TLinearBitmap& Image) override;
    void SaveToFile(const std::string& FileName, const std::string& Extension, const TLinearBitmap& Image) override;

    // The reader and writer without kept state. KeepAlpha keeps the alpha plane, the
    // palette alpha table and a suggested palette; without it only one transparent value.
    static void ReadPNG(TBaseStream& Stream, TLinearBitmap& Image, TPNGImageInfo& Info, bool KeepAlpha);
    static void WritePNG(TBaseStream& Stream, const TLinearBitmap& Image, const TPNGImageInfo& Info, bool MNG);

    // When true, reads keep full alpha (the viewer sets it at its first set-up).
    bool KeepTransparency = false;

    // What the last read found, and the image it belongs to.
    const TPNGImageInfo& Kept() const { return Info; }
    TLinearBitmap* AlphaPlane() const { return Info.AlphaPlane.get(); }
    std::int32_t TransparentValue() const { return Info.TransparentValue; }
    double Gamma() const { return Info.Gamma; }
    std::uint8_t BitsPerPixel() const { return Info.BitsPerPixel; }
    const std::optional<std::array<std::uint8_t, 256>>& PaletteAlpha() const { return Info.PaletteAlpha; }
    // Applies Transform (a rotation or flip of the image) to the kept alpha plane when the
    // kept info belongs to Image.
    void TransformKeptAlpha(const TLinearBitmap& Image, const std::function<void(TLinearBitmap&)>& Transform);
    // Drops the kept info when it belongs to Image (another loader is about to fill it).
    void ForgetImage(const TLinearBitmap& Image);

    // 0 where a pixel equals Value (index for pfIndexed8, 0x00BBGGRR for pfBGR24), 255
    // elsewhere; pfIndexed8 with the gray palette.
    static TLinearBitmap MaskFromTransparentValue(const TLinearBitmap& Image, std::int32_t Value);
    // Makes the kept alpha plane from the palette alpha table.
    void AlphaFromPaletteAlpha(const TLinearBitmap& Image);
    // Makes the kept alpha plane: 0 where a pfBGR24 pixel equals Color, 255 elsewhere.
    void AlphaFromColor(const TLinearBitmap& Image, TColor Color);
    // Converts Image to pfBGR24 and blends every pixel with alpha below 255 onto
    // Background: (background x (255 - a) + a x channel) div 255.
    static void BlendOntoColor(TLinearBitmap& Image, const TLinearBitmap& Alpha, TColor Background);

private:
    TPNGImageInfo Info;
    const TLinearBitmap* InfoOwner = nullptr;
};

TPNGLoader& PNGLoader();

}  // namespace tavrolin
