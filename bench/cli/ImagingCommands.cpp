// tavrolin-bench resize IN OUT WxH [--lanczos] [--gamma G] [--threads N]
// tavrolin-bench filter IN OUT autocolor|noise|contrast [--threads N]
// Binary PPM (P6) and PGM (P5) files with 8-bit samples are read and written here, so
// results can be compared pixel by pixel with other programs; other extensions go
// through the loader registry. The best time of the operation alone, out of three runs,
// is printed on stdout.

#include "BenchCommand.h"

#include "imaging/AdaptiveFilters.h"
#include "imaging/BitmapFilters.h"
#include "imaging/BitmapResize.h"
#include "imaging/ImageLoaders.h"
#include "imaging/IncreaseLocalContrastFilter.h"
#include "imaging/LinarBitmap.h"
#include "imaging/MultiCoreProcessing.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace {

using tavrolin::Exception;
using tavrolin::TLinearBitmap;

bool IsNetpbm(const std::string& FileName)
{
    const std::string Extension = tavrolin::GetFileExtension(FileName);
    return Extension == "PPM" || Extension == "PGM" || Extension == "PNM";
}

int ParseNumber(const std::string& Text, const char* What)
{
    int Value = 0;
    const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
    if (Error != std::errc() || End != Text.data() + Text.size())
        throw Exception(std::string("Invalid ") + What + ": " + Text);
    return Value;
}

// Netpbm header: magic, width, height, maximum, separated by white space and comments.
TLinearBitmap ReadNetpbm(const std::string& FileName)
{
    std::ifstream File(FileName, std::ios::binary);
    if (!File)
        throw Exception("Cannot open " + FileName);
    const std::string Data((std::istreambuf_iterator<char>(File)), std::istreambuf_iterator<char>());
    std::size_t At = 0;
    const auto Token = [&] {
        while (At < Data.size() && (std::isspace(static_cast<unsigned char>(Data[At])) || Data[At] == '#')) {
            if (Data[At] == '#')
                while (At < Data.size() && Data[At] != '\n')
                    ++At;
            else
                ++At;
        }
        const std::size_t Start = At;
        while (At < Data.size() && !std::isspace(static_cast<unsigned char>(Data[At])))
            ++At;
        return Data.substr(Start, At - Start);
    };
    const std::string Magic = Token();
    if (Magic != "P5" && Magic != "P6")
        throw Exception(FileName + ": not a binary PGM or PPM file");
    const int Width = ParseNumber(Token(), "width");
    const int Height = ParseNumber(Token(), "height");
    if (ParseNumber(Token(), "maximum") != 255)
        throw Exception(FileName + ": only 8-bit samples are supported");
    ++At;  // the single white-space character before the samples
    const bool Gray = Magic == "P5";
    TLinearBitmap Image(Width, Height, Gray ? tavrolin::pfIndexed8 : tavrolin::pfBGR24);
    if (std::int64_t(Data.size() - std::min(At, Data.size())) < Image.Size())
        throw Exception(FileName + ": the file is truncated");
    const auto* Samples = reinterpret_cast<const std::uint8_t*>(Data.data() + At);
    if (Gray) {
        Image.SetPalette(tavrolin::GrayPalette());
        std::copy(Samples, Samples + Image.Size(), Image.Pixels());
    } else {
        for (std::int64_t i = 0; i < Image.Size(); i += 3) {
            Image.Pixels()[i] = Samples[i + 2];
            Image.Pixels()[i + 1] = Samples[i + 1];
            Image.Pixels()[i + 2] = Samples[i];
        }
    }
    return Image;
}

void WriteNetpbm(const std::string& FileName, TLinearBitmap& Image)
{
    const bool Gray = Image.PixelFormat() == tavrolin::pfIndexed8 && Image.IsGrayscale();
    if (!Gray)
        Image.ConvertPixelFormat(tavrolin::pfBGR24);
    std::string Data = std::string(Gray ? "P5" : "P6") + "\n" + std::to_string(Image.Width()) + " " +
                       std::to_string(Image.Height()) + "\n255\n";
    const std::size_t Header = Data.size();
    Data.resize(Header + static_cast<std::size_t>(Image.Size()));
    auto* Out = reinterpret_cast<std::uint8_t*>(Data.data() + Header);
    for (std::int64_t i = 0; i < Image.Size(); i += Gray ? 1 : 3) {
        if (Gray) {
            Out[i] = Image.Pixels()[i];
        } else {
            Out[i] = Image.Pixels()[i + 2];
            Out[i + 1] = Image.Pixels()[i + 1];
            Out[i + 2] = Image.Pixels()[i];
        }
    }
    // Written beside the target and renamed over it, so a failed write leaves no damaged file.
    const std::string Temporary = FileName + ".tmp";
    {
        std::ofstream File(Temporary, std::ios::binary | std::ios::trunc);
        File.write(Data.data(), static_cast<std::streamsize>(Data.size()));
        if (!File.flush()) {
            std::filesystem::remove(Temporary);
            throw Exception("Cannot write " + FileName);
        }
    }
    std::filesystem::rename(Temporary, FileName);
}

TLinearBitmap ReadImage(const std::string& FileName)
{
    if (IsNetpbm(FileName))
        return ReadNetpbm(FileName);
    TLinearBitmap Image;
    Image.LoadFromFile(FileName);
    return Image;
}

