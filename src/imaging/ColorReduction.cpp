// Colour reduction for the GIF writer. An image of at most 256 colours keeps them
// exactly. Otherwise a median cut over a histogram of 5 bits per channel picks 256
// colours, and Floyd-Steinberg dithering maps the pixels onto them through a table of
// the nearest palette entry for each histogram cell.

#include "imaging/GIFLoader.h"

#include "platform/TextTable.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>

namespace tavrolin {

namespace {

constexpr int CellBits = 5;
constexpr int Cells = 1 << (3 * CellBits);

int CellOf(int Blue, int Green, int Red)
{
    return (Red >> 3) << 10 | (Green >> 3) << 5 | (Blue >> 3);
}

// Cells of the histogram with pixels, as a box in (red, green, blue) cell space.
struct TBox {
    std::vector<int> Members;
    std::uint64_t Pixels = 0;
    int Low[3] = {31, 31, 31};
    int High[3] = {0, 0, 0};
};

int Channel(int Cell, int Axis) { return (Cell >> (10 - 5 * Axis)) & 31; }

void Shrink(TBox& Box, const std::vector<std::uint32_t>& Counts)
{
    Box.Pixels = 0;
    for (int A = 0; A < 3; ++A) {
        Box.Low[A] = 31;
        Box.High[A] = 0;
    }
    for (int Cell : Box.Members) {
        Box.Pixels += Counts[std::size_t(Cell)];
        for (int A = 0; A < 3; ++A) {
            Box.Low[A] = std::min(Box.Low[A], Channel(Cell, A));
            Box.High[A] = std::max(Box.High[A], Channel(Cell, A));
        }
    }
}

bool ExactPalette(const TLinearBitmap& Source, TLinearBitmap& Dest)
{
    std::unordered_map<std::uint32_t, std::uint8_t> Index;
    const std::int64_t Count = std::int64_t(Source.Width()) * Source.Height();
    const std::uint8_t* P = Source.Pixels();
    for (std::int64_t I = 0; I < Count; ++I) {
        const std::uint32_t Key = std::uint32_t(P[3 * I]) | std::uint32_t(P[3 * I + 1]) << 8 |
                                  std::uint32_t(P[3 * I + 2]) << 16;
        if (Index.count(Key))
            continue;
        if (Index.size() == 256)
            return false;
        Index.emplace(Key, std::uint8_t(Index.size()));
    }
    Dest.New(Source.Width(), Source.Height(), pfIndexed8);
    std::memset(Dest.Palette(), 0, PaletteBytes);
    for (const auto& [Key, Entry] : Index) {
        Dest.Palette()[3 * Entry] = std::uint8_t(Key);
        Dest.Palette()[3 * Entry + 1] = std::uint8_t(Key >> 8);
        Dest.Palette()[3 * Entry + 2] = std::uint8_t(Key >> 16);
    }
    for (std::int64_t I = 0; I < Count; ++I) {
        const std::uint32_t Key = std::uint32_t(P[3 * I]) | std::uint32_t(P[3 * I + 1]) << 8 |
                                  std::uint32_t(P[3 * I + 2]) << 16;
        Dest.Pixels()[I] = Index[Key];
    }
    return true;
}

}  // namespace

void ReduceColors(const TLinearBitmap& Source, TLinearBitmap& Dest)
{
    if (Source.PixelFormat() != pfBGR24)
        throw ELinearBitmap(ProgramMessage("SUnsupportedPixelFormat"));
    if (ExactPalette(Source, Dest))
        return;
    const int W = Source.Width(), H = Source.Height();
    std::vector<std::uint32_t> Counts(Cells, 0);
    std::vector<std::array<std::uint64_t, 3>> Sums(Cells, {0, 0, 0});
    for (int Y = 0; Y < H; ++Y) {
        const std::uint8_t* P = Source.ScanLine(Y);
        for (int X = 0; X < W; ++X, P += 3) {
            const int Cell = CellOf(P[0], P[1], P[2]);
            ++Counts[std::size_t(Cell)];
            for (int C = 0; C < 3; ++C)
                Sums[std::size_t(Cell)][std::size_t(C)] += P[C];
        }
    }
    std::vector<TBox> Boxes(1);
    for (int Cell = 0; Cell < Cells; ++Cell)
        if (Counts[std::size_t(Cell)])
            Boxes[0].Members.push_back(Cell);
    Shrink(Boxes[0], Counts);
    while (Boxes.size() < 256) {
        // Split the box with the most pixels that still spans more than one cell, along
        // its longest axis at the pixel median.
        int Best = -1;
        for (std::size_t I = 0; I < Boxes.size(); ++I)
            if (Boxes[I].Members.size() > 1 && (Best < 0 || Boxes[I].Pixels > Boxes[std::size_t(Best)].Pixels))
                Best = int(I);
        if (Best < 0)
            break;
        TBox& Box = Boxes[std::size_t(Best)];
        int Axis = 0;
        for (int A = 1; A < 3; ++A)
            if (Box.High[A] - Box.Low[A] > Box.High[Axis] - Box.Low[Axis])
                Axis = A;
        std::sort(Box.Members.begin(), Box.Members.end(),
                  [Axis](int A, int B) { return Channel(A, Axis) < Channel(B, Axis); });
        std::uint64_t Half = 0;
        std::size_t Split = 0;
        while (Split + 1 < Box.Members.size() && Half + Counts[std::size_t(Box.Members[Split])] <= Box.Pixels / 2)
            Half += Counts[std::size_t(Box.Members[Split++])];
        Split = std::max<std::size_t>(Split, 1);
        TBox Upper;
        Upper.Members.assign(Box.Members.begin() + std::ptrdiff_t(Split), Box.Members.end());
        Box.Members.resize(Split);
        Shrink(Box, Counts);
        Shrink(Upper, Counts);
        Boxes.push_back(std::move(Upper));
    }

    Dest.New(W, H, pfIndexed8);
    std::uint8_t* Palette = Dest.Palette();
    std::memset(Palette, 0, PaletteBytes);
    for (std::size_t I = 0; I < Boxes.size(); ++I) {
        std::uint64_t Total[3] = {0, 0, 0};
        for (int Cell : Boxes[I].Members)
            for (int C = 0; C < 3; ++C)
                Total[C] += Sums[std::size_t(Cell)][std::size_t(C)];
        for (int C = 0; C < 3; ++C)
            Palette[3 * I + std::size_t(C)] = std::uint8_t((Total[C] + Boxes[I].Pixels / 2) / Boxes[I].Pixels);
    }
    const int Entries = int(Boxes.size());
    // Nearest entry for each cell, from the cell's centre.
    std::vector<std::uint8_t> Nearest(Cells);
    for (int Cell = 0; Cell < Cells; ++Cell) {
        const int B = (Cell & 31) * 8 + 4, G = ((Cell >> 5) & 31) * 8 + 4, R = (Cell >> 10) * 8 + 4;
        int BestEntry = 0, BestDistance = 1 << 30;
        for (int E = 0; E < Entries; ++E) {
            const int DB = B - Palette[3 * E], DG = G - Palette[3 * E + 1], DR = R - Palette[3 * E + 2];
            const int D = DB * DB + DG * DG + DR * DR;
            if (D < BestDistance) {
                BestDistance = D;
                BestEntry = E;
            }
        }
        Nearest[std::size_t(Cell)] = std::uint8_t(BestEntry);
    }
    // Floyd-Steinberg: 7/16 right, 3/16 down-left, 5/16 down, 1/16 down-right.
    std::vector<int> ErrorThis(std::size_t(W + 2) * 3, 0), ErrorNext(std::size_t(W + 2) * 3, 0);
    for (int Y = 0; Y < H; ++Y) {
        const std::uint8_t* P = Source.ScanLine(Y);
        std::uint8_t* Out = Dest.ScanLine(Y);
        std::fill(ErrorNext.begin(), ErrorNext.end(), 0);
        for (int X = 0; X < W; ++X) {
            int Value[3];
            for (int C = 0; C < 3; ++C)
                Value[C] = std::clamp(P[3 * X + C] + ErrorThis[std::size_t(X + 1) * 3 + std::size_t(C)] / 16, 0, 255);
            const std::uint8_t Entry = Nearest[std::size_t(CellOf(Value[0], Value[1], Value[2]))];
            Out[X] = Entry;
            for (int C = 0; C < 3; ++C) {
                const int E = Value[C] - Palette[3 * Entry + C];
                ErrorThis[std::size_t(X + 2) * 3 + std::size_t(C)] += E * 7;
                ErrorNext[std::size_t(X) * 3 + std::size_t(C)] += E * 3;
                ErrorNext[std::size_t(X + 1) * 3 + std::size_t(C)] += E * 5;
                ErrorNext[std::size_t(X + 2) * 3 + std::size_t(C)] += E;
            }
        }
        std::swap(ErrorThis, ErrorNext);
    }
}

}  // namespace tavrolin
