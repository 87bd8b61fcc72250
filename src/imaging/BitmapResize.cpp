// ResizeImage's dispatch and its integer-mean routines: halving, doubling, nearest
// neighbour and area averaging. Bilinear interpolation and Lanczos have files of their own.

#include "imaging/BitmapResize.h"

// The byte loops below are written for the vectoriser, which GCC's -O2 leaves off for
// loops of unknown length (measured: halving 6000x4000 on one thread, 24 to 14.5 ms).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("O3")
#endif

#include "imaging/GammaTables.h"
#include "imaging/ImageRounding.h"
#include "imaging/MultiCoreProcessing.h"
#include "platform/TextTable.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace tavrolin {

namespace {

void RequireIndexedOrBGR24(const TLinearBitmap& Image)
{
    if (Image.PixelFormat() != pfIndexed8 && Image.PixelFormat() != pfBGR24)
        throw ELinearBitmap(ProgramMessage("SUnsupportedPixelFormat"));
}

void CopyPaletteIfIndexed(const TLinearBitmap& Source, TLinearBitmap& Destination)
{
    if (Source.PixelFormat() == pfIndexed8 && Destination.PixelFormat() == pfIndexed8)
        Destination.SetPalette(Source.Palette());
}

// Finishes an operation that works in place when Destination is nullptr or Source.
void Deliver(TLinearBitmap& Result, TLinearBitmap& Source, TLinearBitmap* Destination)
{
    (Destination ? *Destination : Source).TakeOver(Result);
}

std::uint8_t Mean4(int A, int B, int C, int D)
{
    return static_cast<std::uint8_t>((A + B + C + D + 2) >> 2);
}

std::uint8_t GammaMean4(const TGammaTables& Tables, int A, int B, int C, int D)
{
    const float Sum = Tables.Lin[A] + Tables.Lin[B] + Tables.Lin[C] + Tables.Lin[D];
    return Tables.Back[RoundToInt(Sum * 64.0f)];
}

// Gamma 1 halving of one output row: the two source rows are summed first (a plain loop
// over bytes the compiler vectorises), then neighbouring pixels of the sums.
template <int Channels>
void HalveRow(const std::uint8_t* Upper, std::int64_t NextColumn, std::int64_t NextRow, std::uint8_t* Out,
              int OutWidth, int InBytes)
{
    thread_local std::vector<std::uint16_t> Sums;
    Sums.resize(static_cast<std::size_t>(InBytes));
    std::uint16_t* Sum = Sums.data();
    const std::uint8_t* Lower = Upper + NextRow;
    for (int i = 0; i < InBytes; ++i)
        Sum[i] = static_cast<std::uint16_t>(Upper[i] + Lower[i]);
    for (int x = 0; x < OutWidth; ++x, Sum += 2 * Channels, Out += Channels)
        for (int c = 0; c < Channels; ++c)
            Out[c] = static_cast<std::uint8_t>((Sum[c] + Sum[c + NextColumn] + 2) >> 2);
}

template <int Channels>
void HalveGammaRow(const std::uint8_t* Upper, std::int64_t NextColumn, std::int64_t NextRow, std::uint8_t* Out,
                   int OutWidth, const TGammaTables& Tables)
{
    for (int x = 0; x < OutWidth; ++x, Upper += 2 * Channels, Out += Channels) {
        const std::uint8_t* Lower = Upper + NextRow;
        for (int c = 0; c < Channels; ++c)
            Out[c] = GammaMean4(Tables, Upper[c], Upper[c + NextColumn], Lower[c], Lower[c + NextColumn]);
    }
}

// The inclusive source ranges that the output samples of one axis cover in area
// averaging: output i ends at round(X_i), X_0 = 0, X_i+1 = X_i + Step accumulated, and
// begins after the previous end. ByProduct ends output i at round(i x Step) instead.
struct TSpan {
    int First;
    int Last;
};

std::vector<TSpan> AreaSpans(int SourceLength, int OutLength, bool ByProduct)
{
    // A single output sample is the mean of the whole axis (a step of 0 would leave it
    // the first source sample alone).
    if (OutLength == 1)
        return {TSpan{0, SourceLength - 1}};
    const double Step = double(SourceLength - 1) / (OutLength - 1);
    std::vector<TSpan> Spans(static_cast<std::size_t>(OutLength));
    double Position = 0;
    int PreviousLast = -1;
    for (int i = 0; i < OutLength; ++i) {
        const double End = ByProduct ? i * Step : Position;
        int Last = std::clamp(RoundToInt(End), 0, SourceLength - 1);
        int First = std::min(PreviousLast + 1, Last);
        Spans[static_cast<std::size_t>(i)] = {First, Last};
        PreviousLast = Last;
        Position += Step;
    }
    return Spans;
}

// Rounded means of Count bytes by their sum, for the few block sizes a reduction has:
// one lookup per output sample instead of a conversion, a multiply and a rounding.
// (measured: area average of 6000x4000 to 1500x1000, 18.6 to 15 ms on one thread.)
// Colour uses round(sum x (1 / count)), gray the exact round(sum / count).
class TMeanTables {
public:
    TMeanTables(const std::vector<TSpan>& Columns, const std::vector<TSpan>& Rows, bool Colour)
    {
        std::vector<int> Widths, Heights;
        const auto Collect = [](const std::vector<TSpan>& Spans, std::vector<int>& Lengths) {
            for (const TSpan& Span : Spans) {
                const int Length = Span.Last - Span.First + 1;
                if (std::find(Lengths.begin(), Lengths.end(), Length) == Lengths.end())
                    Lengths.push_back(Length);
                if (Lengths.size() > 4)
                    return false;
            }
            return true;
        };
        if (!Collect(Columns, Widths) || !Collect(Rows, Heights))
            return;
        for (const int Width : Widths)
            for (const int Height : Heights) {
                const int Count = Width * Height;
                if (Count > MaxCount || Table(Count))
                    continue;
                std::vector<std::uint8_t> Means(static_cast<std::size_t>(255 * Count + 1));
                const double Reciprocal = 1.0 / Count;
                for (int Sum = 0; Sum <= 255 * Count; ++Sum)
                    Means[static_cast<std::size_t>(Sum)] =
                        static_cast<std::uint8_t>(Colour ? RoundToInt(Sum * Reciprocal) : RoundDivide(Sum, Count));
                Tables.emplace_back(Count, std::move(Means));
            }
    }