void WriteImage(const std::string& FileName, TLinearBitmap& Image)
{
    if (IsNetpbm(FileName))
        WriteNetpbm(FileName, Image);
    else
        Image.SaveToFile(FileName);
}

// Runs Operation on three fresh copies of Image, keeps the last result and prints the
// best time: the first run also pays for first touches of new memory, which programs
// timed in a loop (Pillow in Python) do not see after their first call either.
void Timed(const std::string& Label, TLinearBitmap& Image, const std::function<void(TLinearBitmap&)>& Operation)
{
    double Best = 0;
    TLinearBitmap Work;
    for (int Run = 0; Run < 3; ++Run) {
        Work.Assign(Image);
        const auto Start = std::chrono::steady_clock::now();
        Operation(Work);
        const std::chrono::duration<double, std::milli> Elapsed = std::chrono::steady_clock::now() - Start;
        Best = Run == 0 ? Elapsed.count() : std::min(Best, Elapsed.count());
    }
    Image.TakeOver(Work);
    std::printf("%s: %.2f ms, %d threads\n", Label.c_str(), Best, tavrolin::ProcessorCount());
}

int UsageError(const char* Usage)
{
    std::fprintf(stderr, "usage: tavrolin-bench %s\n", Usage);
    return 2;
}

constexpr const char* ResizeUsage = "resize IN OUT WxH [--lanczos] [--gamma G] [--threads N]";
constexpr const char* FilterUsage = "filter IN OUT autocolor|noise|contrast [--threads N]";

int RunResize(const std::vector<std::string>& Arguments)
{
    if (Arguments.size() < 3)
        return UsageError(ResizeUsage);
    const std::string& Size = Arguments[2];
    const std::size_t Cross = Size.find('x');
    if (Cross == std::string::npos)
        return UsageError(ResizeUsage);
    const int Width = ParseNumber(Size.substr(0, Cross), "width");
    const int Height = ParseNumber(Size.substr(Cross + 1), "height");
    bool Lanczos = false;
    float Gamma = 1.0f;
    for (std::size_t i = 3; i < Arguments.size(); ++i) {
        if (Arguments[i] == "--lanczos") {
            Lanczos = true;
        } else if (Arguments[i] == "--gamma" && i + 1 < Arguments.size()) {
            const std::string& Text = Arguments[++i];
            const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Gamma);
            if (Error != std::errc() || End != Text.data() + Text.size() || !(Gamma > 0))
                throw Exception("Invalid gamma: " + Text);
        } else if (Arguments[i] == "--threads" && i + 1 < Arguments.size()) {
            tavrolin::SetProcessorCount(ParseNumber(Arguments[++i], "thread count"));
        } else {
            return UsageError(ResizeUsage);
        }
    }
    TLinearBitmap Image = ReadImage(Arguments[0]);
    const std::string Label = std::string(Lanczos ? "lanczos " : "resize ") + std::to_string(Image.Width()) + "x" +
                              std::to_string(Image.Height()) + " to " + Size;
    Timed(Label, Image, [&](TLinearBitmap& Work) {
        if (Lanczos)
            tavrolin::ResizeLanczos(Work, Width, Height);
        else
            tavrolin::ResizeImage(Work, Width, Height, Gamma);
    });
    WriteImage(Arguments[1], Image);
    return 0;
}

int RunFilter(const std::vector<std::string>& Arguments)
{
    if (Arguments.size() < 3)
        return UsageError(FilterUsage);
    for (std::size_t i = 3; i < Arguments.size(); ++i) {
        if (Arguments[i] == "--threads" && i + 1 < Arguments.size())
            tavrolin::SetProcessorCount(ParseNumber(Arguments[++i], "thread count"));
        else
            return UsageError(FilterUsage);
    }
    const std::string& Filter = Arguments[2];
    std::function<void(TLinearBitmap&)> Operation;
    if (Filter == "autocolor")
        Operation = [](TLinearBitmap& Image) { tavrolin::AutoColorCorrect(Image); };
    else if (Filter == "noise")
        Operation = [](TLinearBitmap& Image) { tavrolin::ReduceNoise(Image, 3, 20); };
    else if (Filter == "contrast")
        Operation = [](TLinearBitmap& Image) {
            tavrolin::EnhanceLocalContrast(Image, static_cast<int>(std::lround(std::hypot(Image.Width(), Image.Height()))));
        };
    else
        return UsageError(FilterUsage);
    TLinearBitmap Image = ReadImage(Arguments[0]);
    if (Image.PixelFormat() != tavrolin::pfBGR24 && !(Image.PixelFormat() == tavrolin::pfIndexed8 && Image.IsGrayscale()))
        Image.ConvertPixelFormat(tavrolin::pfBGR24);
    Timed(Filter, Image, Operation);
    WriteImage(Arguments[1], Image);
    return 0;
}

const tavrolin::bench::TBenchCommandRegistrar ResizeCommand("resize", "IN OUT WxH [--lanczos] [--gamma G] [--threads N]",
                                                            RunResize);
const tavrolin::bench::TBenchCommandRegistrar FilterCommand("filter", "IN OUT autocolor|noise|contrast [--threads N]",
                                                            RunFilter);

}  // namespace
