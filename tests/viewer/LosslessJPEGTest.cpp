// Lossless JPEG rotation and crop against jpegtran: the decoded pixels equal, the
// markers kept, the EXIF block fixed, and damaged input leaving the file untouched.

#include "support/PhotoFixture.h"
#include "support/TempDir.h"

#include "imaging/ExifReader.h"
#include "imaging/JPEGCodec.h"
#include "platform/Exceptions.h"
#include "viewer/JPEGExifFixup.h"
#include "viewer/LosslessJPEG.h"

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

namespace tavrolin::test {
namespace {

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& File)
{
    const std::string Text = TTempDir::ReadFile(File);
    return std::vector<std::uint8_t>(Text.begin(), Text.end());
}

// jpegtran with the given options on In; its output goes to Out.
void Jpegtran(const QStringList& Options, const std::filesystem::path& In, const std::filesystem::path& Out)
{
    QProcess Process;
    Process.start("jpegtran", QStringList(Options) << "-copy" << "all" << "-outfile"
                                                   << QString::fromStdString(Out.string())
                                                   << QString::fromStdString(In.string()));
    ASSERT_TRUE(Process.waitForFinished(30000));
    ASSERT_EQ(Process.exitCode(), 0) << Process.readAllStandardError().toStdString();
}

struct TDecoded {
    int Width = 0, Height = 0;
    std::vector<std::uint8_t> Pixels;
};

TDecoded Decode(const std::filesystem::path& File)
{
    const std::vector<std::uint8_t> Bytes = ReadBytes(File);
    TDecoded Result;
    TJPEGHeader Header;
    DecodeJPEG(Bytes.data(), Bytes.size(), 1 << 30, 1 << 30,
               [&Result](int W, int H, bool Gray) {
                   Result.Width = W, Result.Height = H;
                   Result.Pixels.resize(std::size_t(W) * H * (Gray ? 1 : 3));
                   return Result.Pixels.data();
               },
               Header);
    return Result;
}

// The application and comment markers before the first scan, in order (the segments
// that "-copy all" keeps).
std::vector<int> Markers(const std::filesystem::path& File)
{
    const std::vector<std::uint8_t> Bytes = ReadBytes(File);
    std::vector<int> Result;
    std::size_t Position = 2;
    while (Position + 4 <= Bytes.size() && Bytes[Position] == 0xFF && Bytes[Position + 1] != 0xDA) {
        const int Marker = Bytes[Position + 1];
        if ((Marker >= 0xE0 && Marker <= 0xEF) || Marker == 0xFE)
            Result.push_back(Marker);
        Position += 2 + (std::size_t(Bytes[Position + 2]) << 8 | Bytes[Position + 3]);
    }
    return Result;
}

bool HasMarker(const std::vector<int>& List, int Marker)
{
    return std::find(List.begin(), List.end(), Marker) != List.end();
}

void ExpectSamePicture(const std::filesystem::path& Ours, const std::filesystem::path& Reference)
{
    const TDecoded A = Decode(Ours), B = Decode(Reference);
    EXPECT_EQ(A.Width, B.Width);
    EXPECT_EQ(A.Height, B.Height);
    EXPECT_TRUE(A.Pixels == B.Pixels) << "decoded pixels differ";
}

struct TRotateCase {
    int Orientation;
    bool Left;
    const char* JpegtranRotation;  // the turn of the stored picture; nullptr: none
};

TEST(LosslessJPEG, RotationEqualsJpegtranOnTheUprightPicture)
{
    // The stored picture turns by the EXIF upright turn plus the user's turn.
    const TRotateCase Cases[] = {
        {0, false, "90"}, {0, true, "270"}, {1, false, "90"},  {6, false, "180"},
        {6, true, nullptr}, {3, true, "90"}, {8, false, nullptr}, {8, true, "180"},
    };
    for (const TRotateCase& Case : Cases) {
        SCOPED_TRACE(testing::Message() << "orientation " << Case.Orientation << (Case.Left ? " left" : " right"));
        TTempDir Dir;
        TPhotoExif Exif;
        Exif.Orientation = Case.Orientation;
        Exif.Comment = "kept comment";
        // Neither side a multiple of the 16-pixel blocks: trim drops the edges.
        const auto Photo = MakePhoto(Dir / "photo.jpg", 203, 131, Exif);
        const auto Ours = Dir / "ours.jpg", Theirs = Dir / "theirs.jpg";
        RotateJPEGFile(Photo.string(), Ours.string(), Case.Left);
        if (Case.JpegtranRotation)
            Jpegtran({"-rotate", Case.JpegtranRotation, "-trim"}, Photo, Theirs);
        else
            Jpegtran({}, Photo, Theirs);
        ExpectSamePicture(Ours, Theirs);
        EXPECT_EQ(Markers(Ours), Markers(Theirs));
        EXPECT_TRUE(HasMarker(Markers(Ours), 0xFE));
        TExifData After;
        if (Case.Orientation != 0) {
            ASSERT_TRUE(ReadExifFile(Ours.string(), After));
            EXPECT_EQ(After.Orientation, 1);
        }
    }
}

TEST(LosslessJPEG, RotationFixesTheExifBlock)
{
    TTempDir Dir;
    TPhotoExif Exif;
    Exif.Orientation = 1;
    Exif.Resolutions = true;
    Exif.PixelSize = true;
    Exif.Thumbnail = true;
    Exif.Make = "Maker";
    const auto Photo = MakePhoto(Dir / "photo.jpg", 320, 240, Exif);
    TExifData Before;
    ASSERT_TRUE(ReadExifFile(Photo.string(), Before));
    ASSERT_FALSE(Before.Thumbnail.empty());
    const std::vector<int> MarkersBefore = Markers(Photo);

    RotateJPEGFile(Photo.string(), Photo.string(), false);

    TExifData After;
    ASSERT_TRUE(ReadExifFile(Photo.string(), After));
    EXPECT_EQ(After.Orientation, 1);
    EXPECT_EQ(After.PixelWidth, 240);
    EXPECT_EQ(After.PixelHeight, 320);
    EXPECT_TRUE(After.Thumbnail.empty());
    EXPECT_EQ(After.CameraMake, "Maker");
    EXPECT_EQ(Markers(Photo), MarkersBefore);

    // Resolutions: XResolution now holds what YResolution held.
    Exiv2::BasicIo::AutoPtr Io(new Exiv2::FileIo(Photo.string()));
    Exiv2::Image::AutoPtr Image = Exiv2::ImageFactory::open(Io);
    Image->readMetadata();
    EXPECT_EQ(Image->exifData()["Exif.Image.XResolution"].toRational(), Exiv2::Rational(72, 1));
    EXPECT_EQ(Image->exifData()["Exif.Image.YResolution"].toRational(), Exiv2::Rational(300, 1));
    EXPECT_EQ(Image->exifData()["Exif.Image.Orientation"].typeId(), Exiv2::unsignedShort);
}

TEST(LosslessJPEG, CropEqualsJpegtranWithOffsetsOnTheBlockGrid)
{
    struct TCropCase {
        int Orientation;
        int X, Y, W, H;
        const char* Rotation;  // jpegtran's upright turn before its crop
    };
    const TCropCase Cases[] = {
        {0, 0, 0, 300, 200, nullptr},  // the whole picture
        {0, 37, 21, 100, 80, nullptr}, // offsets moved down to 32, 16
        {6, 10, 40, 90, 120, "90"},    // the crop applies to the upright picture
        {3, 16, 16, 64, 64, "180"},
    };
    for (const TCropCase& Case : Cases) {
        SCOPED_TRACE(testing::Message() << "orientation " << Case.Orientation << " x " << Case.X);
        TTempDir Dir;
        TPhotoExif Exif;
        Exif.Orientation = Case.Orientation;
        const auto Photo = MakePhoto(Dir / "photo.jpg", 300, 200, Exif);
        auto Source = Photo;
        if (Case.Rotation) {
            Source = Dir / "upright.jpg";
            Jpegtran({"-rotate", Case.Rotation, "-trim"}, Photo, Source);
        }
        const auto Ours = Dir / "ours.jpg", Theirs = Dir / "theirs.jpg";
        CropJPEGFile(Photo.string(), Ours.string(), Case.X, Case.Y, Case.W, Case.H);
        const std::string Region = std::to_string(Case.W) + "x" + std::to_string(Case.H) + "+" +
                                   std::to_string(Case.X) + "+" + std::to_string(Case.Y);
        Jpegtran({"-crop", QString::fromStdString(Region)}, Source, Theirs);
        ExpectSamePicture(Ours, Theirs);
    }
}

TEST(LosslessJPEG, RelativeRectangleToPixels)
{
    struct TCase {
        TRelativeRect Rect;
        int W, H;
        int X, Y, Width, Height;
    };
    const TCase Cases[] = {
        {{0, 0, 1, 1}, 600, 400, 0, 0, 600, 400},
        {{0.5, 0.5, 1, 1}, 601, 401, 300, 200, 300, 200},  // 300.5 -> 300, 200.5 -> 200 (ties to even)
        {{0.25, 0.1, 0.75, 0.6}, 101, 11, 25, 1, 50, 6},    // 5.5 -> 6
    };
    for (const TCase& Case : Cases) {
        int X, Y, Width, Height;
        RelativeToPixels(Case.Rect, Case.W, Case.H, X, Y, Width, Height);
        EXPECT_EQ(X, Case.X);
        EXPECT_EQ(Y, Case.Y);
        EXPECT_EQ(Width, Case.Width);
        EXPECT_EQ(Height, Case.Height);
    }
}

TEST(LosslessJPEG, DamagedInputLeavesTheFileUntouched)
{
    TTempDir Dir;
    const auto Photo = MakePhoto(Dir / "photo.jpg", 320, 240, {});
    std::vector<std::uint8_t> Bytes = ReadBytes(Photo);
    Bytes.resize(Bytes.size() / 2);
    const auto Truncated = Dir / "truncated.jpg";
    WriteBytes(Truncated, Bytes);
    const auto Text = Dir / "text.jpg";
    WriteBytes(Text, {'n', 'o', 't', ' ', 'j', 'p', 'e', 'g'});
    for (const auto& File : {Truncated, Text}) {
        const std::vector<std::uint8_t> Before = ReadBytes(File);
        EXPECT_THROW(RotateJPEGFile(File.string(), File.string(), true), Exception);
        EXPECT_THROW(CropJPEGFile(File.string(), File.string(), 0, 0, 16, 16), Exception);
        EXPECT_EQ(ReadBytes(File), Before);
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir.Path()), {}), 3) << "no temporary file left";
    EXPECT_THROW(RotateJPEGFile((Dir / "missing.jpg").string(), (Dir / "out.jpg").string(), true), Exception);
}

TEST(LosslessJPEG, DamagedExifStructureIsLeftAlone)
{
    // "MM", 42, IFD0 at 8 with 5 entries that would run past the end.
    std::vector<std::uint8_t> Tiff = {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 5, 1, 18, 0, 3, 0, 0, 0, 1, 0, 6, 0, 0};
    const std::vector<std::uint8_t> Before = Tiff;
    EXPECT_FALSE(FixExifTiff(Tiff.data(), Tiff.size(), {true, 10, 10}));
    EXPECT_EQ(Tiff, Before);
    // The same with one entry: Orientation 6 becomes 1.
    Tiff[9] = 1;
    Tiff.insert(Tiff.end(), {0, 0, 0, 0});
    EXPECT_TRUE(FixExifTiff(Tiff.data(), Tiff.size(), {true, 10, 10}));
    EXPECT_EQ(Tiff[19], 1);
}

}  // namespace
}  // namespace tavrolin::test
