#include "imaging/IncreaseLocalContrastFilter.h"

// The vertical passes step a whole row of columns at once, written for the vectoriser,
// which GCC's -O2 leaves off for loops of unknown length (measured: local contrast of
// 6000x4000 on one thread, 548 to 438 ms).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("O3")
#endif

#include "imaging/ImageRounding.h"
#include "imaging/MultiCoreProcessing.h"

#include <algorithm>

namespace tavrolin {

namespace {

// Rows of the horizontal pass that run in lockstep: their recursions are independent, so
// the processor overlaps them instead of waiting on one chain.
constexpr int LockstepRows = 8;
// Columns of one vertical-pass job.
constexpr int ColumnBlock = 512;

// One step of a running value towards a cell. Upper envelope: a cell below the running
// value is raised to it, otherwise the running value restarts at the cell; the lower
// envelope mirrors this.
template <bool Upper>
inline void Step(float& Running, float& Cell, float B, float K)
{
    Running = K * (B * Running + Cell);
    if (Upper ? Cell < Running : Cell > Running)
        Cell = Running;
    else
        Running = Cell;
}

// Forward from cell 0 and backward from the last cell, interleaved: j = 0..n-1 steps the
// forward value at j, then the backward value at n - 1 - j.
template <bool Upper>
void HorizontalPass(TFloatMap32& Map, int FirstRow, int RowCount, float B, float K)
{
    const int Width = Map.Width;
    float* Rows[LockstepRows];
    float Forward[LockstepRows], Backward[LockstepRows];
    for (int r = 0; r < RowCount; ++r) {
        Rows[r] = Map.Row(FirstRow + r);
        Forward[r] = Rows[r][0];
        Backward[r] = Rows[r][Width - 1];
    }
    for (int j = 0; j < Width; ++j)
        for (int r = 0; r < RowCount; ++r) {
            Step<Upper>(Forward[r], Rows[r][j], B, K);
            Step<Upper>(Backward[r], Rows[r][Width - 1 - j], B, K);
        }
}

// The same down and up the columns First..First + Count - 1, a whole row of them at a time.
template <bool Upper>
void VerticalPass(TFloatMap32& Map, int First, int Count, float B, float K)
{
    const int Height = Map.Height;
    std::vector<float> Forward(Map.Row(0) + First, Map.Row(0) + First + Count);
    std::vector<float> Backward(Map.Row(Height - 1) + First, Map.Row(Height - 1) + First + Count);
    for (int j = 0; j < Height; ++j) {
        float* Down = Map.Row(j) + First;
        for (int x = 0; x < Count; ++x)
            Step<Upper>(Forward[static_cast<std::size_t>(x)], Down[x], B, K);
        float* Up = Map.Row(Height - 1 - j) + First;
        for (int x = 0; x < Count; ++x)
            Step<Upper>(Backward[static_cast<std::size_t>(x)], Up[x], B, K);
    }
}

template <bool Upper>
void EnvelopeRounds(TFloatMap32& Map, float B, float K)
{
    for (int Round = 0; Round < 2; ++Round) {
        const int Groups = (Map.Height + LockstepRows - 1) / LockstepRows;
        ParallelFor(0, Groups - 1, [&](int Group) {
            const int First = Group * LockstepRows;
            HorizontalPass<Upper>(Map, First, std::min(LockstepRows, Map.Height - First), B, K);
        });
        const int Blocks = (Map.Width + ColumnBlock - 1) / ColumnBlock;
        ParallelFor(0, Blocks - 1, [&](int Block) {
            const int First = Block * ColumnBlock;
            VerticalPass<Upper>(Map, First, std::min(ColumnBlock, Map.Width - First), B, K);
        });
    }
}

}  // namespace

void EnvelopeFilter(TFloatMap32& Map, float Radius, TEnvelopeKind Kind)
{
    if (Map.Width < 1 || Map.Height < 1)
        return;
    const float B = Radius / 4;
    const float K = 1 / (B + 1);
    if (Kind == enUpperEnvelope)
        EnvelopeRounds<true>(Map, B, K);
    else
        EnvelopeRounds<false>(Map, B, K);
}

void EnhanceLocalContrast(TLinearBitmap& Image, int Size)
{
    if (!Image.Present())
        return;
    const int Width = Image.Width();
    const int Height = Image.Height();
    const int Channels = Image.PixelSize();
    TFloatMap32 Lower(Width, Height);
    ParallelFor(0, Height - 1, [&](int y) {
        const std::uint8_t* In = Image.ScanLine(y);
        float* Out = Lower.Row(y);
        if (Channels == 3) {
            for (int x = 0; x < Width; ++x, In += 3)
                Out[x] = static_cast<float>(0.299 * In[2] + 0.587 * In[1] + 0.114 * In[0]);
        } else {
            for (int x = 0; x < Width; ++x)
                Out[x] = In[x];
        }
    });
    TFloatMap32 Upper = Lower;
    const float Radius = static_cast<float>(Size) / 2;
    ParallelRun({[&](int) { EnvelopeFilter(Lower, Radius, enLowerEnvelope); },
                 [&](int) { EnvelopeFilter(Upper, Radius, enUpperEnvelope); }});

    ParallelFor(0, Height - 1, [&](int y) {
        const float* Low = Lower.Row(y);
        const float* High = Upper.Row(y);
        std::uint8_t* Pixel = Image.ScanLine(y);
        for (int x = 0; x < Width; ++x, Pixel += Channels) {
            float Lo = Low[x], Hi = High[x];
            // Spans narrower than 128 levels are widened to 128, more so below dark pixels.
            if (Hi - Lo < 128) {
                Lo = Lo - Lo * (128 - (Hi - Lo)) / (255 - (Hi - Lo));
                Hi = Lo + 128;
            }
            const float Span = Hi - Lo;
            if (!(Span > 0))
                continue;
            for (int c = 0; c < Channels; ++c)
                Pixel[c] = ClampToByte(RoundToInt((Pixel[c] - Lo) / Span * 255));
        }
    });
}

}  // namespace tavrolin
