#include "imaging/ImageDLLLoader.h"

#include "platform/FileSystem.h"
#include "platform/TextTable.h"

#include <QLibrary>

#include <algorithm>
#include <atomic>
#include <cfenv>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace tavrolin {

TImageDLLInfo::TImageDLLInfo() = default;
TImageDLLInfo::~TImageDLLInfo()
{
    if (Library)
        Library->unload();
}
TImageDLLInfo::TImageDLLInfo(TImageDLLInfo&&) noexcept = default;
TImageDLLInfo& TImageDLLInfo::operator=(TImageDLLInfo&&) noexcept = default;

namespace {

// The symbol of a plug-in result code's message; null for codes without one.
const char* ResultSymbol(std::int32_t Code)
{
    switch (Code) {
    case 2: return "SUnableToOpenPlain";
    case 3: return "SBitmapDataError";
    case 4: return "SUnsupportedPixelFormat";
    case 5: return "SUnableToClose";
    case 6: return "SNotSupported";
    default: return nullptr;
    }
}

std::uint8_t Clamp(double Value)
{
    if (!(Value > 0))
        return 0;
    return Value >= 255 ? 255 : std::uint8_t(std::nearbyint(Value));
}

// CMYK bytes to one colour channel.
std::uint8_t FromCMYK(int C, int K)
{
    return Clamp((255 - C) * 0.3 + (255 - K) * 0.2 + (255 - C) * (255 - K) * 0.5 / 255);
}

// Looks up an entry point by its plain C name, then by the decorated name that 32-bit
// Windows builds of the same plug-ins export.
QFunctionPointer Resolve(QLibrary& Library, const char* Plain, const char* Decorated)
{
    QFunctionPointer Function = Library.resolve(Plain);
    return Function ? Function : Library.resolve(Decorated);
}

// Extensions that follow "*." in a filter, upper-cased, each once.
bool FilterHas(const std::string& Filter, const std::string& Extension)
{
    return !Extension.empty() && UpperCaseAscii(Filter).find("*." + UpperCaseAscii(Extension)) != std::string::npos;
}

}  // namespace

void ImageFromContainer(const TImageContainer& C, TLinearBitmap& Image)
{
    if (C.Width < 1 || C.Height < 1 || !C.Pixels)
        throw ELinearBitmap(ProgramMessage("SInvalidBitmapSize"));
    const int W = C.Width, H = C.Height;
    const auto* Source = static_cast<const std::uint8_t*>(C.Pixels);
    auto Row = [&](int Y) { return Source + std::int64_t(Y) * C.BytesPerLine; };
    auto RequireStride = [&](int BytesPerPixel) {
        if (C.BytesPerLine < std::int64_t(W) * BytesPerPixel)
            throw ELinearBitmap(ProgramMessage("SInvalidBitmapSize"));
    };
    switch (C.Format) {
    case icIndexed8:
        RequireStride(1);
        Image.New(W, H, pfIndexed8);
        Image.SetPalette(C.Palette ? C.Palette : GrayPalette().data());
        for (int Y = 0; Y < H; ++Y)
            std::memcpy(Image.ScanLine(Y), Row(Y), std::size_t(W));
        return;
    case icGray16:
        RequireStride(2);
        Image.New(W, H, pfGray16);
        for (int Y = 0; Y < H; ++Y)
            std::memcpy(Image.ScanLine(Y), Row(Y), std::size_t(W) * 2);
        return;
    case icBGR24:
        RequireStride(3);
        Image.New(W, H, pfBGR24);
        for (int Y = 0; Y < H; ++Y)
            std::memcpy(Image.ScanLine(Y), Row(Y), std::size_t(W) * 3);
        return;
    case icBGRX32:
        RequireStride(4);
        Image.New(W, H, pfBGR24);
        for (int Y = 0; Y < H; ++Y)
            for (int X = 0; X < W; ++X)
                std::memcpy(Image.PixelAddress(X, Y), Row(Y) + 4 * X, 3);
        return;
    case icCMYK:
        RequireStride(4);
        Image.New(W, H, pfBGR24);
        for (int Y = 0; Y < H; ++Y)
            for (int X = 0; X < W; ++X) {
                const std::uint8_t* P = Row(Y) + 4 * X;
                std::uint8_t* Q = Image.PixelAddress(X, Y);
                Q[2] = FromCMYK(P[0], P[3]);
                Q[1] = FromCMYK(P[1], P[3]);
                Q[0] = FromCMYK(P[2], P[3]);
            }
        return;
    default:
        break;
    }
    if (C.Format == icPlanar)
        throw ELinearBitmap(ProgramMessage("SUnsupportedBitmap"));
    if (C.Format < icPlanar + 2 || C.Format > icPlanar + 15)
        throw ELinearBitmap(ProgramMessage("SUnsupportedPixelFormat"));
    // Planes of Width x Height bytes one after the other; plane i fills byte i.
    Image.New(W, H, pfBGR24);
    const std::size_t PlaneBytes = std::size_t(W) * std::size_t(H);
    const int Planes = std::min(C.Format - icPlanar, 3);
    std::memset(Image.Pixels(), 0, std::size_t(Image.Size()));
    for (int Plane = 0; Plane < Planes; ++Plane) {
        const std::uint8_t* P = Source + PlaneBytes * std::size_t(Plane);
        for (std::size_t I = 0; I < PlaneBytes; ++I)
            Image.Pixels()[3 * I + std::size_t(Plane)] = P[I];
    }
}

