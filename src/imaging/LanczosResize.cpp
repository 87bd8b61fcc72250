// Separable Lanczos-3 resampling in 16.16 fixed point: rows first (each source row
// resampled to the new width), then columns. The column pass walks whole rows (output row
// i sums the weighted resampled rows), which gives the same integer sums as walking each
// column but reads memory in order.

#include "imaging/BitmapResize.h"

// The column pass is a byte-times-weight loop over whole rows, written for the vectoriser,
// which GCC's -O2 leaves off for loops of unknown length (measured: lanczos 6000x4000 to
// 1500x1000 on one thread, 138 to 107 ms).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("O3")
#endif

#include "imaging/ImageRounding.h"
#include "imaging/MultiCoreProcessing.h"
#include "platform/TextTable.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <numbers>
#include <utility>
#include <vector>

namespace tavrolin {

namespace {

constexpr int LanczosRadius = 3;

std::uint8_t FixedToByte(std::int64_t Sum)
{
    return ClampToByte(static_cast<int>((Sum + 32768) >> 16));
}

// Output x of one gray row.
void ResampleGrayRow(const std::uint8_t* In, std::uint8_t* Out, const TLineFilterResampleDataInt& Filter)
{
    for (int x = 0; x < Filter.OutLength; ++x) {
        const std::uint8_t* Sample = In + Filter.First[static_cast<std::size_t>(x)];
        const std::int32_t* Weight = Filter.Weights.data() + Filter.Offset[static_cast<std::size_t>(x)];
        const int Taps = Filter.Count[static_cast<std::size_t>(x)];
        std::int32_t Sum = 0;
        for (int k = 0; k < Taps; ++k)
            Sum += Sample[k] * Weight[k];
        Out[x] = FixedToByte(Sum);
    }
}

// Output x of one pfBGR24 row. Blue and red share one 64-bit multiply: with blue in the
// low and red in the high 32 bits, the low half of the 64-bit sum is the blue sum (it
// fits 32 signed bits) and the rest, shifted down, the red sum, exactly.
// Measured on lanczos 6000x4000 to 1500x1000 (bench-imaging.sh): 1.13 times faster than one
// multiply per channel.
void ResampleColourRow(const std::uint8_t* In, int InWidth, std::uint8_t* Out, const TLineFilterResampleDataInt& Filter)
{
    thread_local std::vector<std::uint64_t> BlueRed;
    thread_local std::vector<std::int32_t> Green;
    BlueRed.resize(static_cast<std::size_t>(InWidth));
    Green.resize(static_cast<std::size_t>(InWidth));
    for (int x = 0; x < InWidth; ++x, In += 3) {
        BlueRed[static_cast<std::size_t>(x)] = In[0] | (std::uint64_t(In[2]) << 32);
        Green[static_cast<std::size_t>(x)] = In[1];
    }
    for (int x = 0; x < Filter.OutLength; ++x, Out += 3) {
        const auto First = static_cast<std::size_t>(Filter.First[static_cast<std::size_t>(x)]);
        const std::uint64_t* PairSample = BlueRed.data() + First;
        const std::int32_t* GreenSample = Green.data() + First;
        const std::int32_t* Weight = Filter.Weights.data() + Filter.Offset[static_cast<std::size_t>(x)];
        const int Taps = Filter.Count[static_cast<std::size_t>(x)];
        std::uint64_t PairSum = 0;
        std::int32_t GreenSum = 0;
        for (int k = 0; k < Taps; ++k) {
            const std::int32_t W = Weight[k];
            PairSum += PairSample[k] * static_cast<std::uint64_t>(static_cast<std::int64_t>(W));
            GreenSum += GreenSample[k] * W;
        }
        const auto BlueSum = static_cast<std::int32_t>(static_cast<std::uint32_t>(PairSum));
        const std::int64_t RedSum = static_cast<std::int64_t>(PairSum - static_cast<std::uint64_t>(std::int64_t(BlueSum))) >> 32;
        Out[0] = FixedToByte(BlueSum);
        Out[1] = FixedToByte(GreenSum);
        Out[2] = FixedToByte(RedSum);
    }
}

// The two passes over the rows of one chunk of output rows. The rows of the first pass
// (source rows resampled to the new width) are made when an output row first needs them,
// and the output row is then summed from them while they are still in the cache (measured:
// 6000x4000 to 1500x1000, 8 threads, 2 times faster than two passes over whole images).
// A job of one chunk keeps them in a ring just large enough for one output row's taps.
// Chunks of a job of many chunks share one store of them, each row made once by the first
// chunk that needs it (with chunks of 15 rows, making the shared rows in each chunk would
// add a third to the work). A chunk that needs a row another chunk is still making makes
// its own copy instead of waiting: on a loaded machine the other thread may have lost its
// processor for milliseconds (measured at load averages of 10-20: 1 to 75 ms of waiting
// summed over the threads of an 8-thread job; a copy is made for a few rows of 4000). Either way
// every output row is the same integer sum, so the result does not depend on the chunking.
class TLanczosProcess : public TMultiCoreProcess {
public:
    TLanczosProcess(const TLinearBitmap& Source, TLinearBitmap& Result, bool SharedRows)
        : Source(Source), Result(Result), Horizontal(MakeLanczosWeights(Source.Width(), Result.Width())),
          Vertical(MakeLanczosWeights(Source.Height(), Result.Height())),
          RingRows(*std::max_element(Vertical.Count.begin(), Vertical.Count.end())),
          RowBytes(static_cast<std::size_t>(Result.BytesPerLine()))
    {
        if (SharedRows) {
            // Not cleared: each row is written before it is read, by the chunk that first
            // needs it, so its pages are first touched in parallel.
            Store.New(Result.Width(), Source.Height(), Result.PixelFormat());
            StoreState = std::make_unique<std::atomic<std::uint8_t>[]>(static_cast<std::size_t>(Source.Height()));
        }
    }