    // nullptr when Count has no table.
    const std::uint8_t* Table(std::int64_t Count) const
    {
        for (const auto& [TableCount, Means] : Tables)
            if (TableCount == Count)
                return Means.data();
        return nullptr;
    }

private:
    static constexpr int MaxCount = 256;
    std::vector<std::pair<std::int64_t, std::vector<std::uint8_t>>> Tables;
};

// Integer area averaging: the columns of each output row's source rows are summed
// first, then the sums of each output column's span. Accumulator holds the column sums:
// 16 bits up to 257 rows, 32 bits below 2^24 rows (measured: 16 bits took the area
// average of 6000x4000 to 1500x1000 from 26 to 19 ms).
template <typename TAccumulator, int Channels>
void AreaAverageRow(const TLinearBitmap& Source, TLinearBitmap& Destination, const std::vector<TSpan>& Columns,
                    TSpan Rows, int OutRow, const TMeanTables& Means)
{
    const int RowSamples = Source.Width() * Channels;
    thread_local std::vector<TAccumulator> Row;
    Row.resize(static_cast<std::size_t>(RowSamples));
    TAccumulator* Sums = Row.data();
    // Two source rows per pass: two read streams at once and half the passes over the sums.
    // The first pass writes the sums, so they need no clearing.
    int y = Rows.First;
    if (y < Rows.Last) {
        const std::uint8_t* Upper = Source.ScanLine(y);
        const std::uint8_t* Lower = Source.ScanLine(y + 1);
        for (int i = 0; i < RowSamples; ++i)
            Sums[i] = static_cast<TAccumulator>(Upper[i] + Lower[i]);
        y += 2;
    } else {
        std::fill(Sums, Sums + RowSamples, TAccumulator(0));
    }
    for (; y < Rows.Last; y += 2) {
        const std::uint8_t* Upper = Source.ScanLine(y);
        const std::uint8_t* Lower = Source.ScanLine(y + 1);
        for (int i = 0; i < RowSamples; ++i)
            Sums[i] = static_cast<TAccumulator>(Sums[i] + Upper[i] + Lower[i]);
    }
    if (y == Rows.Last) {
        const std::uint8_t* In = Source.ScanLine(y);
        for (int i = 0; i < RowSamples; ++i)
            Sums[i] = static_cast<TAccumulator>(Sums[i] + In[i]);
    }
    const std::int64_t RowCount = Rows.Last - Rows.First + 1;
    std::uint8_t* Out = Destination.ScanLine(OutRow);
    // Spans mostly share one or two widths: keep the last table and reciprocal.
    std::int64_t LastCount = 0;
    const std::uint8_t* Table = nullptr;
    double Reciprocal = 0;
    for (const TSpan& Span : Columns) {
        const std::int64_t Count = RowCount * (Span.Last - Span.First + 1);
        // Signed sums convert to double in one instruction.
        std::int64_t Sum[Channels] = {};
        for (int x = Span.First; x <= Span.Last; ++x)
            for (int Channel = 0; Channel < Channels; ++Channel)
                Sum[Channel] += Sums[x * Channels + Channel];
        if (Count != LastCount) {
            LastCount = Count;
            Table = Means.Table(Count);
            Reciprocal = 1.0 / static_cast<double>(Count);
        }
        if (Table) {
            for (int Channel = 0; Channel < Channels; ++Channel)
                *Out++ = Table[Sum[Channel]];
        } else if constexpr (Channels == 1) {
            *Out++ = static_cast<std::uint8_t>(RoundDivide(Sum[0], Count));
        } else {
            // A mean of bytes needs no clamping.
            for (int Channel = 0; Channel < Channels; ++Channel)
                *Out++ = static_cast<std::uint8_t>(RoundToInt(static_cast<double>(Sum[Channel]) * Reciprocal));
        }
    }
}

template <typename TAccumulator>
void AreaAverageRow(const TLinearBitmap& Source, TLinearBitmap& Destination, const std::vector<TSpan>& Columns,
                    TSpan Rows, int OutRow, const TMeanTables& Means)
{
    if (Source.PixelSize() == 3)
        AreaAverageRow<TAccumulator, 3>(Source, Destination, Columns, Rows, OutRow, Means);
    else
        AreaAverageRow<TAccumulator, 1>(Source, Destination, Columns, Rows, OutRow, Means);
}

// Area averaging in linear light: Lin values summed in single precision, rows outer.
void GammaAreaAverageRow(const TLinearBitmap& Source, TLinearBitmap& Destination, const std::vector<TSpan>& Columns,
                         TSpan Rows, int OutRow, const TGammaTables& Tables)
{
    const int Channels = Source.PixelSize();
    std::uint8_t* Out = Destination.ScanLine(OutRow);
    for (const TSpan& Span : Columns) {
        const double Count = double(Rows.Last - Rows.First + 1) * (Span.Last - Span.First + 1);
        for (int Channel = 0; Channel < Channels; ++Channel) {
            float Sum = 0;
            for (int y = Rows.First; y <= Rows.Last; ++y) {
                const std::uint8_t* In = Source.ScanLine(y) + Channel;
                for (int x = Span.First; x <= Span.Last; ++x)
                    Sum += Tables.Lin[In[x * Channels]];
            }
            const int Index = RoundToInt(static_cast<double>(Sum) * 256.0 / Count);
            *Out++ = Tables.Back[std::clamp(Index, 0, GammaBackEntries - 1)];
        }
    }
}

}  // namespace

