// tavrolin-bench resize IN OUT WxH [--lanczos] [--gamma G] [--threads N] [--repeat N]
// tavrolin-bench filter IN OUT autocolor|noise|contrast [--threads N] [--repeat N]
// Binary PPM (P6) and PGM (P5) files with 8-bit samples are read and written here, so
// results can be compared pixel by pixel with other programs; other extensions go
// through the loader registry. The operation runs once (Repeat times with --repeat) and
// the best time of the operation alone is printed on stdout.

#include "BenchCommand.h"

#include "imaging/AdaptiveFilters.h"
#include "imaging/BitmapFilters.h"
#include "imaging/BitmapResize.h"
#include "imaging/ImageLoaders.h"
#include "imaging/IncreaseLocalContrastFilter.h"
#include "imaging/LinarBitmap.h"
#include "imaging/MultiCoreProcessing.h"
#include "streams/ReplacingFile.h"
#include "streams/Streams.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <utility>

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

// Netpbm keeps red first, the image blue first.
void SwapRedAndBlue(TLinearBitmap& Image)
{
    std::uint8_t* Pixel = Image.Pixels();
    for (std::int64_t i = 0; i < Image.Size(); i += 3)
        std::swap(Pixel[i], Pixel[i + 2]);
}

// Netpbm header: magic, width, height, maximum, separated by white space and comments,
// then one white-space character before the samples. The header is read from the first
// block of the file; the samples go into the image with one read.
constexpr std::int64_t MaxNetpbmHeader = 4096;

