// Gray conversion, colour matrices and colour planes of TLinearBitmap.

#include "imaging/GammaTables.h"
#include "imaging/ImageRounding.h"
#include "imaging/LinarBitmap.h"
#include "imaging/MultiCoreProcessing.h"
#include "platform/TextTable.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace tavrolin {

namespace {

void RequireBGR24(const TLinearBitmap& Image)
{
    if (Image.PixelFormat() != pfBGR24)
        throw ELinearBitmap(ProgramMessage("SUnsupportedPixelFormat"));
}

void RequireSamePlaneSize(const TLinearBitmap& A, const TLinearBitmap& B, const TLinearBitmap& C)
{
    for (const TLinearBitmap* Plane : {&A, &B, &C})
        if (Plane->PixelFormat() != pfIndexed8)
            throw ELinearBitmap(ProgramMessage("SUnsupportedPixelFormat"));
    if (A.Width() != B.Width() || A.Width() != C.Width() || A.Height() != B.Height() || A.Height() != C.Height())
        throw ELinearBitmap(ProgramMessage("SInvalidBitmapSize"));
}

// One matrix row applied to (c0, c1, c2, 1). The products per input level are tabled; the
// sum is formed in the same order as the plain expression, so the result is the same.
class TMatrixRow {
public:
    TMatrixRow(const std::array<double, 4>& Row) : Offset(Row[3])
    {
        for (int Level = 0; Level < 256; ++Level)
            for (int Input = 0; Input < 3; ++Input)
                Products[Input][Level] = Row[Input] * Level;
    }
    std::uint8_t operator()(int C0, int C1, int C2) const
    {
        return ClampToByte(RoundToInt(Products[0][C0] + Products[1][C1] + Products[2][C2] + Offset));
    }

private:
    double Products[3][256];
    double Offset;
};

struct TMatrixRows {
    explicit TMatrixRows(const TColorMatrix& Matrix) : Rows{Matrix[0], Matrix[1], Matrix[2]} {}
    TMatrixRow Rows[3];
};

// (2 x red + 3 x green + blue) / 6 rounded with ties to even.
std::uint8_t AverageGray(int Red, int Green, int Blue)
{
    return static_cast<std::uint8_t>(RoundDivide(2 * Red + 3 * Green + Blue, 6));
}

std::uint8_t GammaGray(const TGammaTables& Tables, int Red, int Green, int Blue)
{
    const double Linear =
        Tables.Lin[Blue] * 29.312 + Tables.Lin[Green] * 150.1696 + Tables.Lin[Red] * 76.5184;
    const int Index = RoundToInt(Linear);
    return Tables.Back[Index < 0 ? 0 : (Index >= GammaBackEntries ? GammaBackEntries - 1 : Index)];
}

}  // namespace

void ConvertToGrayscale(TLinearBitmap& Image, float Gamma)
{
    const TPixelFormat Format = Image.PixelFormat();
    if (Format == pfGray16 || Format == pfNone)
        throw Exception(ProgramMessage("SUnsupportedPixelFormat"));
    if (Format == pfBGRX32)
        Image.ConvertPixelFormat(pfBGR24);
    const auto Tables = GetGammaTables(Gamma);

    if (Image.PixelFormat() == pfIndexed8) {
        std::uint8_t Levels[256];
        const std::uint8_t* Palette = Image.Palette();
        for (int i = 0; i < PaletteEntries; ++i)
            Levels[i] = GammaGray(*Tables, Palette[3 * i + 2], Palette[3 * i + 1], Palette[3 * i]);
        std::uint8_t* Pixels = Image.Pixels();
        for (std::int64_t i = 0; i < Image.Size(); ++i)
            Pixels[i] = Levels[Pixels[i]];
        Image.SetPalette(GrayPalette());
        return;
    }

    TLinearBitmap Gray(Image.Width(), Image.Height(), pfIndexed8);
    Gray.SetPalette(GrayPalette());
    const TLinearBitmap& Source = Image;
    ParallelFor(0, Image.Height() - 1, [&](int y) {
        const std::uint8_t* In = Source.ScanLine(y);
        std::uint8_t* Out = Gray.ScanLine(y);
        if (Gamma == 1.0f) {
            for (int x = 0; x < Source.Width(); ++x, In += 3)
                Out[x] = AverageGray(In[2], In[1], In[0]);
        } else {
            for (int x = 0; x < Source.Width(); ++x, In += 3)
                Out[x] = GammaGray(*Tables, In[2], In[1], In[0]);
        }
    });
    Image.TakeOver(Gray);
}

const TColorMatrix& YCbCrMatrix()
{
    static const TColorMatrix Matrix = {{{0.299, 0.587, 0.114, 0},
                                         {-0.16875, -0.33126, 0.5, 127.5},
                                         {0.5, -0.41869, -0.08131, 127.5},
                                         {0, 0, 0, 1}}};
    return Matrix;
}

const TColorMatrix& InverseYCbCrMatrix()
{
    static const TColorMatrix Matrix = InvertMatrix(YCbCrMatrix());
    return Matrix;
}