void ResizeImage(TLinearBitmap& Image, int NewWidth, int NewHeight, float Gamma)
{
    if (NewWidth == Image.Width() && NewHeight == Image.Height())
        return;
    if (NewWidth <= 0 || NewHeight <= 0)
        throw Exception(ProgramMessage("SInvalidImageSize"));
    TLinearBitmap Resized;
    ResizeImageInto(Image, Resized, NewWidth, NewHeight, Gamma);
    Image.TakeOver(Resized);
}

void ResizeImageInto(const TLinearBitmap& Source, TLinearBitmap& Destination, int NewWidth, int NewHeight,
                     float Gamma)
{
    if (&Source == &Destination) {
        TLinearBitmap Resized;
        ResizeImageInto(Source, Resized, NewWidth, NewHeight, Gamma);
        Destination.TakeOver(Resized);
        return;
    }
    if (!Source.Present() || NewWidth <= 0 || NewHeight <= 0) {
        Destination.Dispose();
        return;
    }
    const int Width = Source.Width();
    const int Height = Source.Height();
    const TPixelFormat Format = Source.PixelFormat();
    if (NewWidth == Width && NewHeight == Height) {
        Destination.Assign(Source);
        return;
    }
    if (Format == pfIndexed8 && !Source.IsGrayscale()) {
        NearestResize(Source, Destination, NewWidth, NewHeight);
        return;
    }
    const bool Mixed = (NewWidth < Width && NewHeight > Height) || (NewWidth > Width && NewHeight < Height);
    if (!Mixed && Format != pfGray16) {
        // HalveImage and DoubleImage work on a modifiable source; they only read it here.
        TLinearBitmap& Readable = const_cast<TLinearBitmap&>(Source);
        if (NewWidth == Width / 2 && NewHeight == Height / 2) {
            HalveImage(Readable, &Destination, Gamma);
            return;
        }
        if (std::int64_t(NewWidth) == 2 * std::int64_t(Width) && std::int64_t(NewHeight) == 2 * std::int64_t(Height)) {
            DoubleImage(Readable, &Destination, Gamma);
            return;
        }
        if (2 * std::int64_t(NewWidth) < Width || 2 * std::int64_t(NewHeight) < Height) {
            AreaAverage(Source, Destination, NewWidth, NewHeight, Gamma);
            return;
        }
    }
    BilinearResize(Source, Destination, NewWidth, NewHeight, Gamma);
}

