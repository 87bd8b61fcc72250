#include "imaging/PNGRows.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace tavrolin::png {

const TPass Adam7Passes[7] = {
    {0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2},
};

int SamplesPerPixel(int ColorType)
{
    switch (ColorType) {
    case ctGray: return 1;
    case ctRGB: return 3;
    case ctPalette: return 1;
    case ctGrayAlpha: return 2;
    case ctRGBA: return 4;
    default: return 0;
    }
}

bool ValidColorTypeAndDepth(int ColorType, int BitDepth)
{
    switch (ColorType) {
    case ctGray: return BitDepth == 1 || BitDepth == 2 || BitDepth == 4 || BitDepth == 8 || BitDepth == 16;
    case ctPalette: return BitDepth == 1 || BitDepth == 2 || BitDepth == 4 || BitDepth == 8;
    case ctRGB:
    case ctGrayAlpha:
    case ctRGBA: return BitDepth == 8 || BitDepth == 16;
    default: return false;
    }
}

std::size_t RowBytes(std::uint32_t Width, int ColorType, int BitDepth)
{
    const std::uint64_t Bits = std::uint64_t(Width) * std::uint64_t(SamplesPerPixel(ColorType) * BitDepth);
    return static_cast<std::size_t>((Bits + 7) / 8);
}

int FilterDistance(int ColorType, int BitDepth)
{
    return (SamplesPerPixel(ColorType) * BitDepth + 7) / 8;
}

std::uint32_t PassSize(std::uint32_t Full, int Start, int Step)
{
    if (Full <= std::uint32_t(Start))
        return 0;
    return (Full - std::uint32_t(Start) + std::uint32_t(Step) - 1) / std::uint32_t(Step);
}

namespace {

inline std::uint8_t Paeth(int A, int B, int C)
{
    const int P = A + B - C;
    const int PA = std::abs(P - A);
    const int PB = std::abs(P - B);
    const int PC = std::abs(P - C);
    if (PA <= PB && PA <= PC)
        return static_cast<std::uint8_t>(A);
    return static_cast<std::uint8_t>(PB <= PC ? B : C);
}

// Paeth with the pixel distance fixed at compile time, so the byte loop keeps the left
// and upper-left pixels in registers.
template <int D>
void UnpaethFixed(std::uint8_t* Row, const std::uint8_t* Previous, std::size_t Length)
{
    for (std::size_t I = 0; I < D && I < Length; ++I)
        Row[I] = static_cast<std::uint8_t>(Row[I] + Previous[I]);
    for (std::size_t I = D; I < Length; ++I)
        Row[I] = static_cast<std::uint8_t>(Row[I] + Paeth(Row[I - D], Previous[I], Previous[I - D]));
}

void Unpaeth(std::uint8_t* Row, const std::uint8_t* Previous, std::size_t Length, int Distance)
{
    switch (Distance) {
    case 1: UnpaethFixed<1>(Row, Previous, Length); return;
    case 3: UnpaethFixed<3>(Row, Previous, Length); return;
    case 4: UnpaethFixed<4>(Row, Previous, Length); return;
    default: break;
    }
    const std::size_t D = std::size_t(Distance);
    for (std::size_t I = 0; I < D && I < Length; ++I)
        Row[I] = static_cast<std::uint8_t>(Row[I] + Previous[I]);
    for (std::size_t I = D; I < Length; ++I)
        Row[I] = static_cast<std::uint8_t>(Row[I] + Paeth(Row[I - D], Previous[I], Previous[I - D]));
}

}  // namespace

bool Unfilter(int FilterType, std::uint8_t* Row, const std::uint8_t* Previous, std::size_t Length,
              int Distance)
{
    const std::size_t D = std::size_t(Distance);
    switch (FilterType) {
    case 0:
        return true;
    case 1:
        for (std::size_t I = D; I < Length; ++I)
            Row[I] = static_cast<std::uint8_t>(Row[I] + Row[I - D]);
        return true;
    case 2:
        for (std::size_t I = 0; I < Length; ++I)
            Row[I] = static_cast<std::uint8_t>(Row[I] + Previous[I]);
        return true;
    case 3:
        for (std::size_t I = 0; I < D && I < Length; ++I)
            Row[I] = static_cast<std::uint8_t>(Row[I] + (Previous[I] >> 1));
        for (std::size_t I = D; I < Length; ++I)
            Row[I] = static_cast<std::uint8_t>(Row[I] + ((unsigned(Row[I - D]) + Previous[I]) >> 1));
        return true;
    case 4:
        Unpaeth(Row, Previous, Length, Distance);
        return true;
    default:
        return false;
    }
}

