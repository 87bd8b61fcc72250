#include "viewer/LosslessJPEG.h"

#include "imaging/ExifReader.h"
#include "platform/AtomicFile.h"
#include "platform/TextTable.h"
#include "streams/ReplacingFile.h"
#include "viewer/JPEGExifFixup.h"

#include <turbojpeg.h>

#include <cmath>
#include <memory>

namespace tavrolin {
namespace {

struct TTransformHandle {
    TTransformHandle() : Handle(tjInitTransform())
    {
        if (!Handle)
            throw EJPEGTransform(ProgramMessage("SJpegError", {tjGetErrorStr2(nullptr)}));
    }
    ~TTransformHandle() { tjDestroy(Handle); }
    [[noreturn]] void Raise() const { throw EJPEGTransform(ProgramMessage("SJpegError", {tjGetErrorStr2(Handle)})); }
    tjhandle Handle;
};

constexpr int TransformOperations[7] = {TJXOP_HFLIP,     TJXOP_VFLIP,  TJXOP_TRANSPOSE, TJXOP_TRANSVERSE,
                                        TJXOP_ROT90,     TJXOP_ROT180, TJXOP_ROT270};

// Clockwise quarter turns that bring a picture with this EXIF orientation upright, as
// the viewer shows it; the mirrored orientations are shown as stored.
int UprightQuarterTurns(int Orientation)
{
    switch (Orientation) {
    case 6: return 1;
    case 3: return 2;
    case 8: return 3;
    default: return 0;
    }
}

int TransformForQuarterTurns(int Turns)
{
    switch (Turns & 3) {
    case 1: return jtRotate90;
    case 2: return jtRotate180;
    case 3: return jtRotate270;
    default: return -1;
    }
}

struct TLoadedJPEG {
    TJPEGImage Image;
    bool HasExif = false;
    int QuarterTurns = 0;  // of the upright step
};

TLoadedJPEG LoadWithOrientation(const std::string& FileName)
{
    TLoadedJPEG Loaded;
    Loaded.Image.LoadFromFile(FileName);
    TExifData Exif;
    Loaded.HasExif = ReadExifMemory(Loaded.Image.Bytes().data(), Loaded.Image.Bytes().size(), Exif);
    if (Loaded.HasExif)
        Loaded.QuarterTurns = UprightQuarterTurns(Exif.Orientation);
    return Loaded;
}

void FinishAndSave(TLoadedJPEG& Loaded, int TotalQuarterTurns, const std::string& Out)
{
    if (Loaded.HasExif) {
        TExifFixup Fixup;
        Fixup.SwapAxes = (TotalQuarterTurns & 1) != 0;
        Fixup.NewWidth = Loaded.Image.Width();
        Fixup.NewHeight = Loaded.Image.Height();
        FixJPEGExif(Loaded.Image.Bytes(), Fixup);
    }
    Loaded.Image.SaveToFile(Out);
}

}  // namespace

void TJPEGImage::LoadFromFile(const std::string& FileName)
{
    std::string Contents;
    if (!ReadWholeFile(FileName, Contents))
        throw EJPEGTransform(ProgramMessage("SFileNotFoundPlain", {FileName}));
    LoadFromBytes(std::vector<std::uint8_t>(Contents.begin(), Contents.end()));
}

void TJPEGImage::LoadFromBytes(std::vector<std::uint8_t> Bytes)
{
    FBytes = std::move(Bytes);
    ReadHeader();
}

void TJPEGImage::SaveToFile(const std::string& FileName) const
{
    TReplacingFile File(FileName);
    File.Stream().Write(FBytes.data(), std::int64_t(FBytes.size()));
    File.Commit();
}

void TJPEGImage::ReadHeader()
{
    TTransformHandle Handle;
    int Subsampling = 0, Colorspace = 0;
    if (tjDecompressHeader3(Handle.Handle, FBytes.data(), static_cast<unsigned long>(FBytes.size()), &FWidth,
                            &FHeight, &Subsampling, &Colorspace) != 0)
        Handle.Raise();
    if (Subsampling < 0 || Subsampling >= TJ_NUMSAMP)
        throw EJPEGTransform(ProgramMessage("SJpegError", {ProgramMessage("SUnsupportedSubsampling")}));
    FBlockWidth = tjMCUWidth[Subsampling];
    FBlockHeight = tjMCUHeight[Subsampling];
}

void TJPEGImage::Transform(int Operation, int Options, int X, int Y, int Width, int Height)
{
    TTransformHandle Handle;
    tjtransform Request{};
    Request.op = Operation;
    Request.options = Options;
    Request.r = {X, Y, Width, Height};
    unsigned char* Output = nullptr;
    unsigned long OutputSize = 0;
    // Warnings (a truncated file among them) fail the transform instead of padding.
    const int Result = tjTransform(Handle.Handle, FBytes.data(), static_cast<unsigned long>(FBytes.size()), 1,
                                   &Output, &OutputSize, &Request, TJFLAG_STOPONWARNING);
    std::unique_ptr<unsigned char, void (*)(unsigned char*)> Owned(Output, tjFree);
    if (Result != 0)
        Handle.Raise();
    LoadFromBytes(std::vector<std::uint8_t>(Output, Output + OutputSize));
}

void TJPEGImage::LosslessTransform(int Index)
{
    if (Index < 0 || Index > 6)
        throw EJPEGTransform(ProgramMessage("SInvalidTransform"));
    Transform(TransformOperations[Index], TJXOPT_TRIM, 0, 0, 0, 0);
}

void TJPEGImage::LosslessCrop(int X, int Y, int Width, int Height)
{
    X = std::max(X, 0);
    Y = std::max(Y, 0);
    if (X >= FWidth || Y >= FHeight)
        throw EJPEGTransform(ProgramMessage("SCropOutside"));
    const int AlignedX = X - X % FBlockWidth, AlignedY = Y - Y % FBlockHeight;
    Width = Width < 0 ? FWidth - AlignedX : std::min(Width + (X - AlignedX), FWidth - AlignedX);
    Height = Height < 0 ? FHeight - AlignedY : std::min(Height + (Y - AlignedY), FHeight - AlignedY);
    if (Width <= 0 || Height <= 0)
        throw EJPEGTransform(ProgramMessage("SCropOutside"));
    Transform(TJXOP_NONE, TJXOPT_CROP, AlignedX, AlignedY, Width, Height);
}

void RelativeToPixels(const TRelativeRect& Rect, int W, int H, int& X, int& Y, int& Width, int& Height)
{
    // nearbyint rounds ties to even in the default rounding mode.
    X = int(std::nearbyint((W - 1) * Rect.Left));
    Y = int(std::nearbyint((H - 1) * Rect.Top));
    Width = int(std::nearbyint(W * (Rect.Right - Rect.Left)));
    Height = int(std::nearbyint(H * (Rect.Bottom - Rect.Top)));
}

void RotateJPEGFile(const std::string& In, const std::string& Out, bool RotateLeft)
{
    TLoadedJPEG Loaded = LoadWithOrientation(In);
    const int Turns = (Loaded.QuarterTurns + (RotateLeft ? 3 : 1)) & 3;
    const int Index = TransformForQuarterTurns(Turns);
    if (Index >= 0)
        Loaded.Image.LosslessTransform(Index);
    FinishAndSave(Loaded, Turns, Out);
}

namespace {

void MakeUpright(TLoadedJPEG& Loaded)
{
    const int Index = TransformForQuarterTurns(Loaded.QuarterTurns);
    if (Index >= 0)
        Loaded.Image.LosslessTransform(Index);
}

}  // namespace

void CropJPEGFile(const std::string& In, const std::string& Out, int X, int Y, int Width, int Height)
{
    TLoadedJPEG Loaded = LoadWithOrientation(In);
    MakeUpright(Loaded);
    Loaded.Image.LosslessCrop(X, Y, Width, Height);
    FinishAndSave(Loaded, Loaded.QuarterTurns, Out);
}

void CropJPEGFile(const std::string& In, const std::string& Out, const TRelativeRect& Rect)
{
    TLoadedJPEG Loaded = LoadWithOrientation(In);
    MakeUpright(Loaded);
    int X, Y, Width, Height;
    RelativeToPixels(Rect, Loaded.Image.Width(), Loaded.Image.Height(), X, Y, Width, Height);
    Loaded.Image.LosslessCrop(X, Y, Width, Height);
    FinishAndSave(Loaded, Loaded.QuarterTurns, Out);
}

}  // namespace tavrolin
