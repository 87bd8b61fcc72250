// tavrolin-bench exif FILE
// tavrolin-bench jpeg-rotate IN OUT left|right
// tavrolin-bench jpeg-crop IN OUT X,Y,W,H
// tavrolin-bench image-next WxH FILE... (steps through the files as the viewer does)
// tavrolin-bench thumbnails OUTDIR FILE... [--size N] [--threads N] [--visible N]
// The EXIF fields the viewer uses, and the viewer's lossless JPEG rotation and crop on
// files (the EXIF orientation honoured, the EXIF block fixed, OUT replaced only when
// complete). The rotate and crop commands print the time of the operation in
// milliseconds on stdout. image-next shows each file at the window size WxH with the
// next one read ahead, waits until that read-ahead is done (the user looking at the
// picture), then asks for the next and prints the milliseconds from that request to the
// result in the window thread, one line per step, and the largest. thumbnails makes the
// file list's thumbnails (160 px squares by default, orientation applied, without the
// desktop's thumbnail cache) on worker threads, the first --visible files (default 20,
// the rows on screen) first, and writes OUTDIR/NAME.png for each; it prints when the
// visible ones and when all were done.

#include "BenchCommand.h"

#include "imaging/ExifReader.h"
#include "imaging/ImageLoader.h"
#include "imaging/ThumbnailMaker.h"
#include "imaging/LinarBitmap.h"
#include "viewer/LosslessJPEG.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include <QCoreApplication>
#include <QObject>

namespace {

double MillisecondsSince(std::chrono::steady_clock::time_point Start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start).count();
}

int Exif(const std::vector<std::string>& Arguments)
{
    if (Arguments.size() != 1) {
        std::fprintf(stderr, "usage: tavrolin-bench exif FILE\n");
        return 2;
    }
    tavrolin::TExifData Data;
    if (!tavrolin::ReadExifFile(Arguments[0], Data)) {
        std::fprintf(stderr, "%s: no EXIF data\n", Arguments[0].c_str());
        return 1;
    }
    auto Line = [](const char* Name, const std::string& Value) {
        if (!Value.empty())
            std::printf("%s\t%s\n", Name, Value.c_str());
    };
    Line("DateTaken", Data.DateTaken);
    Line("Orientation", Data.Orientation ? std::to_string(Data.Orientation) : std::string());
    Line("Make", Data.CameraMake);
    Line("Model", Data.CameraModel);
    Line("ExposureTime", Data.ExposureTime);
    Line("FNumber", Data.FNumber);
    Line("ISO", Data.ISOSpeed);
    Line("FocalLength", Data.FocalLength);
    if (Data.HasGPS) {
        Line("Latitude", tavrolin::FormatDegrees(Data.Latitude));
        Line("Longitude", tavrolin::FormatDegrees(Data.Longitude));
    }
    Line("PixelWidth", Data.PixelWidth ? std::to_string(Data.PixelWidth) : std::string());
    Line("PixelHeight", Data.PixelHeight ? std::to_string(Data.PixelHeight) : std::string());
    Line("ThumbnailBytes", Data.Thumbnail.empty() ? std::string() : std::to_string(Data.Thumbnail.size()));
    Line("Summary", tavrolin::ExifSummary(Data));
    return 0;
}

int Rotate(const std::vector<std::string>& Arguments)
{
    if (Arguments.size() != 3 || (Arguments[2] != "left" && Arguments[2] != "right")) {
        std::fprintf(stderr, "usage: tavrolin-bench jpeg-rotate IN OUT left|right\n");
        return 2;
    }
    const auto Start = std::chrono::steady_clock::now();
    tavrolin::RotateJPEGFile(Arguments[0], Arguments[1], Arguments[2] == "left");
    std::printf("%.3f\n", MillisecondsSince(Start));
    return 0;
}

bool ParseRegion(const std::string& Text, int (&Values)[4])
{
    const char* P = Text.data();
    const char* End = P + Text.size();
    for (int I = 0; I < 4; ++I) {
        const auto Result = std::from_chars(P, End, Values[I]);
        if (Result.ec != std::errc() || Values[I] < 0)
            return false;
        P = Result.ptr;
        if (I < 3) {
            if (P == End || *P != ',')
                return false;
            ++P;
        }
    }
    return P == End && Values[2] > 0 && Values[3] > 0;
}

int Crop(const std::vector<std::string>& Arguments)
{
    int Region[4];
    if (Arguments.size() != 3 || !ParseRegion(Arguments[2], Region)) {
        std::fprintf(stderr, "usage: tavrolin-bench jpeg-crop IN OUT X,Y,W,H\n");
        return 2;
    }
    const auto Start = std::chrono::steady_clock::now();
    tavrolin::CropJPEGFile(Arguments[0], Arguments[1], Region[0], Region[1], Region[2], Region[3]);
    std::printf("%.3f\n", MillisecondsSince(Start));
    return 0;
}

