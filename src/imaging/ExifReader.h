#pragma once
// The EXIF fields the program uses (date taken, orientation, GPS position, camera,
// embedded thumbnail), read through Exiv2. Files are opened through Exiv2's plain file
// I/O only, never as URLs, so a name that looks like an address stays a file name.
// Usable without windows and from any thread (each call has its own Exiv2 objects).

#include <cstdint>
#include <string>
#include <vector>

namespace tavrolin {

struct TExifData {
    // 0: no Orientation tag; else the stored value (1..8).
    int Orientation = 0;
    // "yyyy:mm:dd hh:nn:ss" from DateTimeOriginal, else DateTimeDigitized, else DateTime.
    std::string DateTaken;
    std::string CameraMake;
    std::string CameraModel;
    std::string ExposureTime;  // as Exiv2 prints it, e.g. "1/60 s"
    std::string FNumber;       // e.g. "F2.8"
    std::string ISOSpeed;
    std::string FocalLength;   // e.g. "4.2 mm"
    bool HasGPS = false;
    // Decimal degrees, negative for south and west.
    double Latitude = 0;
    double Longitude = 0;
    // PixelXDimension and PixelYDimension; 0 when absent.
    int PixelWidth = 0;
    int PixelHeight = 0;
    // The embedded thumbnail as stored (usually a small JPEG); empty when there is none.
    std::vector<std::uint8_t> Thumbnail;
};

// False when the file cannot be read or holds no EXIF data; Data is then default.
bool ReadExifFile(const std::string& FileName, TExifData& Data);
// The same on an image file held in memory.
bool ReadExifMemory(const std::uint8_t* Bytes, std::size_t Size, TExifData& Data);

// One line for the viewer's information text: camera, date, exposure, aperture, ISO,
// focal length, GPS; the parts that exist, joined by ", ".
std::string ExifSummary(const TExifData& Data);

// The date taken as a packed DOS date-time (local time as the camera wrote it); 0 when
// the file has none or it is outside the DOS range (1980..2107).
std::uint32_t ExifDosDateTime(const TExifData& Data);
// For the name masks: ReadExifFile, then ExifDosDateTime.
std::uint32_t ReadPictureDosDateTime(const std::string& FileName);

// Degrees with six decimals, in the C locale ("48.858370").
std::string FormatDegrees(double Degrees);

}  // namespace tavrolin
