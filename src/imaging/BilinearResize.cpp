// Bilinear interpolation, one job class per sample layout, run over destination rows.

#include "imaging/BitmapResize.h"

#include "imaging/GammaTables.h"
#include "imaging/ImageRounding.h"
#include "imaging/MultiCoreProcessing.h"
#include "platform/TextTable.h"

#include <algorithm>
#include <memory>

namespace tavrolin {

namespace {

// Where one destination sample reads along an axis: Index and Index + NextOffset (in
// samples), weighted 1 - Fraction and Fraction.
struct TAxisSample {
    int Index;
    int Next;
    double Fraction;
};

// At or beyond the last source sample only that sample counts (as Index L - 2 with
// Fraction 1, or the only sample when L is 1).
TAxisSample AxisSample(double Position, int SourceLength)
{
    int Index = static_cast<int>(Position);
    double Fraction = Position - Index;
    if (SourceLength == 1)
        return {0, 0, 0.0};
    if (Index >= SourceLength - 1) {
        Index = SourceLength - 2;
        Fraction = 1;
    }
    return {Index, Index + 1, Fraction};
}

class TBilinearResizeProcess : public TMultiCoreProcess {
public:
    TBilinearResizeProcess(const TLinearBitmap& Source, TLinearBitmap& Destination)
        : Source(Source), Destination(Destination)
    {
        // Columns advance by repeated addition; each row is placed by a product, so a
        // row's position does not depend on where its chunk starts.
        const TAxisMapping Horizontal = BilinearAxisMapping(Source.Width(), Destination.Width());
        Rows = BilinearAxisMapping(Source.Height(), Destination.Height());
        Columns.resize(static_cast<std::size_t>(Destination.Width()));
        double X = Horizontal.Start;
        for (TAxisSample& Column : Columns) {
            Column = AxisSample(X, Source.Width());
            X += Horizontal.Step;
        }
    }

protected:
    TAxisSample Row(int DestinationRow) const
    {
        return AxisSample(Rows.Start + DestinationRow * Rows.Step, Source.Height());
    }

    const TLinearBitmap& Source;
    TLinearBitmap& Destination;
    TAxisMapping Rows;
    std::vector<TAxisSample> Columns;
};

// Samples of type TSample, Channels of them per pixel, interpolated as they are.
template <typename TSample, int Channels, int MaxValue>
class TPlainBilinearProcess : public TBilinearResizeProcess {
public:
    using TBilinearResizeProcess::TBilinearResizeProcess;

    void ProcessChunk(TMultiCoreProcessThread*, const TThreadData& Chunk) override
    {
        for (int r = Chunk.First; r <= Chunk.Last; ++r) {
            const TAxisSample Y = Row(r);
            const auto* Upper = reinterpret_cast<const TSample*>(Source.ScanLine(Y.Index));
            const auto* Lower = reinterpret_cast<const TSample*>(Source.ScanLine(Y.Next));
            auto* Out = reinterpret_cast<TSample*>(Destination.ScanLine(r));
            for (const TAxisSample& X : Columns) {
                const double W00 = (1 - X.Fraction) * (1 - Y.Fraction), W10 = X.Fraction * (1 - Y.Fraction);
                const double W01 = (1 - X.Fraction) * Y.Fraction, W11 = X.Fraction * Y.Fraction;
                const int Left = X.Index * Channels, Right = X.Next * Channels;
                for (int c = 0; c < Channels; ++c) {
                    const double Value = W00 * Upper[Left + c] + W10 * Upper[Right + c] + W01 * Lower[Left + c] +
                                         W11 * Lower[Right + c];
                    *Out++ = static_cast<TSample>(std::clamp(RoundToInt(Value), 0, MaxValue));
                }
            }
        }
    }
};

using TBilinearResizeProcess8bit = TPlainBilinearProcess<std::uint8_t, 1, 255>;
using TBilinearResizeProcess16bit = TPlainBilinearProcess<std::uint16_t, 1, 65535>;
using TBilinearResizeProcess24bit = TPlainBilinearProcess<std::uint8_t, 3, 255>;
using TBilinearResizeProcess32bit = TPlainBilinearProcess<std::uint8_t, 4, 255>;

// The four samples become their Lin values; the result is Back[round(value x 256)].
class TBilinearGammaResizeProcess : public TBilinearResizeProcess {
public:
    TBilinearGammaResizeProcess(const TLinearBitmap& Source, TLinearBitmap& Destination, float Gamma)
        : TBilinearResizeProcess(Source, Destination), Tables(GetGammaTables(Gamma))
    {
    }

protected:
    std::shared_ptr<const TGammaTables> Tables;
};

template <int Channels>
class TGammaBilinearProcess : public TBilinearGammaResizeProcess {
public:
    using TBilinearGammaResizeProcess::TBilinearGammaResizeProcess;