    void ProcessChunk(TMultiCoreProcessThread*, const TThreadData& Chunk) override
    {
        std::vector<std::int32_t> Sums(RowBytes);
        if (StoreState)
            SumFromStore(Chunk, Sums);
        else
            SumFromRing(Chunk, Sums);
    }

private:
    enum : std::uint8_t { rsMissing = 0, rsMaking = 1, rsMade = 2 };

    void ResampleRow(int SourceRow, std::uint8_t* Resampled) const
    {
        if (Source.PixelFormat() == pfBGR24)
            ResampleColourRow(Source.ScanLine(SourceRow), Source.Width(), Resampled, Horizontal);
        else
            ResampleGrayRow(Source.ScanLine(SourceRow), Resampled, Horizontal);
    }

    static void AddWeighted(std::vector<std::int32_t>& Sums, const std::uint8_t* Resampled, std::int32_t W)
    {
        const std::size_t Count = Sums.size();
        std::int32_t* Sum = Sums.data();
        for (std::size_t i = 0; i < Count; ++i)
            Sum[i] += Resampled[i] * W;
    }

    void WriteRow(int Row, const std::vector<std::int32_t>& Sums)
    {
        std::uint8_t* Target = Result.ScanLine(Row);
        for (std::size_t i = 0; i < RowBytes; ++i)
            Target[i] = FixedToByte(Sums[i]);
    }

    void SumFromRing(const TThreadData& Chunk, std::vector<std::int32_t>& Sums)
    {
        std::vector<std::uint8_t> Ring(RowBytes * static_cast<std::size_t>(RingRows));
        std::vector<int> RowInSlot(static_cast<std::size_t>(RingRows), -1);
        for (int Row = Chunk.First; Row <= Chunk.Last; ++Row) {
            const auto Index = static_cast<std::size_t>(Row);
            const std::int32_t* Weight = Vertical.Weights.data() + Vertical.Offset[Index];
            std::fill(Sums.begin(), Sums.end(), 0);
            for (int k = 0; k < Vertical.Count[Index]; ++k) {
                const int SourceRow = Vertical.First[Index] + k;
                const auto Slot = static_cast<std::size_t>(SourceRow % RingRows);
                std::uint8_t* Resampled = Ring.data() + Slot * RowBytes;
                if (RowInSlot[Slot] != SourceRow) {
                    ResampleRow(SourceRow, Resampled);
                    RowInSlot[Slot] = SourceRow;
                }
                AddWeighted(Sums, Resampled, Weight[k]);
            }
            WriteRow(Row, Sums);
        }
    }