void HalveImage(TLinearBitmap& Source, TLinearBitmap* Destination, float Gamma)
{
    RequireIndexedOrBGR24(Source);
    const int Channels = Source.PixelSize();
    // A side of 1 stays 1: its single row or column stands for both of the pair.
    TLinearBitmap Half(std::max(1, Source.Width() / 2), std::max(1, Source.Height() / 2), Source.PixelFormat());
    CopyPaletteIfIndexed(Source, Half);
    const std::int64_t NextColumn = Source.Width() > 1 ? Channels : 0;
    const std::int64_t NextRow = Source.Height() > 1 ? Source.BytesPerLine() : 0;
    const std::shared_ptr<const TGammaTables> Tables = Gamma == 1.0f ? nullptr : GetGammaTables(Gamma);
    const TLinearBitmap& In = Source;
    const int InBytes = Source.BytesPerLine();
    ParallelFor(0, Half.Height() - 1, [&](int y) {
        const std::uint8_t* Upper = In.ScanLine(2 * y);
        std::uint8_t* Out = Half.ScanLine(y);
        if (Tables && Channels == 3)
            HalveGammaRow<3>(Upper, NextColumn, NextRow, Out, Half.Width(), *Tables);
        else if (Tables)
            HalveGammaRow<1>(Upper, NextColumn, NextRow, Out, Half.Width(), *Tables);
        else if (Channels == 3)
            HalveRow<3>(Upper, NextColumn, NextRow, Out, Half.Width(), InBytes);
        else
            HalveRow<1>(Upper, NextColumn, NextRow, Out, Half.Width(), InBytes);
    });
    Deliver(Half, Source, Destination);
}

void DoubleImage(TLinearBitmap& Source, TLinearBitmap* Destination, float Gamma)
{
    RequireIndexedOrBGR24(Source);
    const int Width = Source.Width();
    const int Height = Source.Height();
    const int Channels = Source.PixelSize();
    TLinearBitmap Double(2 * Width, 2 * Height, Source.PixelFormat());
    CopyPaletteIfIndexed(Source, Double);
    std::shared_ptr<const TGammaTables> Tables;
    std::shared_ptr<const TGammaPairTable> Pairs;
    if (Gamma != 1.0f) {
        Tables = GetGammaTables(Gamma);
        Pairs = GetGammaPairTable(Gamma);
    }
    const auto M2 = [&](int P, int Q) {
        return Pairs ? Pairs->Pair[P * 256 + Q] : static_cast<std::uint8_t>((P + Q + 1) >> 1);
    };
    const auto M4 = [&](int P, int Q, int R, int S) {
        return Tables ? GammaMean4(*Tables, P, Q, R, S) : Mean4(P, Q, R, S);
    };
    // Source sample x lands on output column 2x + 1; even columns 2x + 2 are the means of
    // x and x + 1, column 0 repeats sample 0. Rows are laid out the same way.
    const auto HorizontalRow = [&](const std::uint8_t* Row, std::uint8_t* Out) {
        for (int c = 0; c < Channels; ++c) {
            Out[c] = Row[c];
            for (int x = 0; x < Width; ++x) {
                Out[(2 * x + 1) * Channels + c] = Row[x * Channels + c];
                if (x + 1 < Width)
                    Out[(2 * x + 2) * Channels + c] = M2(Row[x * Channels + c], Row[(x + 1) * Channels + c]);
            }
        }
    };
    const auto MeanRow = [&](const std::uint8_t* Upper, const std::uint8_t* Lower, std::uint8_t* Out) {
        for (int c = 0; c < Channels; ++c) {
            Out[c] = M2(Upper[c], Lower[c]);
            for (int x = 0; x < Width; ++x) {
                const int Here = x * Channels + c;
                Out[(2 * x + 1) * Channels + c] = M2(Upper[Here], Lower[Here]);
                if (x + 1 < Width) {
                    const int Next = Here + Channels;
                    Out[(2 * x + 2) * Channels + c] = M4(Upper[Here], Upper[Next], Lower[Here], Lower[Next]);
                }
            }
        }
    };
    const TLinearBitmap& In = Source;
    if (Height == 1) {
        // Both output rows are the one source row doubled along.
        HorizontalRow(In.ScanLine(0), Double.ScanLine(0));
        std::memcpy(Double.ScanLine(1), Double.ScanLine(0), static_cast<std::size_t>(Double.BytesPerLine()));
    } else {
        ParallelFor(0, Height - 2, [&](int a) {
            HorizontalRow(In.ScanLine(a), Double.ScanLine(2 * a + 1));
            MeanRow(In.ScanLine(a), In.ScanLine(a + 1), Double.ScanLine(2 * a + 2));
        });
        std::memcpy(Double.ScanLine(0), Double.ScanLine(1), static_cast<std::size_t>(Double.BytesPerLine()));
        std::memcpy(Double.ScanLine(2 * Height - 1), Double.ScanLine(2 * Height - 2),
                    static_cast<std::size_t>(Double.BytesPerLine()));
    }
    Deliver(Double, Source, Destination);
}