namespace {

inline unsigned SignedMagnitude(std::uint8_t Byte) { return Byte < 128 ? Byte : 256u - Byte; }

// Writes filter Type of Row into Out and returns the sum of the signed magnitudes of the
// result, stopping early once the sum reaches Limit.
template <int Type>
std::uint64_t FilterRow(const std::uint8_t* Row, const std::uint8_t* Previous, std::size_t Length, std::size_t D,
                        std::uint8_t* Out, std::uint64_t Limit)
{
    std::uint64_t Sum = 0;
    const std::size_t Head = std::min(D, Length);
    for (std::size_t I = 0; I < Head; ++I) {
        int Predicted = 0;
        if (Type == 2 || Type == 4)
            Predicted = Previous[I];
        else if (Type == 3)
            Predicted = Previous[I] >> 1;
        Out[I] = static_cast<std::uint8_t>(Row[I] - Predicted);
        Sum += SignedMagnitude(Out[I]);
    }
    // Checked every 256 bytes so that the inner loop stays simple.
    for (std::size_t Block = Head; Block < Length; Block += 256) {
        const std::size_t End = std::min(Length, Block + 256);
        for (std::size_t I = Block; I < End; ++I) {
            int Predicted;
            if (Type == 1)
                Predicted = Row[I - D];
            else if (Type == 2)
                Predicted = Previous[I];
            else if (Type == 3)
                Predicted = (Row[I - D] + Previous[I]) >> 1;
            else
                Predicted = Paeth(Row[I - D], Previous[I], Previous[I - D]);
            Out[I] = static_cast<std::uint8_t>(Row[I] - Predicted);
            Sum += SignedMagnitude(Out[I]);
        }
        if (Sum >= Limit)
            return Sum;
    }
    return Sum;
}

}  // namespace

int ChooseFilter(const std::uint8_t* Row, const std::uint8_t* Previous, std::size_t Length, int Distance,
                 std::uint8_t* Out, std::uint8_t* Scratch)
{
    const std::size_t D = std::size_t(Distance);
    std::memcpy(Out, Row, Length);
    std::uint64_t Best = 0;
    for (std::size_t I = 0; I < Length; ++I)
        Best += SignedMagnitude(Row[I]);
    int BestType = 0;
    // A filter whose sum reaches the best so far cannot win (ties keep the lower type).
    auto Try = [&](int Type, std::uint64_t Sum) {
        if (Sum < Best) {
            Best = Sum;
            BestType = Type;
            std::swap(Out, Scratch);
        }
    };
    // Out always holds the best result; Scratch is the buffer for the next try. After an
    // odd number of swaps the best result sits in the caller's Scratch, copied back below.
    std::uint8_t* const CallerOut = Out;
    Try(1, FilterRow<1>(Row, Previous, Length, D, Scratch, Best));
    Try(2, FilterRow<2>(Row, Previous, Length, D, Scratch, Best));
    Try(3, FilterRow<3>(Row, Previous, Length, D, Scratch, Best));
    Try(4, FilterRow<4>(Row, Previous, Length, D, Scratch, Best));
    if (Out != CallerOut)
        std::memcpy(CallerOut, Out, Length);
    return BestType;
}

namespace {

// Sample I of a row of samples below 8 bits, most significant bits first.
inline std::uint8_t PackedSample(const std::uint8_t* Source, std::uint32_t I, int BitDepth)
{
    const std::uint32_t Bit = I * std::uint32_t(BitDepth);
    const int Shift = 8 - BitDepth - int(Bit & 7);
    return static_cast<std::uint8_t>((Source[Bit >> 3] >> Shift) & ((1 << BitDepth) - 1));
}

}  // namespace

