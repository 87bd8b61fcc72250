// The background loader: newest request wins, read-ahead and the 4-entry cache seen
// through the decode counter, invalidation by the file's time, EXIF orientation,
// retries of a file that appears late, and scaled JPEG decoding.

#include "support/PhotoFixture.h"
#include "support/TempDir.h"

#include "imaging/ImageDecode.h"
#include "imaging/ImageLoader.h"
#include "platform/FileSystem.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>

#include <gtest/gtest.h>

#include <thread>

namespace tavrolin::test {
namespace {

// The receiver's side: every result in arrival order.
struct TReceiver {
    QObject Context;
    std::vector<TImageResult> Results;
    TImageLoader Loader{&Context, [this](const TImageResult& Result) { Results.push_back(Result); }};

    // Runs the event loop until Condition holds or 20 s have passed.
    template <typename TCondition>
    bool WaitFor(TCondition Condition)
    {
        QElapsedTimer Timer;
        Timer.start();
        while (!Condition()) {
            if (Timer.elapsed() > 20000)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    bool WaitForResults(std::size_t Count)
    {
        return WaitFor([&] { return Results.size() >= Count; });
    }
    void Settle()
    {
        for (int I = 0; I < 20; ++I) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
};

TImageRequest Request(const std::filesystem::path& File, const std::filesystem::path& Prefetch = {})
{
    TImageRequest Result;
    Result.FileName = File.string();
    Result.PrefetchFile = Prefetch.string();
    Result.TargetWidth = 400;
    Result.TargetHeight = 300;
    return Result;
}

TEST(ImageLoader, NewestRequestWinsAndTheOlderIsNotCached)
{
    TTempDir Dir;
    const auto Big = MakePhoto(Dir / "big.jpg", 3000, 2000);
    const auto Small = MakePhoto(Dir / "small.jpg", 200, 100);
    TReceiver Receiver;
    Receiver.Loader.RequestImage(Request(Big));
    Receiver.Loader.RequestImage(Request(Small));
    ASSERT_TRUE(Receiver.WaitForResults(1));
    Receiver.Settle();
    ASSERT_EQ(Receiver.Results.size(), 1u);
    EXPECT_EQ(Receiver.Results[0].FileName, Small.string());
    ASSERT_TRUE(Receiver.Results[0].Image);
    const int Decodes = Receiver.Loader.DecodeCount();
    Receiver.Loader.RequestImage(Request(Big));
    ASSERT_TRUE(Receiver.WaitForResults(2));
    EXPECT_FALSE(Receiver.Results[1].FromCache);
    EXPECT_EQ(Receiver.Loader.DecodeCount(), Decodes + 1);
}

TEST(ImageLoader, SteppingWithReadAheadShowsFromTheCache)
{
    TTempDir Dir;
    std::vector<std::filesystem::path> Files;
    for (int I = 0; I < 6; ++I)
        Files.push_back(MakePhoto(Dir / ("p" + std::to_string(I) + ".jpg"), 320 + I * 16, 240));
    TReceiver Receiver;
    Receiver.Loader.RequestImage(Request(Files[0], Files[1]));
    ASSERT_TRUE(Receiver.WaitForResults(1));
    EXPECT_FALSE(Receiver.Results[0].FromCache);
    for (std::size_t I = 1; I < Files.size(); ++I) {
        SCOPED_TRACE(I);
        // Wait until the read-ahead of file I is in the cache.
        ASSERT_TRUE(Receiver.WaitFor([&] { return Receiver.Loader.CachedCount() == int(I) + 1; }));
        Receiver.Loader.RequestImage(Request(Files[I], I + 1 < Files.size() ? Files[I + 1] : std::filesystem::path()));
        ASSERT_TRUE(Receiver.WaitForResults(I + 1));
        EXPECT_TRUE(Receiver.Results[I].FromCache) << I;
        EXPECT_EQ(Receiver.Results[I].FileName, Files[I].string());
    }
    Receiver.Settle();
    EXPECT_EQ(Receiver.Loader.DecodeCount(), int(Files.size()));
    // Only the last 4 are kept: the first one is decoded again.
    Receiver.Loader.RequestImage(Request(Files[0]));
    ASSERT_TRUE(Receiver.WaitForResults(Files.size() + 1));
    EXPECT_FALSE(Receiver.Results.back().FromCache);
}

TEST(ImageLoader, CacheKeysOnSizeAndChecksTheFileTime)
{
    TTempDir Dir;
    const auto File = MakePhoto(Dir / "photo.jpg", 640, 480);
    TReceiver Receiver;
    Receiver.Loader.RequestImage(Request(File));
    ASSERT_TRUE(Receiver.WaitForResults(1));
    Receiver.Loader.RequestImage(Request(File));
    ASSERT_TRUE(Receiver.WaitForResults(2));
    EXPECT_TRUE(Receiver.Results[1].FromCache);

    TImageRequest Larger = Request(File);
    Larger.TargetWidth = 600;
    Receiver.Loader.RequestImage(Larger);
    ASSERT_TRUE(Receiver.WaitForResults(3));
    EXPECT_FALSE(Receiver.Results[2].FromCache);

    const TFileStatus Status = ReadFileStatus(File.string());
    SetModifiedTime(File.string(), Status.ModifiedNs + 2000000000);
    Receiver.Loader.RequestImage(Request(File));
    ASSERT_TRUE(Receiver.WaitForResults(4));
    EXPECT_FALSE(Receiver.Results[3].FromCache);
    EXPECT_EQ(Receiver.Loader.DecodeCount(), 3);
}

TEST(ImageLoader, OrientationTurnsThePictureAndTheInfoGivesTheStoredSize)
{
    TTempDir Dir;
    TPhotoExif Exif;
    Exif.Orientation = 6;
    Exif.Make = "Maker";
    const auto File = MakePhoto(Dir / "turned.jpg", 64, 48, Exif);
    TReceiver Receiver;
    TImageRequest Full = Request(File);
    Full.TargetWidth = Full.TargetHeight = 0;
    Receiver.Loader.RequestImage(Full);
    ASSERT_TRUE(Receiver.WaitForResults(1));
    const TImageResult& Result = Receiver.Results[0];
    ASSERT_TRUE(Result.Image) << Result.ErrorText;
    EXPECT_EQ(Result.Image->Width(), 48);
    EXPECT_EQ(Result.Image->Height(), 64);
    EXPECT_EQ(Result.InfoText, "Dimensions: 64 x 48, Maker");
    // Clockwise: the stored top-left corner (dark blue, green 0) is now at the top right.
    const std::uint8_t* TopRight = Result.Image->PixelAddress(47, 0);
    EXPECT_LT(TopRight[0], 40);
    EXPECT_LT(TopRight[1], 40);
}

TEST(ImageLoader, AFileThatAppearsLateIsShownAfterRetries)
{
    TTempDir Dir;
    const auto File = Dir / "late.jpg";
    TReceiver Receiver;
    Receiver.Loader.RequestImage(Request(File));
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    MakePhoto(Dir / "late.tmp", 100, 80);
    std::filesystem::rename(Dir / "late.tmp", File);
    ASSERT_TRUE(Receiver.WaitForResults(1));
    EXPECT_TRUE(Receiver.Results[0].Image) << Receiver.Results[0].ErrorText;
    EXPECT_EQ(Receiver.Results[0].ErrorText, "");
}

TEST(ImageLoader, AskingForTheFileBeingReadAheadTakesThatWorkOver)
{
    TTempDir Dir;
    const auto First = MakePhoto(Dir / "first.jpg", 100, 80);
    const auto Second = MakePhoto(Dir / "second.jpg", 3000, 2000);
    TReceiver Receiver;
    Receiver.Loader.RequestImage(Request(First, Second));
    ASSERT_TRUE(Receiver.WaitForResults(1));
    ASSERT_TRUE(Receiver.WaitFor([&] { return Receiver.Loader.DecodeCount() == 2; }));
    Receiver.Loader.RequestImage(Request(Second));
    ASSERT_TRUE(Receiver.WaitForResults(2));
    EXPECT_EQ(Receiver.Results[1].FileName, Second.string());
    EXPECT_TRUE(Receiver.Results[1].Image);
    Receiver.Settle();
    EXPECT_EQ(Receiver.Loader.DecodeCount(), 2);
}

TEST(ImageLoader, CancellingTheShownRequestKeepsTheReadAhead)
{
    TTempDir Dir;
    const auto First = MakePhoto(Dir / "first.jpg", 100, 80);
    const auto Second = MakePhoto(Dir / "second.jpg", 120, 80);
    TReceiver Receiver;
    Receiver.Loader.RequestImage(Request(First, Second));
    ASSERT_TRUE(Receiver.WaitForResults(1));
    // The viewer clears its other views when a picture arrives, which cancels the request.
    Receiver.Loader.CancelRequest();
    ASSERT_TRUE(Receiver.WaitFor([&] { return Receiver.Loader.CachedCount() == 2; }));
    Receiver.Loader.RequestImage(Request(Second));
    ASSERT_TRUE(Receiver.WaitForResults(2));
    EXPECT_TRUE(Receiver.Results[1].FromCache);
}

TEST(ImageLoader, DamagedFilesGiveTheDecoderMessage)
{
    TTempDir Dir;
    const auto File = Dir.WriteFile("broken.jpg", std::string("\xFF\xD8\xFF\xE0 not really", 15));
    TReceiver Receiver;
    Receiver.Loader.SetRetryDelay(std::chrono::milliseconds(10));
    Receiver.Loader.RequestImage(Request(File));
    Receiver.Loader.RequestImage(Request(Dir / "missing.jpg"));
    ASSERT_TRUE(Receiver.WaitForResults(1));
    EXPECT_FALSE(Receiver.Results[0].Image);
    EXPECT_NE(Receiver.Results[0].ErrorText, "");
    Receiver.Loader.RequestImage(Request(File));
    ASSERT_TRUE(Receiver.WaitForResults(2));
    EXPECT_FALSE(Receiver.Results[1].Image);
    EXPECT_NE(Receiver.Results[1].ErrorText, "");
}

TEST(ImageDecode, JpegDecodesAtTheSmallestCoveringScale)
{
    TTempDir Dir;
    const auto File = MakePhoto(Dir / "large.jpg", 4000, 3000);
    struct TCase {
        int MaxWidth, MaxHeight, Width, Height;
    };
    for (const TCase& Case : {TCase{160, 160, 500, 375}, TCase{600, 400, 1000, 750}, TCase{INT_MAX, INT_MAX, 4000, 3000}}) {
        TDecodeRequest Decode;
        Decode.MaxWidth = Case.MaxWidth;
        Decode.MaxHeight = Case.MaxHeight;
        TDecodedImage Result;
        DecodeImageFile(File.string(), Decode, Result);
        EXPECT_EQ(Result.Image.Width(), Case.Width);
        EXPECT_EQ(Result.Image.Height(), Case.Height);
        EXPECT_EQ(Result.InfoText, "Dimensions: 4000 x 3000");
    }
}

}  // namespace
}  // namespace tavrolin::test
