#include "imaging/WMFLoader.h"

#include "imaging/LoaderUtils.h"
#include "imaging/MetafilePlayer.h"
#include "imaging/PNGLoader.h"

#include <QImage>

#include <cstring>
#include <unordered_map>

namespace tavrolin {

TWMFLoader& WMFLoader()
{
    static TWMFLoader Loader;
    return Loader;
}

bool TWMFLoader::CanLoad(const std::string& Extension) { return Extension == "WMF" || Extension == "EMF"; }
bool TWMFLoader::CanSave(const std::string& Extension) { return CanLoad(Extension); }
std::string TWMFLoader::GetLoadFilter() { return "Windows metafile (*.wmf,*.emf)|*.wmf;*.emf"; }

std::string TWMFLoader::GetSaveFilter()
{
    return "Windows Enhanced metafile (*.emf)|*.emf|Windows metafile (*.wmf)|*.wmf";
}

void TWMFLoader::ReadMetafile(const std::uint8_t* Data, std::size_t Size, TLinearBitmap& Image) const
{
    const TMetafileSize Picture = MetafileSize(Data, Size);
    QImage Canvas(Picture.Width, Picture.Height, QImage::Format_RGB888);
    if (Canvas.isNull())
        throw ELinearBitmap("Out of memory");
    Canvas.fill(QColor(RedOf(BackgroundColor), GreenOf(BackgroundColor), BlueOf(BackgroundColor)));
    PlayMetafile(Data, Size, Canvas);
    TLinearBitmap Result(Picture.Width, Picture.Height, pfBGR24);
    for (int Y = 0; Y < Picture.Height; ++Y) {
        const uchar* Source = Canvas.constScanLine(Y);
        std::uint8_t* Dest = Result.ScanLine(Y);
        for (int X = 0; X < Picture.Width; ++X) {
            Dest[3 * X] = Source[3 * X + 2];
            Dest[3 * X + 1] = Source[3 * X + 1];
            Dest[3 * X + 2] = Source[3 * X];
        }
    }
    // Few colours: gray pictures become 8-bit gray, others 8-bit with a palette of their
    // colours in the order they first appear.
    if (CountColors(Result) <= 256) {
        if (Result.IsGrayscale()) {
            ConvertToGrayscale(Result, 1);
        } else {
            TLinearBitmap Indexed(Result.Width(), Result.Height(), pfIndexed8);
            std::memset(Indexed.Palette(), 0, PaletteBytes);
            std::unordered_map<std::uint32_t, std::uint8_t> Entries;
            const std::int64_t Count = std::int64_t(Result.Width()) * Result.Height();
            for (std::int64_t I = 0; I < Count; ++I) {
                const std::uint8_t* P = Result.Pixels() + 3 * I;
                const std::uint32_t Key = std::uint32_t(P[0]) | std::uint32_t(P[1]) << 8 | std::uint32_t(P[2]) << 16;
                auto Found = Entries.find(Key);
                if (Found == Entries.end()) {
                    Found = Entries.emplace(Key, std::uint8_t(Entries.size())).first;
                    std::memcpy(Indexed.Palette() + 3 * Found->second, P, 3);
                }
                Indexed.Pixels()[I] = Found->second;
            }
            Result.TakeOver(Indexed);
        }
    }
    Image.TakeOver(Result);
}

void TWMFLoader::LoadFromStream(TBaseStream& Stream, const std::string&, TLinearBitmap& Image)
{
    PNGLoader().ForgetImage(Image);
    const std::vector<std::uint8_t> Data = ReadAllBytes(Stream);
    ReadMetafile(Data.data(), Data.size(), Image);
}

void TWMFLoader::SaveToStream(TBaseStream& Stream, const std::string& Extension, const TLinearBitmap& Image)
{
    WriteBytes(Stream, EncodeMetafile(Image, !Extension.empty() && Extension[0] == 'E'));
}

void TWMFLoader::LoadFromFile(const std::string& FileName, const std::string& Extension, TLinearBitmap& Image)
{
    LoadFileAsStream(FileName, Extension, Image);
}

void TWMFLoader::SaveToFile(const std::string& FileName, const std::string& Extension, const TLinearBitmap& Image)
{
    SaveFileAsStream(FileName, Extension, Image);
}

}  // namespace tavrolin