    void ProcessChunk(TMultiCoreProcessThread*, const TThreadData& Chunk) override
    {
        const auto& Lin = Tables->Lin;
        for (int r = Chunk.First; r <= Chunk.Last; ++r) {
            const TAxisSample Y = Row(r);
            const std::uint8_t* Upper = Source.ScanLine(Y.Index);
            const std::uint8_t* Lower = Source.ScanLine(Y.Next);
            std::uint8_t* Out = Destination.ScanLine(r);
            for (const TAxisSample& X : Columns) {
                const double W00 = (1 - X.Fraction) * (1 - Y.Fraction), W10 = X.Fraction * (1 - Y.Fraction);
                const double W01 = (1 - X.Fraction) * Y.Fraction, W11 = X.Fraction * Y.Fraction;
                const int Left = X.Index * Channels, Right = X.Next * Channels;
                for (int c = 0; c < Channels; ++c) {
                    const double Value = W00 * Lin[Upper[Left + c]] + W10 * Lin[Upper[Right + c]] +
                                         W01 * Lin[Lower[Left + c]] + W11 * Lin[Lower[Right + c]];
                    *Out++ = Tables->Back[std::clamp(RoundToInt(Value * 256), 0, GammaBackEntries - 1)];
                }
            }
        }
    }
};

using TBilinearGammaResizeProcess8bit = TGammaBilinearProcess<1>;
using TBilinearGammaResizeProcess24bit = TGammaBilinearProcess<3>;

}  // namespace

TAxisMapping BilinearAxisMapping(int SourceLength, int DestinationLength)
{
    const int L = SourceLength, N = DestinationLength;
    if (N <= 1)
        return {0.5, 0.0};
    if (N >= L)
        return {0.0, double(L - 1) / (N - 1)};
    const double Ratio = double(N) / L;
    if (Ratio >= 0.5)
        return {1 - Ratio, (L - 1 - 2 * (1 - Ratio)) / (N - 1)};
    return {0.5, double(L - 2) / (N - 1)};
}

void BilinearResize(const TLinearBitmap& Source, TLinearBitmap& Destination, int NewWidth, int NewHeight,
                    float Gamma)
{
    if (NewWidth <= 0 || NewHeight <= 0)
        throw Exception(ProgramMessage("SInvalidImageSize"));
    const TPixelFormat Format = Source.PixelFormat();
    const bool Linear = Gamma != 1.0f;
    if (Format == pfNone || (Linear && Format != pfIndexed8 && Format != pfBGR24))
        throw ELinearBitmap(ProgramMessage("SUnsupportedPixelFormat"));
    TLinearBitmap Result(NewWidth, NewHeight, Format);
    if (Format == pfIndexed8)
        Result.SetPalette(Source.Palette());

    std::unique_ptr<TMultiCoreProcess> Job;
    if (Linear && Format == pfIndexed8)
        Job = std::make_unique<TBilinearGammaResizeProcess8bit>(Source, Result, Gamma);
    else if (Linear)
        Job = std::make_unique<TBilinearGammaResizeProcess24bit>(Source, Result, Gamma);
    else if (Format == pfIndexed8)
        Job = std::make_unique<TBilinearResizeProcess8bit>(Source, Result);
    else if (Format == pfGray16)
        Job = std::make_unique<TBilinearResizeProcess16bit>(Source, Result);
    else if (Format == pfBGR24)
        Job = std::make_unique<TBilinearResizeProcess24bit>(Source, Result);
    else
        Job = std::make_unique<TBilinearResizeProcess32bit>(Source, Result);
    RunRange(*Job, 0, NewHeight - 1, 0, 64);
    Destination.TakeOver(Result);
}

}  // namespace tavrolin