int ImageNext(const std::vector<std::string>& Arguments)
{
    int Width = 0, Height = 0;
    if (Arguments.size() < 3 || std::sscanf(Arguments[0].c_str(), "%dx%d", &Width, &Height) != 2 || Width <= 0 ||
        Height <= 0) {
        std::fprintf(stderr, "usage: tavrolin-bench image-next WxH FILE...\n");
        return 2;
    }
    std::unique_ptr<QCoreApplication> Application;
    static int ArgumentCount = 1;
    static char Name[] = "tavrolin-bench";
    static char* ArgumentValues[] = {Name, nullptr};
    if (!QCoreApplication::instance())
        Application = std::make_unique<QCoreApplication>(ArgumentCount, ArgumentValues);
    QObject Window;
    int Results = 0;
    std::string Error;
    tavrolin::TImageLoader Loader(&Window, [&](const tavrolin::TImageResult& Result) {
        ++Results;
        if (!Result.Image)
            Error = Result.ErrorText;
    });
    auto WaitUntil = [](auto Condition) {
        while (!Condition()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    };
    double Worst = 0;
    for (std::size_t I = 1; I < Arguments.size(); ++I) {
        tavrolin::TImageRequest Request;
        Request.FileName = Arguments[I];
        Request.PrefetchFile = I + 1 < Arguments.size() ? Arguments[I + 1] : std::string();
        Request.TargetWidth = Width;
        Request.TargetHeight = Height;
        const int Before = Results;
        const auto Start = std::chrono::steady_clock::now();
        Loader.RequestImage(Request);
        WaitUntil([&] { return Results > Before; });
        const double Elapsed = MillisecondsSince(Start);
        if (!Error.empty()) {
            std::fprintf(stderr, "%s: %s\n", Arguments[I].c_str(), Error.c_str());
            return 1;
        }
        std::printf("%s\t%.3f\n", Arguments[I].c_str(), Elapsed);
        if (I > 1)
            Worst = std::max(Worst, Elapsed);
        const int Cached = Loader.CachedCount();
        if (!Request.PrefetchFile.empty())
            WaitUntil([&] { return Loader.CachedCount() > Cached; });
    }
    std::printf("worst next\t%.3f\n", Worst);
    return 0;
}

bool ParseCount(const std::string& Text, int& Value)
{
    const auto Result = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
    return Result.ec == std::errc() && Result.ptr == Text.data() + Text.size() && Value > 0;
}

int Thumbnails(const std::vector<std::string>& Arguments)
{
    tavrolin::TThumbnailOptions Options;
    Options.UseCache = false;
    int Threads = 0, Visible = 20;
    std::vector<std::string> Files;
    bool Valid = Arguments.size() >= 2;
    for (std::size_t I = 1; Valid && I < Arguments.size(); ++I) {
        const std::string& Word = Arguments[I];
        if (Word == "--size" || Word == "--threads" || Word == "--visible") {
            int& Target = Word == "--size" ? Options.Size : Word == "--threads" ? Threads : Visible;
            Valid = I + 1 < Arguments.size() && ParseCount(Arguments[++I], Target);
        } else {
            Files.push_back(Word);
        }
    }
    if (!Valid || Files.empty() || Options.Size > 4096) {
        std::fprintf(stderr, "usage: tavrolin-bench thumbnails OUTDIR FILE... [--size N] [--threads N] [--visible N]\n");
        return 2;
    }
    const std::string Folder = Arguments[0];
    std::atomic<int> VisibleLeft{std::min<int>(Visible, int(Files.size()))};
    std::atomic<int> Failed{0};
    std::mutex Print;
    std::set<std::string> VisibleFiles(Files.begin(), Files.begin() + VisibleLeft.load());
    const auto Start = std::chrono::steady_clock::now();
    double VisibleDone = 0;
    {
        tavrolin::TThumbnailMaker Maker(Options, Threads, [&](const std::string& File, std::shared_ptr<tavrolin::TLinearBitmap> Thumbnail) {
            const std::size_t Slash = File.find_last_of('/');
            const std::string Name = Slash == std::string::npos ? File : File.substr(Slash + 1);
            try {
                if (!Thumbnail)
                    throw tavrolin::Exception("no thumbnail");
                Thumbnail->SaveToFile(Folder + "/" + Name + ".png");
            } catch (const std::exception& Error) {
                const std::lock_guard<std::mutex> Guard(Print);
                std::fprintf(stderr, "%s: %s\n", File.c_str(), Error.what());
                ++Failed;
            }
            if (VisibleFiles.count(File) && --VisibleLeft == 0) {
                const std::lock_guard<std::mutex> Guard(Print);
                VisibleDone = MillisecondsSince(Start);
            }
        });
        for (std::size_t I = 0; I < Files.size(); ++I)
            Maker.Request(Files[I], false);
        Maker.WaitIdle();
    }
    std::printf("visible %d\t%.3f\n", std::min<int>(Visible, int(Files.size())), VisibleDone);
    std::printf("all %zu\t%.3f\n", Files.size(), MillisecondsSince(Start));
    return Failed == 0 ? 0 : 1;
}

const tavrolin::bench::TBenchCommandRegistrar ExifCommand("exif", "FILE", Exif);
const tavrolin::bench::TBenchCommandRegistrar RotateCommand("jpeg-rotate", "IN OUT left|right", Rotate);
const tavrolin::bench::TBenchCommandRegistrar CropCommand("jpeg-crop", "IN OUT X,Y,W,H", Crop);
const tavrolin::bench::TBenchCommandRegistrar ThumbnailsCommand("thumbnails", "OUTDIR FILE... [--size N] [--threads N] [--visible N]", Thumbnails);
const tavrolin::bench::TBenchCommandRegistrar NextCommand("image-next", "WxH FILE...", ImageNext);

}  // namespace
