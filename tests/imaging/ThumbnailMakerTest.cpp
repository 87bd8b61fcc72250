// List thumbnails: geometry and orientation, the freedesktop cache (written, read back,
// ignored when stale), installed thumbnailers run with an argument list and a time
// limit, and the worker pool.

#include "support/PhotoFixture.h"
#include "support/TempDir.h"

#include "imaging/ThumbnailCache.h"
#include "imaging/ThumbnailMaker.h"
#include "imaging/Thumbnailers.h"
#include "platform/FileSystem.h"

#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

namespace tavrolin::test {
namespace {

constexpr TColor ListColor = 0x00CC8844;

// Points the cache and the data folders at a temporary folder for one test.
struct TDesktopFolders {
    TTempDir Dir;
    QByteArray OldCache = qgetenv("XDG_CACHE_HOME"), OldData = qgetenv("XDG_DATA_HOME"), OldDirs = qgetenv("XDG_DATA_DIRS");
    TDesktopFolders()
    {
        qputenv("XDG_CACHE_HOME", QByteArray::fromStdString((Dir / "cache").string()));
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString((Dir / "data").string()));
        // The MIME database stays reachable in the system folder.
        qputenv("XDG_DATA_DIRS", "/usr/share");
        ReloadThumbnailers();
    }
    ~TDesktopFolders()
    {
        qputenv("XDG_CACHE_HOME", OldCache);
        qputenv("XDG_DATA_HOME", OldData);
        qputenv("XDG_DATA_DIRS", OldDirs);
        ReloadThumbnailers();
    }
};

bool IsListColor(const TLinearBitmap& Image, int X, int Y)
{
    const std::uint8_t* P = Image.PixelAddress(X, Y);
    return P[0] == BlueOf(ListColor) && P[1] == GreenOf(ListColor) && P[2] == RedOf(ListColor);
}

// The rows and columns of the square that hold picture rather than list colour.
QRect PictureArea(const TLinearBitmap& Image)
{
    QRect Area;
    for (int Y = 0; Y < Image.Height(); ++Y)
        for (int X = 0; X < Image.Width(); ++X)
            if (!IsListColor(Image, X, Y))
                Area |= QRect(X, Y, 1, 1);
    return Area;
}

TEST(ThumbnailMaker, PicturesAreFittedAndCentredUpright)
{
    TDesktopFolders Folders;
    TPhotoExif Turned;
    Turned.Orientation = 6;
    struct TCase {
        const char* Name;
        int W, H;
        TPhotoExif Exif;
        QRect Area;
    };
    const TCase Cases[] = {
        {"large.jpg", 4000, 3000, {}, QRect(0, 20, 160, 120)},   // 1/8 scale, 20-pixel bands
        {"small.jpg", 100, 50, {}, QRect(30, 55, 100, 50)},      // never enlarged
        {"turned.jpg", 400, 200, Turned, QRect(40, 0, 80, 160)}, // shown upright: portrait
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const auto File = MakePhoto(Folders.Dir / Case.Name, Case.W, Case.H, Case.Exif);
        TThumbnailOptions Options;
        Options.Background = ListColor;
        Options.UseCache = false;
        TLinearBitmap Thumbnail;
        ASSERT_TRUE(MakeThumbnail(File.string(), Options, Thumbnail));
        EXPECT_EQ(Thumbnail.Width(), 160);
        EXPECT_EQ(Thumbnail.Height(), 160);
        EXPECT_EQ(PictureArea(Thumbnail), Case.Area);
    }
    TThumbnailOptions Options;
    TLinearBitmap Thumbnail;
    EXPECT_FALSE(MakeThumbnail(Folders.Dir.Path().string(), Options, Thumbnail));
    EXPECT_FALSE(MakeThumbnail((Folders.Dir / "missing.jpg").string(), Options, Thumbnail));
    EXPECT_FALSE(MakeThumbnail(Folders.Dir.WriteFile("broken.png", "not a png").string(), Options, Thumbnail));
}

TEST(ThumbnailMaker, TheDesktopCacheIsWrittenReadAndCheckedByTime)
{
    TDesktopFolders Folders;
    const auto File = MakePhoto(Folders.Dir / "photo one.jpg", 800, 600);
    TThumbnailOptions Options;
    Options.Background = ListColor;
    TLinearBitmap Thumbnail;
    ASSERT_TRUE(MakeThumbnail(File.string(), Options, Thumbnail));

    const QString Cached = CachedThumbnailPath(File.string(), ThumbnailClassFor(160));
    EXPECT_TRUE(Cached.contains(QStringLiteral("/cache/thumbnails/large/")));
    const QImage Stored(Cached);
    EXPECT_EQ(Stored.text(QStringLiteral("Thumb::URI")), FileUri(File.string()));
    EXPECT_TRUE(FileUri(File.string()).endsWith(QStringLiteral("/photo%20one.jpg")));
    EXPECT_EQ(Stored.size(), QSize(256, 192));
    EXPECT_EQ(ReadFileStatus(Cached.toStdString()).Mode & 0777, 0600u);

    // A planted cache entry shows that the cache is read: all red.
    QImage Red(256, 192, QImage::Format_RGB32);
    Red.fill(Qt::red);
    ASSERT_TRUE(WriteCachedThumbnail(File.string(), 160, Red));
    ASSERT_TRUE(MakeThumbnail(File.string(), Options, Thumbnail));
    const std::uint8_t* Middle = Thumbnail.PixelAddress(80, 80);
    EXPECT_EQ(Middle[2], 255);
    EXPECT_EQ(Middle[1], 0);

    // A new modification time makes the entry stale: the photo is decoded again.
    SetModifiedTime(File.string(), ReadFileStatus(File.string()).ModifiedNs + 5000000000LL);
    ASSERT_TRUE(MakeThumbnail(File.string(), Options, Thumbnail));
    Middle = Thumbnail.PixelAddress(80, 80);
    EXPECT_NE(Middle[1], 0);
}

TEST(ThumbnailMaker, InstalledThumbnailersRunWithAnArgumentListAndATimeLimit)
{
    TDesktopFolders Folders;
    const auto Script = Folders.Dir.WriteFile("thumb.py",
        "import sys\nfrom PIL import Image\n"
        "size, source, out = int(sys.argv[1]), sys.argv[2], sys.argv[3]\n"
        "assert source.endswith('clip $(touch pwned).mp4'), source\n"
        "Image.new('RGB', (size, size * 9 // 16), (0, 0, 255)).save(out, 'PNG')\n");
    Folders.Dir.WriteFile("data/thumbnailers/test.thumbnailer",
        "[Thumbnailer Entry]\nTryExec=/usr/bin/python3\nExec=/usr/bin/python3 " + Script.string() +
        " %s %i %o\nMimeType=video/mp4;\n");
    Folders.Dir.WriteFile("data/thumbnailers/slow.thumbnailer",
        "[Thumbnailer Entry]\nExec=/bin/sleep 30 %i\nMimeType=video/x-matroska;\n");
    ReloadThumbnailers();
    ASSERT_GE(InstalledThumbnailers().size(), 2u);

    // An MP4 file (by its header) whose name a shell would take apart.
    const auto Clip = Folders.Dir.WriteFile("clip $(touch pwned).mp4",
        std::string("\0\0\0\x18" "ftypmp42\0\0\0\0mp42isom", 24));
    TThumbnailOptions Options;
    Options.Background = ListColor;
    TLinearBitmap Thumbnail;
    ASSERT_TRUE(MakeThumbnail(Clip.string(), Options, Thumbnail));
    EXPECT_EQ(PictureArea(Thumbnail), QRect(0, 35, 160, 90));
    EXPECT_FALSE(std::filesystem::exists(Folders.Dir / "pwned"));

    const auto Slow = Folders.Dir.WriteFile("slow.mkv", std::string("\x1A\x45\xDF\xA3", 4) + "matroska");
    const auto Start = std::chrono::steady_clock::now();
    EXPECT_TRUE(RunThumbnailer(Slow.string(), 128, std::chrono::milliseconds(300)).isNull());
    EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::seconds(5));
}