TLinearBitmap ReadNetpbm(const std::string& FileName)
{
    tavrolin::TFileStream File(FileName, tavrolin::faRead);
    std::string Head(static_cast<std::size_t>(std::min(MaxNetpbmHeader, File.Size())), '\0');
    File.Read(Head.data(), static_cast<std::int64_t>(Head.size()));
    std::size_t At = 0;
    const auto Token = [&] {
        while (At < Head.size() && (std::isspace(static_cast<unsigned char>(Head[At])) || Head[At] == '#')) {
            if (Head[At] == '#')
                while (At < Head.size() && Head[At] != '\n')
                    ++At;
            else
                ++At;
        }
        const std::size_t Start = At;
        while (At < Head.size() && !std::isspace(static_cast<unsigned char>(Head[At])))
            ++At;
        if (At == Head.size())
            throw Exception(FileName + ": the header is cut off or too long");
        return Head.substr(Start, At - Start);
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
    if (Width <= 0 || Height <= 0)
        throw Exception(FileName + ": invalid image size");
    // Checked before the image is made, so a header cannot ask for more memory than the file holds.
    if (File.Size() - static_cast<std::int64_t>(At) < std::int64_t(Width) * Height * (Gray ? 1 : 3))
        throw Exception(FileName + ": the file is truncated");
    TLinearBitmap Image(Width, Height, Gray ? tavrolin::pfIndexed8 : tavrolin::pfBGR24);
    File.Seek(static_cast<std::int64_t>(At));
    File.Read(Image.Pixels(), Image.Size());
    if (Gray)
        Image.SetPalette(tavrolin::GrayPalette());
    else
        SwapRedAndBlue(Image);
    return Image;
}

// The image's channels are put in file order in place, so Image is left in that order.
void WriteNetpbm(tavrolin::TBaseStream& Stream, TLinearBitmap& Image)
{
    const bool Gray = Image.PixelFormat() == tavrolin::pfIndexed8 && Image.IsGrayscale();
    if (!Gray) {
        Image.ConvertPixelFormat(tavrolin::pfBGR24);
        SwapRedAndBlue(Image);
    }
    const std::string Header = std::string(Gray ? "P5" : "P6") + "\n" + std::to_string(Image.Width()) + " " +
                               std::to_string(Image.Height()) + "\n255\n";
    Stream.Write(Header.data(), static_cast<std::int64_t>(Header.size()));
    Stream.Write(Image.Pixels(), Image.Size());
}

TLinearBitmap ReadImage(const std::string& FileName)
{
    if (IsNetpbm(FileName))
        return ReadNetpbm(FileName);
    TLinearBitmap Image;
    Image.LoadFromFile(FileName);
    return Image;
}

// Written to a new file that replaces FileName only when complete (a link there is
// followed to its file, never replaced by ours), so a failed write leaves no damaged file.
void WriteImage(const std::string& FileName, TLinearBitmap& Image)
{
    tavrolin::TReplacingFile File(FileName);
    if (IsNetpbm(FileName))
        WriteNetpbm(File.Stream(), Image);
    else
        Image.SaveToStream(File.Stream(), tavrolin::GetFileExtension(FileName));
    File.Commit();
}

// Runs Operation once on Image, or Repeat times on fresh copies of it (keeping the last
// result), and prints the best time of the operation alone. With one run a whole-process
// time is the program's; repeated runs leave out the first touches of new memory, which
// programs timed in a loop (Pillow in Python) do not see after their first call either.
void Timed(const std::string& Label, TLinearBitmap& Image, int Repeat,
           const std::function<void(TLinearBitmap&)>& Operation)
{
    double Best = 0;
    TLinearBitmap Original;
    if (Repeat > 1)
        Original.Assign(Image);
    for (int Run = 0; Run < Repeat; ++Run) {
        if (Run > 0)
            Image.Assign(Original);
        const auto Start = std::chrono::steady_clock::now();
        Operation(Image);
        const std::chrono::duration<double, std::milli> Elapsed = std::chrono::steady_clock::now() - Start;
        Best = Run == 0 ? Elapsed.count() : std::min(Best, Elapsed.count());
    }
    std::printf("%s: %.2f ms, %d threads\n", Label.c_str(), Best, tavrolin::ProcessorCount());
}

int UsageError(const char* Command, const char* Arguments)
{
    std::fprintf(stderr, "usage: tavrolin-bench %s %s\n", Command, Arguments);
    return 2;
}

constexpr const char* ResizeArguments = "IN OUT WxH [--lanczos] [--gamma G] [--threads N] [--repeat N]";
constexpr const char* FilterArguments = "IN OUT autocolor|noise|contrast [--threads N] [--repeat N]";

// --threads N and --repeat N, shared by both commands; false for anything else.
bool ParseCommonOption(const std::vector<std::string>& Arguments, std::size_t& i, int& Repeat)
{
    if (i + 1 >= Arguments.size())
        return false;
    if (Arguments[i] == "--threads") {
        tavrolin::SetProcessorCount(ParseNumber(Arguments[++i], "thread count"));
        return true;
    }
    if (Arguments[i] == "--repeat") {
        Repeat = ParseNumber(Arguments[++i], "repeat count");
        if (Repeat < 1)
            throw Exception("Invalid repeat count: " + Arguments[i]);
        return true;
    }
    return false;
}

int RunResize(const std::vector<std::string>& Arguments)
{
    if (Arguments.size() < 3)
        return UsageError("resize", ResizeArguments);
    const std::string& Size = Arguments[2];
    const std::size_t Cross = Size.find('x');
    if (Cross == std::string::npos)
        return UsageError("resize", ResizeArguments);
    const int Width = ParseNumber(Size.substr(0, Cross), "width");
    const int Height = ParseNumber(Size.substr(Cross + 1), "height");
    bool Lanczos = false;
    float Gamma = 1.0f;
    int Repeat = 1;
    for (std::size_t i = 3; i < Arguments.size(); ++i) {
        if (Arguments[i] == "--lanczos") {
            Lanczos = true;
        } else if (Arguments[i] == "--gamma" && i + 1 < Arguments.size()) {
            const std::string& Text = Arguments[++i];
            const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Gamma);
            if (Error != std::errc() || End != Text.data() + Text.size() || !(Gamma > 0))
                throw Exception("Invalid gamma: " + Text);
        } else if (!ParseCommonOption(Arguments, i, Repeat)) {
            return UsageError("resize", ResizeArguments);
        }
    }
    TLinearBitmap Image = ReadImage(Arguments[0]);
    const std::string Label = std::string(Lanczos ? "lanczos " : "resize ") + std::to_string(Image.Width()) + "x" +
                              std::to_string(Image.Height()) + " to " + Size;
    Timed(Label, Image, Repeat, [&](TLinearBitmap& Work) {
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
        return UsageError("filter", FilterArguments);
    int Repeat = 1;
    for (std::size_t i = 3; i < Arguments.size(); ++i)
        if (!ParseCommonOption(Arguments, i, Repeat))
            return UsageError("filter", FilterArguments);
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
        return UsageError("filter", FilterArguments);
    TLinearBitmap Image = ReadImage(Arguments[0]);
    if (Image.PixelFormat() != tavrolin::pfBGR24 && !(Image.PixelFormat() == tavrolin::pfIndexed8 && Image.IsGrayscale()))
        Image.ConvertPixelFormat(tavrolin::pfBGR24);
    Timed(Filter, Image, Repeat, Operation);
    WriteImage(Arguments[1], Image);
    return 0;
}

const tavrolin::bench::TBenchCommandRegistrar ResizeCommand("resize", ResizeArguments, RunResize);
const tavrolin::bench::TBenchCommandRegistrar FilterCommand("filter", FilterArguments, RunFilter);

}  // namespace