TColorMatrix InvertMatrix(const TColorMatrix& Matrix)
{
    // Gauss-Jordan with partial pivoting, in extended precision.
    long double Work[4][8];
    for (int Row = 0; Row < 4; ++Row)
        for (int Column = 0; Column < 4; ++Column) {
            Work[Row][Column] = Matrix[Row][Column];
            Work[Row][Column + 4] = Row == Column ? 1 : 0;
        }
    for (int Column = 0; Column < 4; ++Column) {
        int Pivot = Column;
        for (int Row = Column + 1; Row < 4; ++Row)
            if (std::fabs(Work[Row][Column]) > std::fabs(Work[Pivot][Column]))
                Pivot = Row;
        if (Work[Pivot][Column] == 0)
            throw Exception(ProgramMessage("SSingularMatrix"));
        std::swap(Work[Pivot], Work[Column]);
        const long double Divisor = Work[Column][Column];
        for (long double& Cell : Work[Column])
            Cell /= Divisor;
        for (int Row = 0; Row < 4; ++Row)
            if (Row != Column && Work[Row][Column] != 0) {
                const long double Factor = Work[Row][Column];
                for (int k = 0; k < 8; ++k)
                    Work[Row][k] -= Factor * Work[Column][k];
            }
    }
    TColorMatrix Inverse;
    for (int Row = 0; Row < 4; ++Row)
        for (int Column = 0; Column < 4; ++Column)
            Inverse[Row][Column] = static_cast<double>(Work[Row][Column + 4]);
    return Inverse;
}

TColorPlanes SplitRGBPlanes(const TLinearBitmap& Image)
{
    RequireBGR24(Image);
    TColorPlanes Planes;
    for (TLinearBitmap& Plane : Planes)
        Plane.New(Image.Width(), Image.Height(), pfIndexed8);
    const std::int64_t PixelCount = std::int64_t(Image.Width()) * Image.Height();
    const std::uint8_t* In = Image.Pixels();
    std::uint8_t* Red = Planes[0].Pixels();
    std::uint8_t* Green = Planes[1].Pixels();
    std::uint8_t* Blue = Planes[2].Pixels();
    for (std::int64_t i = 0; i < PixelCount; ++i, In += 3) {
        Blue[i] = In[0];
        Green[i] = In[1];
        Red[i] = In[2];
    }
    return Planes;
}

void MergeRGBPlanes(const TLinearBitmap& Red, const TLinearBitmap& Green, const TLinearBitmap& Blue,
                    TLinearBitmap& Dest)
{
    RequireSamePlaneSize(Red, Green, Blue);
    Dest.New(Red.Width(), Red.Height(), pfBGR24);
    const std::int64_t PixelCount = std::int64_t(Red.Width()) * Red.Height();
    std::uint8_t* Out = Dest.Pixels();
    for (std::int64_t i = 0; i < PixelCount; ++i, Out += 3) {
        Out[0] = Blue.Pixels()[i];
        Out[1] = Green.Pixels()[i];
        Out[2] = Red.Pixels()[i];
    }
}

TColorPlanes SplitColorPlanes(const TLinearBitmap& Image, const TColorMatrix& Matrix)
{
    RequireBGR24(Image);
    TColorPlanes Planes;
    for (TLinearBitmap& Plane : Planes)
        Plane.New(Image.Width(), Image.Height(), pfIndexed8);
    const TMatrixRows Rows(Matrix);
    ParallelFor(0, Image.Height() - 1, [&](int y) {
        const std::uint8_t* In = Image.ScanLine(y);
        std::uint8_t* Out[3] = {Planes[0].ScanLine(y), Planes[1].ScanLine(y), Planes[2].ScanLine(y)};
        for (int x = 0; x < Image.Width(); ++x, In += 3)
            for (int k = 0; k < 3; ++k)
                Out[k][x] = Rows.Rows[k](In[2], In[1], In[0]);
    });
    return Planes;
}

void MergeColorPlanes(const TLinearBitmap& Plane0, const TLinearBitmap& Plane1, const TLinearBitmap& Plane2,
                      TLinearBitmap& Dest, const TColorMatrix& Matrix)
{
    RequireSamePlaneSize(Plane0, Plane1, Plane2);
    Dest.New(Plane0.Width(), Plane0.Height(), pfBGR24);
    const TMatrixRows Rows(Matrix);
    ParallelFor(0, Plane0.Height() - 1, [&](int y) {
        const std::uint8_t* In[3] = {Plane0.ScanLine(y), Plane1.ScanLine(y), Plane2.ScanLine(y)};
        std::uint8_t* Out = Dest.ScanLine(y);
        for (int x = 0; x < Plane0.Width(); ++x, Out += 3) {
            Out[2] = Rows.Rows[0](In[0][x], In[1][x], In[2][x]);
            Out[1] = Rows.Rows[1](In[0][x], In[1][x], In[2][x]);
            Out[0] = Rows.Rows[2](In[0][x], In[1][x], In[2][x]);
        }
    });
}

void ApplyColorMatrix(TLinearBitmap& Image, const TColorMatrix& Matrix, TLinearBitmap* Dest)
{
    RequireBGR24(Image);
    TLinearBitmap& Target = Dest ? *Dest : Image;
    if (&Target != &Image)
        Target.New(Image.Width(), Image.Height(), pfBGR24);
    const TMatrixRows Rows(Matrix);
    ParallelFor(0, Image.Height() - 1, [&](int y) {
        const std::uint8_t* In = Image.ScanLine(y);
        std::uint8_t* Out = Target.ScanLine(y);
        for (int x = 0; x < Image.Width(); ++x, In += 3, Out += 3) {
            const int Red = In[2], Green = In[1], Blue = In[0];
            Out[2] = Rows.Rows[0](Red, Green, Blue);
            Out[1] = Rows.Rows[1](Red, Green, Blue);
            Out[0] = Rows.Rows[2](Red, Green, Blue);
        }
    });
}

}  // namespace tavrolin
