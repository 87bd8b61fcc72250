// The EXIF reader: the fields the program uses, the DOS date of the name masks, and
// files without EXIF or that are no images.

#include "support/PhotoFixture.h"
#include "support/TempDir.h"

#include "imaging/ExifReader.h"

#include <gtest/gtest.h>

namespace tavrolin::test {
namespace {

TEST(ExifReader, ReadsTheFieldsTheProgramUses)
{
    TTempDir Dir;
    TPhotoExif Exif;
    Exif.Orientation = 6;
    Exif.PixelSize = true;
    Exif.Thumbnail = true;
    Exif.GPS = true;
    Exif.DateTaken = "2021:07:14 18:30:45";
    Exif.Make = "Maker";
    Exif.Model = "Maker Model 7";
    const auto Photo = MakePhoto(Dir / "photo.jpg", 64, 48, Exif);

    TExifData Data;
    ASSERT_TRUE(ReadExifFile(Photo.string(), Data));
    EXPECT_EQ(Data.Orientation, 6);
    EXPECT_EQ(Data.DateTaken, "2021:07:14 18:30:45");
    EXPECT_EQ(Data.CameraMake, "Maker");
    EXPECT_EQ(Data.CameraModel, "Maker Model 7");
    EXPECT_EQ(Data.PixelWidth, 64);
    EXPECT_EQ(Data.PixelHeight, 48);
    ASSERT_TRUE(Data.HasGPS);
    EXPECT_EQ(FormatDegrees(Data.Latitude), "-48.858333");
    EXPECT_EQ(FormatDegrees(Data.Longitude), "-2.294444");
    ASSERT_GE(Data.Thumbnail.size(), 4u);
    EXPECT_EQ(Data.Thumbnail[0], 0xFF);
    EXPECT_EQ(Data.Thumbnail[1], 0xD8);
    // The model already names the maker, so the summary names it once.
    EXPECT_EQ(ExifSummary(Data), "Maker Model 7, 2021:07:14 18:30:45, GPS -48.858333,-2.294444");
    EXPECT_EQ(ExifDosDateTime(Data), (41u << 25) | (7u << 21) | (14u << 16) | (18u << 11) | (30u << 5) | 22u);
    EXPECT_EQ(ReadPictureDosDateTime(Photo.string()), ExifDosDateTime(Data));
}

TEST(ExifReader, NoExifGivesFalse)
{
    TTempDir Dir;
    const auto Plain = MakePhoto(Dir / "plain.jpg", 32, 32);
    const auto Text = Dir.WriteFile("notes.jpg", "not a picture at all");
    // A name that looks like an address is a file name like any other (and missing).
    for (const std::string& File : {Plain.string(), Text.string(), (Dir / "missing.jpg").string(),
                                    std::string("http://127.0.0.1:9/photo.jpg")}) {
        TExifData Data;
        EXPECT_FALSE(ReadExifFile(File, Data)) << File;
        EXPECT_EQ(Data.Orientation, 0);
        EXPECT_EQ(ReadPictureDosDateTime(File), 0u);
    }
}

TEST(ExifReader, DatesOutsideTheDosRangeGiveZero)
{
    for (const char* Date : {"1979:12:31 23:59:59", "2021:13:01 00:00:00", "garbage", ""}) {
        TExifData Data;
        Data.DateTaken = Date;
        EXPECT_EQ(ExifDosDateTime(Data), 0u) << Date;
    }
}

}  // namespace
}  // namespace tavrolin::test
