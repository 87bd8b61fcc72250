#include "imaging/ExifReader.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>

// Exiv2 0.27 hands its objects out in std::auto_ptr, which C++20 deprecates.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

namespace tavrolin {
namespace {

void InitialiseExiv2Once()
{
    static std::once_flag Once;
    std::call_once(Once, [] {
        // Damaged files are ordinary input here: no library chatter on stderr.
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        // XMP's parser keeps global state; its set-up is the one step that is not
        // thread-safe, so it is done once before any thread reads a file.
        Exiv2::XmpParser::initialize();
    });
}

std::string Text(const Exiv2::ExifData& Exif, const char* Key)
{
    const auto Found = Exif.findKey(Exiv2::ExifKey(Key));
    if (Found == Exif.end())
        return {};
    std::string Value = Found->toString();
    while (!Value.empty() && (Value.back() == ' ' || Value.back() == '\0'))
        Value.pop_back();
    return Value;
}

std::string Printed(const Exiv2::ExifData& Exif, const char* Key)
{
    const auto Found = Exif.findKey(Exiv2::ExifKey(Key));
    if (Found == Exif.end())
        return {};
    return Found->print(&Exif);
}

int Integer(const Exiv2::ExifData& Exif, const char* Key)
{
    const auto Found = Exif.findKey(Exiv2::ExifKey(Key));
    if (Found == Exif.end() || Found->count() == 0)
        return 0;
    const long Value = Found->toLong(0);
    return Value > 0 && Value < 1 << 30 ? int(Value) : 0;
}

// Degrees, minutes and seconds as three rationals; false when they are not.
bool Degrees(const Exiv2::ExifData& Exif, const char* Key, double& Result)
{
    const auto Found = Exif.findKey(Exiv2::ExifKey(Key));
    if (Found == Exif.end() || Found->count() < 3)
        return false;
    double Parts[3];
    for (long I = 0; I < 3; ++I) {
        const Exiv2::Rational R = Found->toRational(I);
        if (R.second == 0)
            return false;
        Parts[I] = double(R.first) / double(R.second);
    }
    Result = Parts[0] + Parts[1] / 60 + Parts[2] / 3600;
    return std::isfinite(Result);
}

void Fill(const Exiv2::ExifData& Exif, TExifData& Data)
{
    Data.Orientation = Integer(Exif, "Exif.Image.Orientation");
    for (const char* Key : {"Exif.Photo.DateTimeOriginal", "Exif.Photo.DateTimeDigitized", "Exif.Image.DateTime"}) {
        Data.DateTaken = Text(Exif, Key);
        if (!Data.DateTaken.empty())
            break;
    }
    Data.CameraMake = Text(Exif, "Exif.Image.Make");
    Data.CameraModel = Text(Exif, "Exif.Image.Model");
    Data.ExposureTime = Printed(Exif, "Exif.Photo.ExposureTime");
    Data.FNumber = Printed(Exif, "Exif.Photo.FNumber");
    Data.ISOSpeed = Text(Exif, "Exif.Photo.ISOSpeedRatings");
    Data.FocalLength = Printed(Exif, "Exif.Photo.FocalLength");
    Data.PixelWidth = Integer(Exif, "Exif.Photo.PixelXDimension");
    Data.PixelHeight = Integer(Exif, "Exif.Photo.PixelYDimension");

    double Latitude = 0, Longitude = 0;
    if (Degrees(Exif, "Exif.GPSInfo.GPSLatitude", Latitude) && Degrees(Exif, "Exif.GPSInfo.GPSLongitude", Longitude)) {
        if (Text(Exif, "Exif.GPSInfo.GPSLatitudeRef") == "S")
            Latitude = -Latitude;
        if (Text(Exif, "Exif.GPSInfo.GPSLongitudeRef") == "W")
            Longitude = -Longitude;
        Data.HasGPS = true;
        Data.Latitude = Latitude;
        Data.Longitude = Longitude;
    }

    const Exiv2::ExifThumbC Thumb(Exif);
    const Exiv2::DataBuf Bytes = Thumb.copy();
    if (Bytes.size_ > 0)
        Data.Thumbnail.assign(Bytes.pData_, Bytes.pData_ + Bytes.size_);
}

bool ReadFrom(Exiv2::Image::AutoPtr Image, TExifData& Data)
{
    if (!Image.get())
        return false;
    Image->readMetadata();
    const Exiv2::ExifData& Exif = Image->exifData();
    if (Exif.empty())
        return false;
    Fill(Exif, Data);
    return true;
}

}  // namespace

bool ReadExifFile(const std::string& FileName, TExifData& Data)
{
    Data = {};
    InitialiseExiv2Once();
    try {
        Exiv2::BasicIo::AutoPtr File(new Exiv2::FileIo(FileName));
        return ReadFrom(Exiv2::ImageFactory::open(File), Data);
    } catch (const std::exception&) {
        Data = {};
        return false;
    }
}

bool ReadExifMemory(const std::uint8_t* Bytes, std::size_t Size, TExifData& Data)
{
    Data = {};
    if (Size == 0 || Size > std::size_t(LONG_MAX))
        return false;
    InitialiseExiv2Once();
    try {
        return ReadFrom(Exiv2::ImageFactory::open(Bytes, long(Size)), Data);
    } catch (const std::exception&) {
        Data = {};
        return false;
    }
}

std::string FormatDegrees(double Degrees)
{
    char Buffer[64];
    const auto Result = std::to_chars(Buffer, Buffer + sizeof Buffer, Degrees, std::chars_format::fixed, 6);
    return std::string(Buffer, Result.ptr);
}

std::string ExifSummary(const TExifData& Data)
{
    std::string Camera = Data.CameraModel;
    // Most models already start with the maker's name.
    if (!Data.CameraMake.empty() && Camera.compare(0, Data.CameraMake.size(), Data.CameraMake) != 0)
        Camera = Camera.empty() ? Data.CameraMake : Data.CameraMake + " " + Camera;
    std::string Result;
    auto Add = [&Result](const std::string& Part) {
        if (Part.empty())
            return;
        if (!Result.empty())
            Result += ", ";
        Result += Part;
    };
    Add(Camera);
    Add(Data.DateTaken);
    Add(Data.ExposureTime);
    Add(Data.FNumber);
    Add(Data.ISOSpeed.empty() ? std::string() : "ISO " + Data.ISOSpeed);
    Add(Data.FocalLength);
    if (Data.HasGPS)
        Add("GPS " + FormatDegrees(Data.Latitude) + "," + FormatDegrees(Data.Longitude));
    return Result;
}

std::uint32_t ExifDosDateTime(const TExifData& Data)
{
    int Year, Month, Day, Hour, Minute, Second;
    if (std::sscanf(Data.DateTaken.c_str(), "%4d:%2d:%2d %2d:%2d:%2d", &Year, &Month, &Day, &Hour, &Minute, &Second) != 6)
        return 0;
    if (Year < 1980 || Year > 2107 || Month < 1 || Month > 12 || Day < 1 || Day > 31 || Hour < 0 || Hour > 23 ||
        Minute < 0 || Minute > 59 || Second < 0 || Second > 59)
        return 0;
    return std::uint32_t(Year - 1980) << 25 | std::uint32_t(Month) << 21 | std::uint32_t(Day) << 16 |
           std::uint32_t(Hour) << 11 | std::uint32_t(Minute) << 5 | std::uint32_t(Second / 2);
}

std::uint32_t ReadPictureDosDateTime(const std::string& FileName)
{
    TExifData Data;
    return ReadExifFile(FileName, Data) ? ExifDosDateTime(Data) : 0;
}

}  // namespace tavrolin

#pragma GCC diagnostic pop
