#include "LoaderTestSupport.h"

#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>

namespace tavrolin::test {

int RunProgram(const std::string& Program, const std::vector<std::string>& Arguments, std::string* Output)
{
    QStringList List;
    for (const std::string& A : Arguments)
        List << QString::fromStdString(A);
    QProcess Process;
    Process.setProcessChannelMode(QProcess::MergedChannels);
    Process.start(QString::fromStdString(Program), List);
    if (!Process.waitForFinished(120000))
        return -1;
    if (Output)
        *Output = Process.readAll().toStdString();
    return Process.exitStatus() == QProcess::NormalExit ? Process.exitCode() : -1;
}

void RunPython(const std::string& Code, const std::vector<std::string>& Arguments)
{
    std::vector<std::string> All{"-c", Code};
    All.insert(All.end(), Arguments.begin(), Arguments.end());
    std::string Output;
    if (RunProgram("/usr/bin/python3", All, &Output) != 0)
        throw std::runtime_error("python3 failed: " + Output);
}

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& File)
{
    std::ifstream In(File, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::filesystem::path& File, const std::vector<std::uint8_t>& Bytes)
{
    std::ofstream Out(File, std::ios::binary);
    Out.write(reinterpret_cast<const char*>(Bytes.data()), std::streamsize(Bytes.size()));
}

TRgba PillowPixels(const std::filesystem::path& File)
{
    const std::filesystem::path Raw = File.string() + ".rgba";
    RunPython("import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\nim.seek(0)\n"
              "im = im.convert('RGBA')\nopen(sys.argv[2], 'wb').write(b'%d %d\\n' % im.size + im.tobytes())\n",
              {File.string(), Raw.string()});
    const std::vector<std::uint8_t> Bytes = ReadBytes(Raw);
    std::filesystem::remove(Raw);
    TRgba Result;
    const auto Newline = std::find(Bytes.begin(), Bytes.end(), '\n');
    const std::string Head(Bytes.begin(), Newline);
    std::sscanf(Head.c_str(), "%d %d", &Result.Width, &Result.Height);
    Result.Pixels.assign(Newline + 1, Bytes.end());
    return Result;
}

TRgba ToRgba(const TLinearBitmap& Image, const TLinearBitmap* Alpha)
{
    TRgba Result{Image.Width(), Image.Height(), {}};
    Result.Pixels.reserve(std::size_t(Image.Width()) * Image.Height() * 4);
    for (int Y = 0; Y < Image.Height(); ++Y)
        for (int X = 0; X < Image.Width(); ++X) {
            const std::uint8_t* P = Image.PixelAddress(X, Y);
            std::uint8_t R = 0, G = 0, B = 0;
            switch (Image.PixelFormat()) {
            case pfIndexed8:
                B = Image.Palette()[3 * P[0]];
                G = Image.Palette()[3 * P[0] + 1];
                R = Image.Palette()[3 * P[0] + 2];
                break;
            case pfGray16: R = G = B = P[1]; break;
            default:
                B = P[0];
                G = P[1];
                R = P[2];
                break;
            }
            Result.Pixels.insert(Result.Pixels.end(), {R, G, B, Alpha ? Alpha->PixelAddress(X, Y)[0] : std::uint8_t(255)});
        }
    return Result;
}

std::string CompareRgba(const TRgba& Expected, const TRgba& Actual, bool CompareAlpha, int Tolerance)
{
    if (Expected.Width != Actual.Width || Expected.Height != Actual.Height)
        return "size " + std::to_string(Actual.Width) + "x" + std::to_string(Actual.Height) + ", expected " +
               std::to_string(Expected.Width) + "x" + std::to_string(Expected.Height);
    for (std::size_t I = 0; I + 3 < Expected.Pixels.size(); I += 4)
        for (int C = 0; C < (CompareAlpha ? 4 : 3); ++C)
            if (std::abs(int(Expected.Pixels[I + C]) - int(Actual.Pixels[I + C])) > Tolerance) {
                const std::size_t Pixel = I / 4;
                return "pixel (" + std::to_string(Pixel % std::size_t(Expected.Width)) + ", " +
                       std::to_string(Pixel / std::size_t(Expected.Width)) + ") channel " + std::to_string(C) + ": " +
                       std::to_string(Actual.Pixels[I + C]) + ", expected " + std::to_string(Expected.Pixels[I + C]);
            }
    return {};
}

TLinearBitmap MakeTestImage(int Width, int Height, TPixelFormat Format)
{
    TLinearBitmap Image(Width, Height, pfBGR24);
    std::mt19937 Random(std::uint32_t(Width * 31 + Height));
    for (int Y = 0; Y < Height; ++Y)
        for (int X = 0; X < Width; ++X) {
            std::uint8_t* P = Image.PixelAddress(X, Y);
            const bool Noise = Random() % 4 == 0;
            P[0] = std::uint8_t(Noise ? Random() : unsigned(X * 5 + Y));
            P[1] = std::uint8_t(Noise ? Random() : unsigned(Y * 3));
            P[2] = std::uint8_t(Noise ? Random() : unsigned(X * 2 + Y * 7));
        }
    if (Format != pfBGR24)
        Image.ConvertPixelFormat(Format);
    return Image;
}

}  // namespace tavrolin::test