void ConvertLabToRGB(TLinearBitmap& Image)
{
    if (Image.PixelFormat() != pfBGR24)
        throw ELinearBitmap(ProgramMessage("SUnsupportedPixelFormat"));
    const std::int64_t Count = std::int64_t(Image.Width()) * Image.Height();
    for (std::int64_t I = 0; I < Count; ++I) {
        std::uint8_t* P = Image.Pixels() + 3 * I;
        const double L = P[2] * 100.0 / 255, A = (P[1] - 127.5) * 200 / 255, B = (P[0] - 127.5) * 200 / 255;
        const double Fy = (L + 16) / 116, Fx = Fy + A / 500, Fz = Fy - B / 200;
        const double Y = L > 903.3 * 0.008856 ? Fy * Fy * Fy : L / 903.3;
        const double X = 0.950456 * (Fx > 0.206893 ? Fx * Fx * Fx : (Fx - 16.0 / 116) / 7.787);
        const double Z = 1.088754 * (Fz > 0.206893 ? Fz * Fz * Fz : (Fz - 16.0 / 116) / 7.787);
        P[2] = Clamp((3.240479 * X - 1.53715 * Y - 0.498535 * Z) * 255);
        P[1] = Clamp((-0.969256 * X + 1.875992 * Y + 0.041556 * Z) * 255);
        P[0] = Clamp((0.055648 * X - 0.204043 * Y + 1.057311 * Z) * 255);
    }
}

TImageDLLLoader& ImageDLLLoader()
{
    static TImageDLLLoader Loader;
    return Loader;
}

TImageDLLLoader::~TImageDLLLoader() = default;

std::string TImageDLLLoader::GetLoadFilter()
{
    std::string Filter;
    for (const TImageDLLInfo& Plugin : Items)
        if (Plugin.LibLoadImage && !Plugin.LoadFilter.empty())
            Filter += (Filter.empty() ? "" : "|") + Plugin.LoadFilter;
    return Filter;
}

std::string TImageDLLLoader::GetSaveFilter()
{
    std::string Filter;
    for (const TImageDLLInfo& Plugin : Items)
        if (Plugin.LibSaveImage && !Plugin.SaveFilter.empty())
            Filter += (Filter.empty() ? "" : "|") + Plugin.SaveFilter;
    return Filter;
}

bool TImageDLLLoader::LoadPlugins(const std::string& Folder, const TPluginProgress& Progress)
{
    std::vector<std::filesystem::path> Files;
    std::error_code Error;
    for (const auto& Entry : std::filesystem::directory_iterator(Folder, Error))
        if (Entry.is_regular_file(Error) && Entry.path().extension() == ".so")
            Files.push_back(std::filesystem::absolute(Entry.path(), Error));
    std::sort(Files.begin(), Files.end());
    bool Any = false;
    for (const std::filesystem::path& File : Files) {
        const std::string Path = File.string();
        if (Progress)
            Progress(Path, {});
        try {
            TImageDLLInfo Info;
            Info.Path = Path;
            Info.Library = std::make_unique<QLibrary>(QString::fromStdString(Path));
            if (!Info.Library->load())
                throw Exception(Info.Library->errorString().toStdString());
            QLibrary& L = *Info.Library;
            Info.LibLoadImage = reinterpret_cast<TLibLoadImage>(
                Resolve(L, "LibLoadImage", "?LibLoadImage@@YGHPAD0PAUTImageContainer@@@Z"));
            Info.LibSaveImage = reinterpret_cast<TLibSaveImage>(
                Resolve(L, "LibSaveImage", "?LibSaveImage@@YGHPAD0PAUTImageContainer@@@Z"));
            Info.LibFreeImage =
                reinterpret_cast<TLibFreeImage>(Resolve(L, "LibFreeImage", "?LibFreeImage@@YGHPAUTImageContainer@@@Z"));
            auto LoadFilter = reinterpret_cast<TLibGetFilter>(Resolve(L, "LibGetLoadFilter", "?LibGetLoadFilter@@YGPADXZ"));
            auto SaveFilter = reinterpret_cast<TLibGetFilter>(Resolve(L, "LibGetSaveFilter", "?LibGetSaveFilter@@YGPADXZ"));
            if ((!Info.LibLoadImage && !Info.LibSaveImage) || !Info.LibFreeImage)
                throw Exception(ProgramMessage("SNotPlugin", {Path}));
            if (LoadFilter && LoadFilter())
                Info.LoadFilter = LoadFilter();
            if (SaveFilter && SaveFilter())
                Info.SaveFilter = SaveFilter();
            Items.push_back(std::move(Info));
            Any = true;
        } catch (const Exception& Failure) {
            if (Progress)
                Progress(Path, Failure.Message());
        }
    }
    // Plug-ins may leave the floating-point unit in another mode.
    std::fesetenv(FE_DFL_ENV);
    return Any;
}

