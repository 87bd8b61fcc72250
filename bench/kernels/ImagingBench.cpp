// Parallel job overhead and scaling, and the resize and filter kernels on a 6000 x 4000
// photo-sized pfBGR24 image, by thread count. bench/bench-imaging.sh sets these side by
// side with Pillow, libvips and ImageMagick.

#include "imaging/AdaptiveFilters.h"
#include "imaging/BitmapFilters.h"
#include "imaging/BitmapResize.h"
#include "imaging/IncreaseLocalContrastFilter.h"
#include "imaging/LinarBitmap.h"
#include "imaging/MultiCoreProcessing.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace {

using namespace tavrolin;

// Smooth gradients with noise on top, so histograms and edges look like a photo's.
const TLinearBitmap& Photo()
{
    static const TLinearBitmap Image = [] {
        TLinearBitmap Result(6000, 4000, pfBGR24);
        std::mt19937 Random(1);
        for (int y = 0; y < Result.Height(); ++y) {
            std::uint8_t* Pixel = Result.ScanLine(y);
            for (int x = 0; x < Result.Width(); ++x, Pixel += 3) {
                const int Noise = static_cast<int>(Random() % 24);
                Pixel[0] = static_cast<std::uint8_t>((x / 30 + Noise) & 255);
                Pixel[1] = static_cast<std::uint8_t>((y / 20 + Noise) & 255);
                Pixel[2] = static_cast<std::uint8_t>(128 + 100 * std::sin((x + y) / 400.0) + Noise / 2);
            }
        }
        return Result;
    }();
    return Image;
}

// Runs Operation on a fresh copy of the photo per iteration, with Arg(0) threads.
template <typename TOperation>
void OnPhoto(benchmark::State& State, TOperation Operation)
{
    SetProcessorCount(static_cast<int>(State.range(0)));
    TLinearBitmap Image;
    for (auto _ : State) {
        State.PauseTiming();
        Image.Assign(Photo());
        State.ResumeTiming();
        Operation(Image);
        benchmark::DoNotOptimize(Image.Pixels());
    }
    SetProcessorCount(0);
}

void BM_ImagingParallelForEmpty(benchmark::State& State)
{
    SetProcessorCount(static_cast<int>(State.range(0)));
    for (auto _ : State)
        ParallelFor(0, 999, [](int Row) { benchmark::DoNotOptimize(Row); });
    SetProcessorCount(0);
}
BENCHMARK(BM_ImagingParallelForEmpty)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond);

// Compute-bound rows: a chain of float operations per pixel, no memory traffic to speak of.
void BM_ImagingScalingComputeBound(benchmark::State& State)
{
    SetProcessorCount(static_cast<int>(State.range(0)));
    std::vector<float> Results(2000);
    for (auto _ : State)
        ParallelFor(0, 1999, [&](int Row) {
            float Value = static_cast<float>(Row);
            for (int i = 0; i < 20000; ++i)
                Value = Value * 0.999f + 0.5f;
            Results[static_cast<std::size_t>(Row)] = Value;
        });
    benchmark::DoNotOptimize(Results.data());
    SetProcessorCount(0);
}
BENCHMARK(BM_ImagingScalingComputeBound)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// Throughput-bound rows: independent multiply-adds over data in the first-level cache, as
// in the resampling loops. A chain of dependent operations (above) leaves most of a core
// idle, so it keeps its speed when another program runs on the core's second hardware
// thread, which on a shared host (a virtual machine's processors) these rows do not.
void BM_ImagingScalingThroughputBound(benchmark::State& State)
{
    SetProcessorCount(static_cast<int>(State.range(0)));
    std::vector<std::int32_t> Samples(4096);
    for (std::size_t i = 0; i < Samples.size(); ++i)
        Samples[i] = static_cast<std::int32_t>(i * 7 % 251);
    std::vector<std::int64_t> Results(2000);
    for (auto _ : State)
        ParallelFor(0, 1999, [&](int Row) {
            std::int64_t Sum = 0;
            for (int Round = 0; Round < 10; ++Round)
                for (std::size_t i = 0; i < Samples.size(); ++i)
                    Sum += std::int64_t(Samples[i]) * Samples[(i + static_cast<std::size_t>(Row + Round)) & 4095];
            Results[static_cast<std::size_t>(Row)] = Sum;
        });
    benchmark::DoNotOptimize(Results.data());
    SetProcessorCount(0);
}
BENCHMARK(BM_ImagingScalingThroughputBound)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImagingLanczosDown(benchmark::State& State)
{
    OnPhoto(State, [](TLinearBitmap& Image) { ResizeLanczos(Image, 1500, 1000); });
}
BENCHMARK(BM_ImagingLanczosDown)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImagingHalve(benchmark::State& State)
{
    OnPhoto(State, [](TLinearBitmap& Image) { ResizeImage(Image, 3000, 2000); });
}
BENCHMARK(BM_ImagingHalve)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImagingAreaAverage(benchmark::State& State)
{
    OnPhoto(State, [](TLinearBitmap& Image) { ResizeImage(Image, 1500, 1000); });
}
BENCHMARK(BM_ImagingAreaAverage)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImagingReduceNoise(benchmark::State& State)
{
    OnPhoto(State, [](TLinearBitmap& Image) { ReduceNoise(Image, 3, 20); });
}
BENCHMARK(BM_ImagingReduceNoise)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImagingLocalContrast(benchmark::State& State)
{
    OnPhoto(State, [](TLinearBitmap& Image) { EnhanceLocalContrast(Image, 7211); });
}
BENCHMARK(BM_ImagingLocalContrast)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImagingAutoColorCorrect(benchmark::State& State)
{
    OnPhoto(State, [](TLinearBitmap& Image) { AutoColorCorrect(Image); });
}
BENCHMARK(BM_ImagingAutoColorCorrect)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