    void SumFromStore(const TThreadData& Chunk, std::vector<std::int32_t>& Sums)
    {
        std::vector<std::uint8_t> Copy;
        for (int Row = Chunk.First; Row <= Chunk.Last; ++Row) {
            const auto Index = static_cast<std::size_t>(Row);
            const std::int32_t* Weight = Vertical.Weights.data() + Vertical.Offset[Index];
            const int FirstRow = Vertical.First[Index];
            const int Taps = Vertical.Count[Index];
            // Make the missing rows first, then copy those that other chunks are still making.
            for (int k = 0; k < Taps; ++k) {
                std::atomic<std::uint8_t>& State = StoreState[static_cast<std::size_t>(FirstRow + k)];
                std::uint8_t Expected = rsMissing;
                if (State.load(std::memory_order_acquire) == rsMissing &&
                    State.compare_exchange_strong(Expected, rsMaking, std::memory_order_acq_rel)) {
                    ResampleRow(FirstRow + k, StoredRow(FirstRow + k));
                    State.store(rsMade, std::memory_order_release);
                }
            }
            std::fill(Sums.begin(), Sums.end(), 0);
            for (int k = 0; k < Taps; ++k) {
                const std::atomic<std::uint8_t>& State = StoreState[static_cast<std::size_t>(FirstRow + k)];
                if (State.load(std::memory_order_acquire) == rsMade) {
                    AddWeighted(Sums, StoredRow(FirstRow + k), Weight[k]);
                } else {
                    Copy.resize(RowBytes);
                    ResampleRow(FirstRow + k, Copy.data());
                    AddWeighted(Sums, Copy.data(), Weight[k]);
                }
            }
            WriteRow(Row, Sums);
        }
    }

    std::uint8_t* StoredRow(int SourceRow) { return Store.ScanLine(SourceRow); }

