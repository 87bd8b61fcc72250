#pragma once
// Photos for the imaging and viewer tests: a JPEG made by libjpeg-turbo from a pattern
// whose every quarter differs (so a wrong turn or mirror shows), with EXIF fields and a
// thumbnail written by Exiv2. Header-only: only test programs that link the imaging
// library include it.

#include "imaging/JPEGCodec.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

namespace tavrolin::test {

struct TPhotoExif {
    int Orientation = 0;        // 0: no tag
    bool Resolutions = false;   // XResolution 300/1, YResolution 72/1
    bool PixelSize = false;     // PixelXDimension, PixelYDimension
    bool Thumbnail = false;     // a 32 x 24 JPEG in IFD1
    bool GPS = false;           // 48 51' 30" S, 2 17' 40" W
    std::string DateTaken;      // DateTimeOriginal
    std::string Make, Model;
    std::string Comment;        // a COM segment
    bool Any() const
    {
        return Orientation || Resolutions || PixelSize || Thumbnail || GPS || !DateTaken.empty() || !Make.empty();
    }
};

inline std::vector<std::uint8_t> PatternJpeg(int W, int H, int Quality = 90)
{
    std::vector<std::uint8_t> Pixels(std::size_t(W) * H * 3);
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X) {
            std::uint8_t* P = &Pixels[(std::size_t(Y) * W + X) * 3];
            P[0] = std::uint8_t(X * 255 / std::max(W - 1, 1));
            P[1] = std::uint8_t(Y * 255 / std::max(H - 1, 1));
            P[2] = std::uint8_t((X / 16 + Y / 16) % 2 ? 220 : 30);
        }
    std::vector<std::uint8_t> Out;
    EncodeJPEG(Pixels.data(), W, H, false, Quality, Out);
    return Out;
}

inline void WriteBytes(const std::filesystem::path& File, const std::vector<std::uint8_t>& Bytes)
{
    std::ofstream Out(File, std::ios::binary | std::ios::trunc);
    Out.write(reinterpret_cast<const char*>(Bytes.data()), std::streamsize(Bytes.size()));
}

inline void WritePhotoExif(const std::filesystem::path& File, const TPhotoExif& Exif, int W, int H)
{
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    Exiv2::BasicIo::AutoPtr Io(new Exiv2::FileIo(File.string()));
    Exiv2::Image::AutoPtr Image = Exiv2::ImageFactory::open(Io);
    Image->readMetadata();
    Exiv2::ExifData& Data = Image->exifData();
    if (Exif.Orientation)
        Data["Exif.Image.Orientation"] = std::uint16_t(Exif.Orientation);
    if (Exif.Resolutions) {
        Data["Exif.Image.XResolution"] = Exiv2::Rational(300, 1);
        Data["Exif.Image.YResolution"] = Exiv2::Rational(72, 1);
    }
    if (Exif.PixelSize) {
        Data["Exif.Photo.PixelXDimension"] = std::uint32_t(W);
        Data["Exif.Photo.PixelYDimension"] = std::uint32_t(H);
    }
    if (!Exif.DateTaken.empty())
        Data["Exif.Photo.DateTimeOriginal"] = Exif.DateTaken;
    if (!Exif.Make.empty())
        Data["Exif.Image.Make"] = Exif.Make;
    if (!Exif.Model.empty())
        Data["Exif.Image.Model"] = Exif.Model;
    if (Exif.GPS) {
        Data["Exif.GPSInfo.GPSLatitudeRef"] = "S";
        Exiv2::Value::AutoPtr Latitude = Exiv2::Value::create(Exiv2::unsignedRational);
        Latitude->read("48/1 51/1 30/1");
        Data.add(Exiv2::ExifKey("Exif.GPSInfo.GPSLatitude"), Latitude.get());
        Data["Exif.GPSInfo.GPSLongitudeRef"] = "W";
        Exiv2::Value::AutoPtr Longitude = Exiv2::Value::create(Exiv2::unsignedRational);
        Longitude->read("2/1 17/1 40/1");
        Data.add(Exiv2::ExifKey("Exif.GPSInfo.GPSLongitude"), Longitude.get());
    }
    if (Exif.Thumbnail) {
        const std::vector<std::uint8_t> Small = PatternJpeg(32, 24, 70);
        Exiv2::ExifThumb(Data).setJpegThumbnail(Small.data(), long(Small.size()));
    }
    if (!Exif.Comment.empty())
        Image->setComment(Exif.Comment);
    Image->writeMetadata();
}

inline std::filesystem::path MakePhoto(const std::filesystem::path& File, int W, int H, const TPhotoExif& Exif = {},
                                       int Quality = 90)
{
    WriteBytes(File, PatternJpeg(W, H, Quality));
    if (Exif.Any() || !Exif.Comment.empty())
        WritePhotoExif(File, Exif, W, H);
    return File;
}

}  // namespace tavrolin::test

#pragma GCC diagnostic pop
