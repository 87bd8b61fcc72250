#include "search/ImageSignature.h"

#include "imaging/BitmapFilters.h"
#include "imaging/BitmapResize.h"
#include "imaging/ImageLoaders.h"
#include "imaging/JPEGCodec.h"
#include "platform/FileCompare.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <vector>

namespace tavrolin {

namespace {

bool IsJPEGExtension(const std::string& Extension)
{
    return Extension == "JPG" || Extension == "JPEG" || Extension == "JPE";
}

// The format loaders are process-wide objects with per-call state: one load at a time.
std::mutex& SharedLoaderLock()
{
    static std::mutex Lock;
    return Lock;
}

void LoadScaledJPEG(const std::string& Path, TLinearBitmap& Image)
{
    TSequentialFile File(Path);
    // Bounded: the signature never needs a JPEG larger than a camera file.
    if (File.Size() > (uint64_t(1) << 31))
        throw Exception("Error in bitmap data");
    std::vector<uint8_t> Data(size_t(File.Size()));
    Data.resize(File.Read(Data.data(), Data.size()));
    TJPEGHeader Full;
    DecodeJPEG(
        Data.data(), Data.size(), ImageSignatureSide, ImageSignatureSide,
        [&Image](int Width, int Height, bool Gray) {
            Image.New(Width, Height, Gray ? pfIndexed8 : pfBGR24);
            if (Gray)
                Image.SetPalette(GrayPalette());
            return Image.Pixels();
        },
        Full);
}

}  // namespace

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
    TLinearBitmap Image;
    try {
        const std::string Extension = GetFileExtension(Path);
        if (IsJPEGExtension(Extension)) {
            LoadScaledJPEG(Path, Image);
        } else {
            TBitmapLoader* Loader = nullptr;
            for (int I = 0; I < ImageLoaders().Count() && !Loader; ++I)
                if (ImageLoaders().Item(I)->CanLoad(Extension))
                    Loader = ImageLoaders().Item(I);
            if (!Loader)
                return {};
            std::lock_guard Guard(SharedLoaderLock());
            Image.LoadFromFile(Path);
        }
    } catch (const std::exception&) {
        return {};
    }
    return MakeImageCompareData(Image);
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