    const TLinearBitmap& Source;
    TLinearBitmap& Result;
    const TLineFilterResampleDataInt Horizontal;
    const TLineFilterResampleDataInt Vertical;
    // Consecutive rows modulo RingRows fall into distinct slots, as long as RingRows is at
    // least the largest tap count.
    const int RingRows;
    const std::size_t RowBytes;
    // The shared rows of a job of many chunks: one per source row, and its state, written
    // by the one chunk that made it rsMaking; read by others only once it is rsMade.
    TLinearBitmap Store;
    std::unique_ptr<std::atomic<std::uint8_t>[]> StoreState;
};

}  // namespace

float LanczosKernel(float T)
{
    if (std::fabs(T) < 1e-8f)
        return 1.0f;
    if (std::fabs(T) >= 3.0f)
        return 0.0f;
    const float PiT = std::numbers::pi_v<float> * T;
    return 3.0f * std::sin(PiT) * std::sin(PiT / 3.0f) / (PiT * PiT);
}

TLineFilterResampleDataInt MakeLanczosWeights(int InLength, int OutLength)
{
    TLineFilterResampleDataInt Filter;
    Filter.InLength = InLength;
    Filter.OutLength = OutLength;
    Filter.First.resize(static_cast<std::size_t>(OutLength));
    Filter.Count.resize(static_cast<std::size_t>(OutLength));
    Filter.Offset.resize(static_cast<std::size_t>(OutLength));

    if (OutLength == 1) {
        // The kernel, scaled to a zero step, would weigh nothing: one sample is the mean.
        // Integer weights that add up to exactly 65536 keep a constant line constant.
        Filter.First[0] = 0;
        Filter.Count[0] = InLength;
        Filter.Offset[0] = 0;
        for (std::int64_t j = 0; j < InLength; ++j)
            Filter.Weights.push_back(static_cast<std::int32_t>((65536 * (j + 1)) / InLength - (65536 * j) / InLength));
        return Filter;
    }

    const double Step = double(InLength - 1) / std::max(OutLength - 1, 1);
    const float Scale = static_cast<float>(double(OutLength - 1) / std::max(InLength - 1, 1));
    const bool Reduction = OutLength < InLength;
    const double Reach = Reduction ? Step * LanczosRadius : LanczosRadius;
    const auto TapRange = [&](int i) {
        const double Centre = Step * i;
        return std::pair(static_cast<int>(std::floor(Centre - Reach)), static_cast<int>(std::ceil(Centre + Reach)));
    };
    // The sample ranges first, so that each position's weights (two sines a tap, 1.4 ms for
    // both tables of 6000x4000 to 1500x1000, serial work beside a 20 ms parallel job) can
    // be worked out on their own, in parallel.
    int Total = 0;
    for (int i = 0; i < OutLength; ++i) {
        const auto [Low, High] = TapRange(i);
        // Taps outside the line read the edge sample: their integer weights join it.
        const int First = std::clamp(Low, 0, InLength - 1);
        const int Last = std::clamp(High, 0, InLength - 1);
        Filter.First[static_cast<std::size_t>(i)] = First;
        Filter.Count[static_cast<std::size_t>(i)] = Last - First + 1;
        Filter.Offset[static_cast<std::size_t>(i)] = Total;
        Total += Last - First + 1;
    }
    Filter.Weights.resize(static_cast<std::size_t>(Total), 0);
    ParallelFor(
        0, OutLength - 1,
        [&](int i) {
            const auto [Low, High] = TapRange(i);
            const double Centre = Step * i;
            thread_local std::vector<float> Taps;
            Taps.clear();
            float Sum = 0;
            for (int j = Low; j <= High; ++j) {
                const auto Distance = static_cast<float>(j - Centre);
                const float Weight = Reduction ? Scale * LanczosKernel(Scale * Distance) : LanczosKernel(Distance);
                Taps.push_back(Weight);
                Sum += Weight;
            }
            const float Normaliser = Sum > 0 ? 1.0f / Sum : 1.0f;
            const int First = Filter.First[static_cast<std::size_t>(i)];
            std::int32_t* Weights = Filter.Weights.data() + Filter.Offset[static_cast<std::size_t>(i)];
            for (int j = Low; j <= High; ++j)
                Weights[std::clamp(j, 0, InLength - 1) - First] += RoundToInt(Taps[static_cast<std::size_t>(j - Low)] * Normaliser * 65536.0f);
        },
        1, 64);
    return Filter;
}

void ResizeLanczos(TLinearBitmap& Image, int NewWidth, int NewHeight, TLinearBitmap* Destination)
{
    const TPixelFormat Format = Image.PixelFormat();
    if (Format != pfIndexed8 && Format != pfBGR24)
        throw ELinearBitmap(ProgramMessage("SUnsupportedBitmap"));
    if (NewWidth <= 0 || NewHeight <= 0)
        throw Exception(ProgramMessage("SInvalidImageSize"));
    const bool InPlace = !Destination || Destination == &Image;
    if (NewWidth == Image.Width() && NewHeight == Image.Height()) {
        if (!InPlace)
            Destination->Assign(Image);
        return;
    }

    TLinearBitmap Result(NewWidth, NewHeight, Format);
    if (Format == pfIndexed8)
        Result.SetPalette(Image.Palette());
    const TThreadDataArray Chunks = SplitRangeTapered(0, NewHeight - 1, ThreadCount(1, 16), 1);
    TLanczosProcess Job(Image, Result, Chunks.size() > 1);
    Run(Job, Chunks);
    (InPlace ? Image : *Destination).TakeOver(Result);
}

}  // namespace tavrolin
