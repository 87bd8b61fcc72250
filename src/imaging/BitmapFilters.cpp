#include "imaging/BitmapFilters.h"

#include "imaging/ImageRounding.h"
#include "imaging/MultiCoreProcessing.h"
#include "platform/TextTable.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace tavrolin {

namespace {

// Above this many bytes a whole-image table lookup is shared out over rows.
constexpr std::int64_t ParallelLUTBytes = 2097152;
// Below this many bytes smoothing stays in the calling thread.
constexpr std::int64_t ParallelSmoothBytes = 1000000;

// Counts of one chunk of rows; chunks are summed afterwards, so the total does not
// depend on the chunking.
class THistogramProcess : public TMultiCoreProcess {
public:
    THistogramProcess(const TLinearBitmap& Image, std::size_t ChunkCount) : Image(Image), Parts(ChunkCount) {}

    void ProcessChunk(TMultiCoreProcessThread*, const TThreadData& Chunk) override
    {
        auto& Counts = Parts[static_cast<std::size_t>(Chunk.ChunkIndex)];
        Counts.fill(0);
        for (int y = Chunk.First; y <= Chunk.Last; ++y) {
            const std::uint8_t* Row = Image.ScanLine(y);
            for (int i = 0; i < Image.BytesPerLine(); ++i)
                ++Counts[Row[i]];
        }
    }

    const TLinearBitmap& Image;
    std::vector<std::array<std::uint64_t, 256>> Parts;
};

}  // namespace

THistogram MakeHistogram(const TLinearBitmap& Image)
{
    THistogram Histogram;
    if (!Image.Present())
        return Histogram;
    const TThreadDataArray Chunks = SplitRange(0, Image.Height() - 1, ThreadCount(1, 16), 16);
    THistogramProcess Job(Image, Chunks.size());
    Run(Job, Chunks);
    for (const auto& Part : Job.Parts)
        for (int Level = 0; Level < 256; ++Level)
            Histogram.Counts[Level] += Part[Level];
    for (const std::uint64_t Count : Histogram.Counts)
        Histogram.Total += Count;
    return Histogram;
}

THistogram RemapHistogram(const THistogram& Histogram, const TLUT& LUT)
{
    THistogram Remapped;
    for (int Level = 0; Level < 256; ++Level)
        Remapped.Counts[LUT[Level]] += Histogram.Counts[Level];
    Remapped.Total = Histogram.Total;
    return Remapped;
}

TLUT MakeGammaLUT(float Gamma)
{
    TLUT LUT;
    const double Exponent = 1.0 / static_cast<double>(Gamma);
    LUT[0] = 0;
    for (int i = 1; i < 256; ++i)
        LUT[i] = ClampToByte(RoundToInt(255.0 * std::pow(i / 255.0, Exponent)));
    return LUT;
}

TLUT MakeStretchLUT(int Low, int High)
{
    TLUT LUT{};
    for (int i = 0; i < 256; ++i) {
        if (i < Low)
            LUT[i] = 0;
        if (i >= High)
            LUT[i] = 255;
    }
    if (High > Low)
        for (int i = std::max(Low, 0); i <= std::min(High, 255); ++i)
            LUT[i] = ClampToByte(static_cast<int>(RoundDivide(std::int64_t(i - Low) * 255, High - Low)));
    return LUT;
}

void ComposeLUT(TLUT& First, const TLUT& Second)
{
    for (std::uint8_t& Entry : First)
        Entry = Second[Entry];
}

void ApplyLUT(const TLUT& LUT, TLinearBitmap& Image, int Channel)
{
    if (!Image.Present())
        return;
    if (Channel != AllChannels) {
        if (Image.PixelFormat() != pfBGR24 || Channel < 0 || Channel > 2)
            throw ELinearBitmap(ProgramMessage("SUnsupportedPixelFormat"));
        std::uint8_t* Pixels = Image.Pixels();
        for (std::int64_t i = Channel; i < Image.Size(); i += 3)
            Pixels[i] = LUT[Pixels[i]];
        return;
    }
    const auto MapRow = [&](int y) {
        std::uint8_t* Row = Image.ScanLine(y);
        for (int i = 0; i < Image.BytesPerLine(); ++i)
            Row[i] = LUT[Row[i]];
    };
    if (Image.Size() > ParallelLUTBytes)
        ParallelFor(0, Image.Height() - 1, MapRow);
    else
        for (int y = 0; y < Image.Height(); ++y)
            MapRow(y);
}

void ApplyLUTToPalette(const TLUT& LUT, std::uint8_t* Palette, int Channel)
{
    if (Channel == AllChannels) {
        for (int i = 0; i < PaletteBytes; ++i)
            Palette[i] = LUT[Palette[i]];
        return;
    }
    for (int i = Channel; i < PaletteBytes; i += 3)
        Palette[i] = LUT[Palette[i]];
}

void ThresholdImage(TLinearBitmap& Image, int Level, TLinearBitmap* Destination)
{
    TLinearBitmap& Target = Destination ? *Destination : Image;
    if (&Target != &Image)
        Target.Assign(Image);
    TLUT LUT;
    for (int i = 0; i < 256; ++i)
        LUT[i] = i > Level ? 255 : 0;
    ApplyLUT(LUT, Target);
}