void ConvertRow(const std::uint8_t* Source, std::uint32_t Width, int ColorType, int BitDepth,
                std::uint8_t* Dest, int PixelBytes, int DestStep, std::uint8_t* Alpha)
{
    const std::size_t Step = std::size_t(PixelBytes) * std::size_t(DestStep);
    const std::size_t AStep = std::size_t(DestStep);
    const bool Wide = BitDepth == 16;
    switch (ColorType) {
    case ctGray:
    case ctPalette:
        if (BitDepth < 8) {
            for (std::uint32_t X = 0; X < Width; ++X)
                Dest[X * Step] = PackedSample(Source, X, BitDepth);
        } else if (!Wide) {
            if (DestStep == 1)
                std::memcpy(Dest, Source, Width);
            else
                for (std::uint32_t X = 0; X < Width; ++X)
                    Dest[X * Step] = Source[X];
        } else if (PixelBytes == 2) {
            for (std::uint32_t X = 0; X < Width; ++X) {
                Dest[X * Step] = Source[2 * X + 1];
                Dest[X * Step + 1] = Source[2 * X];
            }
        } else {
            for (std::uint32_t X = 0; X < Width; ++X)
                Dest[X * Step] = Source[2 * X];
        }
        return;
    case ctGrayAlpha: {
        const int S = Wide ? 4 : 2;
        for (std::uint32_t X = 0; X < Width; ++X) {
            const std::uint8_t* P = Source + std::size_t(X) * S;
            if (Wide && PixelBytes == 2) {
                Dest[X * Step] = P[1];
                Dest[X * Step + 1] = P[0];
            } else {
                Dest[X * Step] = P[0];
            }
            if (Alpha)
                Alpha[X * AStep] = P[Wide ? 2 : 1];
        }
        return;
    }
    case ctRGB:
    case ctRGBA: {
        const int Samples = ColorType == ctRGB ? 3 : 4;
        const int SampleBytes = Wide ? 2 : 1;
        const std::size_t S = std::size_t(Samples * SampleBytes);
        if (!Wide && Samples == 3 && DestStep == 1) {
            for (std::uint32_t X = 0; X < Width; ++X) {
                const std::uint8_t* P = Source + std::size_t(X) * 3;
                std::uint8_t* Q = Dest + std::size_t(X) * 3;
                Q[0] = P[2];
                Q[1] = P[1];
                Q[2] = P[0];
            }
            return;
        }
        for (std::uint32_t X = 0; X < Width; ++X) {
            const std::uint8_t* P = Source + std::size_t(X) * S;
            std::uint8_t* Q = Dest + X * Step;
            Q[0] = P[2 * SampleBytes];
            Q[1] = P[SampleBytes];
            Q[2] = P[0];
            if (Alpha && Samples == 4)
                Alpha[X * AStep] = P[3 * SampleBytes];
        }
        return;
    }
    default:
        return;
    }
}

namespace {

void Intrapixel(std::uint8_t* Row, std::uint32_t Width, int ColorType, int BitDepth, int Sign)
{
    if (ColorType != ctRGB && ColorType != ctRGBA)
        return;
    const std::size_t Step = std::size_t(SamplesPerPixel(ColorType)) * (BitDepth / 8);
    for (std::uint32_t X = 0; X < Width; ++X) {
        std::uint8_t* P = Row + X * Step;
        if (BitDepth == 8) {
            P[0] = static_cast<std::uint8_t>(P[0] + Sign * P[1]);
            P[2] = static_cast<std::uint8_t>(P[2] + Sign * P[1]);
        } else {
            const unsigned Green = unsigned(P[2] << 8 | P[3]);
            for (int Channel : {0, 4}) {
                const unsigned V = unsigned(P[Channel] << 8 | P[Channel + 1]) + unsigned(Sign * int(Green));
                P[Channel] = static_cast<std::uint8_t>(V >> 8);
                P[Channel + 1] = static_cast<std::uint8_t>(V);
            }
        }
    }
}

}  // namespace

void UndoIntrapixel(std::uint8_t* Row, std::uint32_t Width, int ColorType, int BitDepth)
{
    Intrapixel(Row, Width, ColorType, BitDepth, 1);
}

void ApplyIntrapixel(std::uint8_t* Row, std::uint32_t Width, int ColorType, int BitDepth)
{
    Intrapixel(Row, Width, ColorType, BitDepth, -1);
}

}  // namespace tavrolin::png
