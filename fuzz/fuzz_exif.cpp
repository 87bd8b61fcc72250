// The EXIF reader (Exiv2 on a file in memory) and the in-place EXIF fix-up of the
// lossless JPEG transform, on the same bytes taken as a JPEG and as a bare TIFF block.
#include "imaging/ExifReader.h"
#include "viewer/JPEGExifFixup.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    tavrolin::TExifData Exif;
    tavrolin::ReadExifMemory(Data, Size, Exif);
    tavrolin::ExifSummary(Exif);
    std::vector<std::uint8_t> Jpeg(Data, Data + Size);
    tavrolin::FixJPEGExif(Jpeg, {true, 640, 480});
    std::vector<std::uint8_t> Tiff(Data, Data + Size);
    tavrolin::FixExifTiff(Tiff.data(), Tiff.size(), {false, 1, 1});
    return 0;
}
