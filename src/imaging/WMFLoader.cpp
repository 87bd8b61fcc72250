#include "imaging/WMFLoader.h"

#include "imaging/LoaderUtils.h"
#include "imaging/MetafilePlayer.h"
#include "imaging/PNGLoader.h"
#include "platform/TextTable.h"

#include <QImage>

#include <cstring>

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

namespace {

// A pfIndexed8 copy of a pfBGR24 image with its colours in the order they first appear,
// or false when it has more than 256.
bool IndexColors(const TLinearBitmap& Source, TLinearBitmap& Dest)
{
    std::uint32_t Colors[256];
    int Count = 0;
    std::uint32_t Last = 0xFFFFFFFFu;
    std::uint8_t LastIndex = 0;
    TLinearBitmap Indexed(Source.Width(), Source.Height(), pfIndexed8);
    std::memset(Indexed.Palette(), 0, PaletteBytes);
    const std::int64_t Pixels = std::int64_t(Source.Width()) * Source.Height();
    for (std::int64_t I = 0; I < Pixels; ++I) {
        const std::uint8_t* P = Source.Pixels() + 3 * I;
        const std::uint32_t Key = std::uint32_t(P[0]) | std::uint32_t(P[1]) << 8 | std::uint32_t(P[2]) << 16;
        if (Key != Last) {
            int Found = 0;
            while (Found < Count && Colors[Found] != Key)
                ++Found;
            if (Found == Count) {
                if (Count == 256)
                    return false;
                Colors[Count++] = Key;
                std::memcpy(Indexed.Palette() + 3 * Found, P, 3);
            }
            Last = Key;
            LastIndex = std::uint8_t(Found);
        }
        Indexed.Pixels()[I] = LastIndex;
    }
    Dest.TakeOver(Indexed);
    return true;
}

}  // namespace

void TWMFLoader::ReadMetafile(const std::uint8_t* Data, std::size_t Size, TLinearBitmap& Image) const
{
    const TMetafileSize Picture = MetafileSize(Data, Size);
    // Format_BGR888 keeps blue, green, red in memory, the order of pfBGR24.
    QImage Canvas(Picture.Width, Picture.Height, QImage::Format_BGR888);
    if (Canvas.isNull())
        throw ELinearBitmap(ProgramMessage("SOutOfMemory"));
    Canvas.fill(QColor(RedOf(BackgroundColor), GreenOf(BackgroundColor), BlueOf(BackgroundColor)));
    PlayMetafile(Data, Size, Canvas);
    TLinearBitmap Result(Picture.Width, Picture.Height, pfBGR24);
    for (int Y = 0; Y < Picture.Height; ++Y)
        std::memcpy(Result.ScanLine(Y), Canvas.constScanLine(Y), std::size_t(Picture.Width) * 3);
    // Few colours: gray pictures become 8-bit gray, others 8-bit with a palette of their
    // colours in the order they first appear.
    TLinearBitmap Indexed;
    if (IndexColors(Result, Indexed)) {
        if (Result.IsGrayscale()) {
            // Blue, green and red are equal, so the plain gray average is any of them.
            const std::int64_t Count = std::int64_t(Result.Width()) * Result.Height();
            for (std::int64_t I = 0; I < Count; ++I)
                Indexed.Pixels()[I] = Result.Pixels()[3 * I];
            Indexed.SetPalette(GrayPalette());
        }
        Result.TakeOver(Indexed);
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