TBlackWhitePoints FindBlackWhitePoints(const THistogram& Histogram)
{
    const std::uint64_t Threshold = Histogram.Total / 10000;
    TBlackWhitePoints Points{0, 255};
    std::uint64_t Cumulative = 0;
    for (int i = 0; i <= 254; ++i) {
        Cumulative += Histogram.Counts[i];
        if (Cumulative > Threshold) {
            Points.Low = i;
            break;
        }
    }
    Cumulative = 0;
    for (int a = 255; a > Points.Low; --a) {
        Cumulative += Histogram.Counts[a];
        if (Cumulative > Threshold) {
            Points.High = a;
            return Points;
        }
    }
    Points.High = 255;
    return Points;
}

float FitGamma(const THistogram& Histogram)
{
    // The equalising curve E of the histogram, darkest level d mapped to 0.
    std::array<std::int64_t, 256> Target;
    const auto N = static_cast<double>(Histogram.Total);
    if (Histogram.Total == 0) {
        for (int i = 0; i < 256; ++i)
            Target[i] = i;
    } else {
        int Dark = RoundToInt(static_cast<double>(Histogram.Counts[0]) / N * 255);
        if (Dark == 255)
            Dark = 127;
        auto Cumulative = static_cast<double>(Histogram.Counts[0]);
        for (int i = 1; i <= 254; ++i) {
            Cumulative += static_cast<double>(Histogram.Counts[i]);
            const double Value = (Cumulative * 255 / N - Dark) / (255 - Dark) * 255;
            Target[i] = std::min<std::int64_t>(255, static_cast<std::int64_t>(std::trunc(Value)) * 256 / 255);
        }
        Target[0] = 0;
        Target[255] = 255;
    }
    const double Step = (2.5 - 0.6) / 511;
    double Gamma = 0.6;
    float Best = 1.0f;
    std::int64_t BestError = std::numeric_limits<std::int64_t>::max();
    for (int k = 0; k < 512; ++k, Gamma += Step) {
        const TLUT Curve = MakeGammaLUT(static_cast<float>(Gamma));
        std::int64_t Error = 0;
        for (int i = 0; i < 256; ++i)
            Error += (Target[i] - Curve[i]) * (Target[i] - Curve[i]);
        if (Error < BestError) {
            BestError = Error;
            Best = static_cast<float>(Gamma);
        }
    }
    return Best;
}

void AutoColorCorrect(TLinearBitmap& Image)
{
    if (!Image.Present())
        return;
    THistogram Histogram = MakeHistogram(Image);
    const TBlackWhitePoints Points = FindBlackWhitePoints(Histogram);
    const TLUT Stretch = MakeStretchLUT(Points.Low, Points.High);

    if (Image.PixelFormat() != pfBGR24) {
        const float Gamma = FitGamma(RemapHistogram(Histogram, Stretch));
        TLUT Combined = Stretch;
        ComposeLUT(Combined, MakeGammaLUT(Gamma));
        ApplyLUT(Combined, Image);
        return;
    }

    if (Points.Low != 0 || Points.High != 255) {
        ApplyLUT(Stretch, Image);
        Histogram = RemapHistogram(Histogram, Stretch);
    }
    const float Gamma = FitGamma(Histogram);
    const double G = Gamma;
    const double Saturation = G >= 1 ? std::pow(G, 0.5 / G) : 1.0;
    // T(i) = 255 (i / 255)^(1/g), unrounded.
    double Curve[256];
    for (int i = 0; i < 256; ++i)
        Curve[i] = 255.0 * std::pow(i / 255.0, 1.0 / G);
    ParallelFor(0, Image.Height() - 1, [&](int y) {
        std::uint8_t* Pixel = Image.ScanLine(y);
        for (int x = 0; x < Image.Width(); ++x, Pixel += 3) {
            const double Blue = Curve[Pixel[0]], Green = Curve[Pixel[1]], Red = Curve[Pixel[2]];
            const double Luminance = (2 * Red + 3 * Green + Blue) / 6;
            Pixel[0] = ClampToByte(RoundToInt(Luminance + Saturation * (Blue - Luminance)));
            Pixel[1] = ClampToByte(RoundToInt(Luminance + Saturation * (Green - Luminance)));
            Pixel[2] = ClampToByte(RoundToInt(Luminance + Saturation * (Red - Luminance)));
        }
    });
}

void SmoothImage(TLinearBitmap& Image)
{
    if (!Image.Present() || Image.Width() < 3 || Image.Height() < 3)
        return;
    const int Channels = Image.PixelSize();
    const int Stride = Image.BytesPerLine();
    TLinearBitmap Smoothed;
    Smoothed.Assign(Image);  // edges keep their values
    const TLinearBitmap& Source = Image;
    const auto SmoothRow = [&](int y) {
        const std::uint8_t* In = Source.ScanLine(y);
        std::uint8_t* Out = Smoothed.ScanLine(y);
        for (int i = Channels; i < Stride - Channels; ++i) {
            const int Sum = In[i - Stride] + In[i - Channels] + 2 * In[i] + In[i + Channels] + In[i + Stride];
            Out[i] = static_cast<std::uint8_t>(RoundDivide(Sum, 6));
        }
    };
    if (Image.Size() < ParallelSmoothBytes)
        for (int y = 1; y < Image.Height() - 1; ++y)
            SmoothRow(y);
    else
        ParallelFor(1, Image.Height() - 2, SmoothRow, 1, 16);
    Image.TakeOver(Smoothed);
}

}  // namespace tavrolin
