#include "search/ImageSignature.h"

#include "imaging/BitmapFilters.h"
#include "imaging/BitmapResize.h"
#include "imaging/ImageDecode.h"
#include "imaging/ImageLoaders.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace tavrolin {

TImageCompareData MakeImageCompareData(TLinearBitmap& Image)
{
    TImageCompareData Data;
    try {
        if (!Image.Present())
            return Data;
        if (Image.PixelFormat() == pfGray16)
            Image.ConvertPixelFormat(pfIndexed8);
        if (Image.PixelFormat() == pfBGRX32)
            Image.ConvertPixelFormat(pfBGR24);
        Data.TypicalColor = TypicalColor(Image);
        ConvertToGrayscale(Image, 1);
        const double Width = Image.Width(), Height = Image.Height();
        Data.Aspect = Width >= Height ? Width / Height - 1 : 1 - Height / Width;
        ResizeImage(Image, ImageSignatureSide, ImageSignatureSide, 1);
        AutoColorCorrect(Image);
        if (Image.Width() != ImageSignatureSide || Image.Height() != ImageSignatureSide ||
            Image.PixelFormat() != pfIndexed8)
            return Data;
        for (int Y = 0; Y < ImageSignatureSide; ++Y) {
            const uint8_t* Row = Image.ScanLine(Y);
            for (int X = 0; X < ImageSignatureSide; ++X)
                Data.Gray[size_t(Y * ImageSignatureSide + X)] = Row[X];
        }
        Data.Valid = true;
    } catch (const std::exception&) {
        Data.Valid = false;
    }
    return Data;
}

TImageCompareData LoadImageCompareData(const std::string& Path)
{
    const std::string Extension = GetFileExtension(Path);
    bool Known = false;
    for (int I = 0; I < ImageLoaders().Count() && !Known; ++I)
        Known = ImageLoaders().Item(I)->CanLoad(Extension);
    if (!Known)
        return {};
    TDecodedImage Decoded;
    try {
        TDecodeRequest Request;
        Request.MaxWidth = ImageSignatureSide;
        Request.MaxHeight = ImageSignatureSide;
        DecodeImageFile(Path, Request, Decoded);
    } catch (const std::exception&) {
        return {};
    }
    return MakeImageCompareData(Decoded.Image);
}

double ImageDistance(const TImageCompareData& A, const TImageCompareData& B)
{
    if (!A.Valid || !B.Valid)
        return std::numeric_limits<double>::infinity();
    int Sum = 0;
    for (int I = 0; I < ImageSignaturePixels; ++I)
        Sum += std::abs(int(A.Gray[size_t(I)]) - int(B.Gray[size_t(I)]));
    const int Colour = std::abs(int(RedOf(A.TypicalColor)) - int(RedOf(B.TypicalColor))) +
                       std::abs(int(GreenOf(A.TypicalColor)) - int(GreenOf(B.TypicalColor))) +
                       std::abs(int(BlueOf(A.TypicalColor)) - int(BlueOf(B.TypicalColor)));
    return Colour / 50.0 + 5 * std::abs(A.Aspect - B.Aspect) + Sum / 1474.56;
}

}  // namespace tavrolin