TEST(ThumbnailMaker, ExecLinesSplitAsDesktopEntries)
{
    struct TCase {
        const char* Exec;
        std::vector<std::string> Words;
        bool Valid;
    };
    const TCase Cases[] = {
        {"/usr/bin/thumb -s %s %u %o", {"/usr/bin/thumb", "-s", "%s", "%u", "%o"}, true},
        {"\"/opt/my thumb\" \"a \\\"b\\\"\" %i", {"/opt/my thumb", "a \"b\"", "%i"}, true},
        {"thumb \"unclosed", {}, false},
        {"   ", {}, false},
    };
    for (const TCase& Case : Cases) {
        std::vector<std::string> Words;
        EXPECT_EQ(SplitExecLine(Case.Exec, Words), Case.Valid) << Case.Exec;
        if (Case.Valid) {
            EXPECT_EQ(Words, Case.Words) << Case.Exec;
        }
    }
}

TEST(ThumbnailMaker, WorkersMakeEveryRequestOnce)
{
    TDesktopFolders Folders;
    std::vector<std::string> Files;
    for (int I = 0; I < 12; ++I)
        Files.push_back(MakePhoto(Folders.Dir / ("p" + std::to_string(I) + ".jpg"), 200 + I, 150).string());
    TThumbnailOptions Options;
    Options.UseCache = false;
    std::mutex Lock;
    std::vector<std::string> Done;
    {
        TThumbnailMaker Maker(Options, 3, [&](const std::string& File, std::shared_ptr<TLinearBitmap> Thumbnail) {
            const std::lock_guard<std::mutex> Guard(Lock);
            Done.push_back(File);
            EXPECT_TRUE(Thumbnail && Thumbnail->Width() == 160) << File;
        });
        for (const std::string& File : Files)
            Maker.Request(File, false);
        Maker.Request(Files.back(), true);  // already waiting: moved forward, not doubled
        Maker.WaitIdle();
    }
    std::sort(Done.begin(), Done.end());
    std::vector<std::string> Expected = Files;
    std::sort(Expected.begin(), Expected.end());
    EXPECT_EQ(Done, Expected);
}

}  // namespace
}  // namespace tavrolin::test