void NearestResize(const TLinearBitmap& Source, TLinearBitmap& Destination, int NewWidth, int NewHeight)
{
    if (!Source.Present())
        throw ELinearBitmap(ProgramMessage("SUnsupportedPixelFormat"));
    const auto Picks = [](int SourceLength, int OutLength) {
        std::vector<int> Index(static_cast<std::size_t>(OutLength));
        const double Step = double(SourceLength) / OutLength;
        double Position = 0;
        for (int& Pick : Index) {
            Pick = std::min(static_cast<int>(Position), SourceLength - 1);
            Position += Step;
        }
        return Index;
    };
    const std::vector<int> Columns = Picks(Source.Width(), NewWidth);
    const std::vector<int> Rows = Picks(Source.Height(), NewHeight);
    TLinearBitmap Result(NewWidth, NewHeight, Source.PixelFormat());
    CopyPaletteIfIndexed(Source, Result);
    const auto PixelSize = static_cast<std::size_t>(Source.PixelSize());
    for (int y = 0; y < NewHeight; ++y) {
        const std::uint8_t* In = Source.ScanLine(Rows[static_cast<std::size_t>(y)]);
        std::uint8_t* Out = Result.ScanLine(y);
        for (int x = 0; x < NewWidth; ++x, Out += PixelSize)
            std::memcpy(Out, In + Columns[static_cast<std::size_t>(x)] * PixelSize, PixelSize);
    }
    Destination.TakeOver(Result);
}

void AreaAverage(const TLinearBitmap& Source, TLinearBitmap& Destination, int NewWidth, int NewHeight, float Gamma)
{
    RequireIndexedOrBGR24(Source);
    if (NewWidth <= 0 || NewHeight <= 0)
        throw Exception(ProgramMessage("SInvalidImageSize"));
    const bool Linear = Gamma != 1.0f;
    const std::vector<TSpan> Columns = AreaSpans(Source.Width(), NewWidth, false);
    const std::vector<TSpan> Rows =
        AreaSpans(Source.Height(), NewHeight, Linear && Source.PixelFormat() == pfBGR24);
    TLinearBitmap Result(NewWidth, NewHeight, Source.PixelFormat());
    CopyPaletteIfIndexed(Source, Result);
    const std::shared_ptr<const TGammaTables> Tables = Linear ? GetGammaTables(Gamma) : nullptr;
    const TMeanTables Means(Linear ? std::vector<TSpan>() : Columns, Rows, Source.PixelFormat() == pfBGR24);
    ParallelFor(0, NewHeight - 1, [&](int y) {
        const TSpan RowSpan = Rows[static_cast<std::size_t>(y)];
        if (Tables)
            GammaAreaAverageRow(Source, Result, Columns, RowSpan, y, *Tables);
        else if (RowSpan.Last - RowSpan.First < 257)
            AreaAverageRow<std::uint16_t>(Source, Result, Columns, RowSpan, y, Means);
        else if (RowSpan.Last - RowSpan.First < (1 << 24))
            AreaAverageRow<std::uint32_t>(Source, Result, Columns, RowSpan, y, Means);
        else
            AreaAverageRow<std::uint64_t>(Source, Result, Columns, RowSpan, y, Means);
    });
    Destination.TakeOver(Result);
}

}  // namespace tavrolin
