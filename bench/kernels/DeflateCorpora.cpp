#include "DeflateCorpora.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace tavrolin::bench {

namespace {

uint32_t NextRandom(uint32_t& State)
{
    State ^= State << 13;
    State ^= State >> 17;
    State ^= State << 5;
    return State;
}

int Paeth(int Left, int Up, int UpLeft)
{
    const int Estimate = Left + Up - UpLeft;
    const int ToLeft = std::abs(Estimate - Left);
    const int ToUp = std::abs(Estimate - Up);
    const int ToUpLeft = std::abs(Estimate - UpLeft);
    if (ToLeft <= ToUp && ToLeft <= ToUpLeft)
        return Left;
    return ToUp <= ToUpLeft ? Up : UpLeft;
}

// PNG filtering of RGB rows, each row with the filter of the smallest sum of absolute
// values, as libpng chooses by default.
std::string FilterRows(const std::vector<uint8_t>& Pixels, int Width, int Height)
{
    const int Stride = Width * 3;
    std::string Out;
    Out.reserve(size_t(Height) * size_t(Stride + 1));
    std::vector<uint8_t> Zero(size_t(Stride), 0);
    std::vector<uint8_t> Candidate[5];
    for (auto& Row : Candidate)
        Row.resize(size_t(Stride));
    for (int y = 0; y < Height; ++y) {
        const uint8_t* Row = Pixels.data() + size_t(y) * size_t(Stride);
        const uint8_t* Up = y ? Row - Stride : Zero.data();
        long BestSum = -1;
        int Best = 0;
        for (int Filter = 0; Filter < 5; ++Filter) {
            long Sum = 0;
            for (int x = 0; x < Stride; ++x) {
                const int Left = x >= 3 ? Row[x - 3] : 0;
                const int UpLeft = x >= 3 ? Up[x - 3] : 0;
                const int Predicted = Filter == 0 ? 0
                                      : Filter == 1 ? Left
                                      : Filter == 2 ? Up[x]
                                      : Filter == 3 ? (Left + Up[x]) / 2
                                                    : Paeth(Left, Up[x], UpLeft);
                const uint8_t Value = uint8_t(Row[x] - Predicted);
                Candidate[Filter][size_t(x)] = Value;
                Sum += Value < 128 ? Value : 256 - Value;
            }
            if (BestSum < 0 || Sum < BestSum) {
                BestSum = Sum;
                Best = Filter;
            }
        }
        Out.push_back(char(Best));
        Out.append(reinterpret_cast<const char*>(Candidate[Best].data()), size_t(Stride));
    }
    return Out;
}

}  // namespace

std::string PhotoRows()
{
    // Smooth light and colour fields with fine texture and sensor noise.
    const int Width = 1600;
    const int Height = 1000;
    std::vector<uint8_t> Pixels(size_t(Width) * Height * 3);
    uint32_t State = 2024;
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            for (int c = 0; c < 3; ++c) {
                const double Field = 120 + 60 * std::sin(x * 0.004 + c) * std::cos(y * 0.006 - c * 0.5) +
                                     25 * std::sin((x + 2 * y) * 0.03 + c) + 10 * std::sin(x * 0.21) * std::sin(y * 0.17);
                const int Noise = int(NextRandom(State) % 7) - 3;
                Pixels[(size_t(y) * Width + x) * 3 + c] = uint8_t(std::clamp(int(Field) + Noise, 0, 255));
            }
    return FilterRows(Pixels, Width, Height);
}

std::string ScreenshotRows()
{
    // Flat panels, window frames, rows of text-like glyphs and a few gradients.
    const int Width = 1600;
    const int Height = 1000;
    std::vector<uint8_t> Pixels(size_t(Width) * Height * 3, 240);
    auto Put = [&](int x, int y, uint8_t r, uint8_t g, uint8_t b) {
        uint8_t* P = &Pixels[(size_t(y) * Width + x) * 3];
        P[0] = b;
        P[1] = g;
        P[2] = r;
    };
    uint32_t State = 99;
    uint16_t Glyphs[64][12];
    for (auto& Glyph : Glyphs)
        for (uint16_t& Line : Glyph)
            Line = uint16_t(NextRandom(State) & 0x7E);
    for (int Panel = 0; Panel < 2; ++Panel) {
        const int Left = Panel * Width / 2 + 4;
        for (int y = 30; y < Height - 30; ++y)
            for (int x = Left; x < Left + Width / 2 - 8; ++x) {
                const bool Frame = y == 30 || y == Height - 31 || x == Left || x == Left + Width / 2 - 9;
                if (Frame)
                    Put(x, y, 120, 120, 130);
                else if (((y - 50) / 18) % 2 == 0)
                    Put(x, y, 255, 255, 255);
                else
                    Put(x, y, 246, 248, 252);
            }
        for (int Line = 0; Line < (Height - 80) / 18; ++Line) {
            const int Top = 52 + Line * 18;
            const int Characters = 20 + int(NextRandom(State) % 60);
            for (int k = 0; k < Characters && Left + 30 + k * 8 < Left + Width / 2 - 20; ++k) {
                const uint16_t* Glyph = Glyphs[NextRandom(State) % 64];
                for (int gy = 0; gy < 12; ++gy)
                    for (int gx = 0; gx < 8; ++gx)
                        if (Glyph[gy] & (1 << gx))
                            Put(Left + 30 + k * 8 + gx, Top + gy, 20, 20, 30);
            }
        }
    }
    for (int y = 0; y < 28; ++y)
        for (int x = 0; x < Width; ++x)
            Put(x, y, uint8_t(60 + y * 3), uint8_t(90 + y * 2), uint8_t(160 + x * 60 / Width));
    return FilterRows(Pixels, Width, Height);
}

std::string SourceText()
{
    // C++ source that stays the same from run to run: the installed standard library
    // headers, in name order, up to 4 MiB.
    std::vector<std::filesystem::path> Files;
    std::error_code Error;
    for (const char* Folder : {"/usr/include/c++/12/bits", "/usr/include/c++/12"})
        for (auto It = std::filesystem::directory_iterator(Folder, Error);
             !Error && It != std::filesystem::directory_iterator(); It.increment(Error))
            if (It->is_regular_file())
                Files.push_back(It->path());
    std::sort(Files.begin(), Files.end());
    std::string Text;
    for (const auto& File : Files) {
        std::ifstream In(File, std::ios::binary);
        Text.append(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
        if (Text.size() >= 4u << 20)
            break;
    }
    if (Text.empty())
        Text = "int main() { return 0; }\n";
    while (Text.size() < 4u << 20)
        Text += Text;
    Text.resize(4u << 20);
    return Text;
}

}  // namespace tavrolin::bench