TImageDLLInfo* TImageDLLLoader::FindPlugin(const std::string& Extension, bool Save)
{
    for (TImageDLLInfo& Plugin : Items)
        if (Save ? Plugin.LibSaveImage && FilterHas(Plugin.SaveFilter, Extension)
                 : Plugin.LibLoadImage && FilterHas(Plugin.LoadFilter, Extension))
            return &Plugin;
    return nullptr;
}

void TImageDLLLoader::LoadFromFile(const std::string& FileName, const std::string& Extension, TLinearBitmap& Image)
{
    TImageDLLInfo* Plugin = FindPlugin(Extension, false);
    if (!Plugin)
        throw ELinearBitmap(ProgramMessage("SUnsupportedFormat"));
    std::vector<char> Name(FileName.begin(), FileName.end());
    Name.push_back(0);
    char Ext[260] = {};
    std::strncpy(Ext, Extension.c_str(), sizeof Ext - 1);
    std::vector<char> OptionText(Options.begin(), Options.end());
    OptionText.push_back(0);
    TImageContainer Container{};
    Container.Options = OptionText.data();
    const std::int32_t Result = Plugin->LibLoadImage(Name.data(), Ext, &Container);
    if (Result != 0) {
        const char* Symbol = ResultSymbol(Result);
        throw Exception(Symbol ? ProgramMessage(Symbol) : ProgramMessage("SBitmapDataErrorCode", {std::to_string(Result)}));
    }
    // The answer may point into the plug-in's memory, which LibFreeImage releases.
    const std::string Answer = Container.Options ? Container.Options : "";
    try {
        ImageFromContainer(Container, Image);
    } catch (...) {
        Plugin->LibFreeImage(&Container);
        throw;
    }
    Plugin->LibFreeImage(&Container);
    if (Answer == "YCbCr")
        ApplyColorMatrix(Image, InverseYCbCrMatrix());
    else if (Answer == "Lab")
        ConvertLabToRGB(Image);
    Options = Answer;
    const int Planes = Container.Format - icPlanar;
    if (Planes > 3 && Planes <= 15)
        throw ELinearBitmap(ProgramMessage("SColorPlanes", {std::to_string(Planes)}));
}

void TImageDLLLoader::SaveToFile(const std::string& FileName, const std::string& Extension, const TLinearBitmap& Image)
{
    TImageDLLInfo* Plugin = FindPlugin(Extension, true);
    if (!Plugin)
        throw ELinearBitmap(ProgramMessage("SUnsupportedFormat"));
    TImageContainer Container{};
    switch (Image.PixelFormat()) {
    case pfIndexed8: Container.Format = icIndexed8; break;
    case pfBGR24: Container.Format = icBGR24; break;
    case pfBGRX32: Container.Format = icBGRX32; break;
    default: throw ELinearBitmap(ProgramMessage("SUnsupportedPixelFormat"));
    }
    // The plug-in writes a new file beside the target, which takes the target's place only
    // when the plug-in reports success; the name keeps the target's extension for plug-ins
    // that look at it.
    static std::atomic<unsigned> Counter{0};
    const std::size_t Slash = FileName.find_last_of('/');
    const std::string Folder = Slash == std::string::npos ? std::string() : FileName.substr(0, Slash + 1);
    const std::string Partial = Folder + ".partial-" + std::to_string(++Counter) + "-" +
                                (Slash == std::string::npos ? FileName : FileName.substr(Slash + 1));
    std::vector<char> Name(Partial.begin(), Partial.end());
    Name.push_back(0);
    char Ext[260] = {};
    std::strncpy(Ext, Extension.c_str(), sizeof Ext - 1);
    std::vector<char> OptionText(Options.begin(), Options.end());
    OptionText.push_back(0);
    Container.Width = Image.Width();
    Container.Height = Image.Height();
    Container.BytesPerLine = Image.BytesPerLine();
    Container.Pixels = const_cast<std::uint8_t*>(Image.Pixels());
    Container.Palette = const_cast<std::uint8_t*>(Image.Palette());
    Container.Options = OptionText.data();
    const std::int32_t Result = Plugin->LibSaveImage(Name.data(), Ext, &Container);
    if (Result != 0) {
        try {
            RemoveFile(Partial);
        } catch (const Exception&) {
            // The plug-in may have failed before it made the file.
        }
        const char* Symbol = ResultSymbol(Result);
        throw Exception(Symbol ? ProgramMessage(Symbol) : ProgramMessage("SImageWriteErrorCode", {std::to_string(Result)}));
    }
    RenameReplace(Partial, FileName);
}

}  // namespace tavrolin
