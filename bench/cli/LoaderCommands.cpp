// tavrolin-bench decode FILE [--max WxH] [--out OUT.pam]
// tavrolin-bench encode IN.pam OUT.EXT
// Decoding and encoding through the loader registry, with images exchanged as PAM files
// (P7, 8-bit samples, GRAYSCALE, RGB or RGB_ALPHA) so that the pixels can be compared with
// other decoders. The time of the decode or encode alone is printed on stdout in
// milliseconds.

#include "BenchCommand.h"

#include "imaging/ImageLoaders.h"
#include "imaging/JPEGLoader.h"
#include "imaging/LinarBitmap.h"
#include "imaging/PNGLoader.h"
#include "streams/ReplacingFile.h"

#include <chrono>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

namespace {

using tavrolin::Exception;
using tavrolin::TLinearBitmap;

double Milliseconds(std::chrono::steady_clock::time_point Start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start).count();
}

void WritePAM(const std::string& FileName, const TLinearBitmap& Image, const TLinearBitmap* Alpha)
{
    const bool Gray = Image.IsGrayscale() && !Alpha;
    const int Depth = Gray ? 1 : Alpha ? 4 : 3;
    // A failed write leaves an older OUT as it was, never a cut-off picture.
    tavrolin::TReplacingFile Out(FileName);
    std::ostringstream Header;
    Header << "P7\nWIDTH " << Image.Width() << "\nHEIGHT " << Image.Height() << "\nDEPTH " << Depth
           << "\nMAXVAL 255\nTUPLTYPE " << (Gray ? "GRAYSCALE" : Alpha ? "RGB_ALPHA" : "RGB") << "\nENDHDR\n";
    const std::string HeaderText = Header.str();
    Out.Stream().Write(HeaderText.data(), std::int64_t(HeaderText.size()));
    std::vector<char> Row(std::size_t(Image.Width()) * Depth);
    for (int Y = 0; Y < Image.Height(); ++Y) {
        for (int X = 0; X < Image.Width(); ++X) {
            const std::uint8_t* P = Image.PixelAddress(X, Y);
            std::uint8_t B, G, R;
            switch (Image.PixelFormat()) {
            case tavrolin::pfIndexed8: {
                const std::uint8_t* E = Image.Palette() + 3 * P[0];
                B = E[0], G = E[1], R = E[2];
                break;
            }
            case tavrolin::pfGray16: B = G = R = P[1]; break;
            default: B = P[0], G = P[1], R = P[2]; break;
            }
            char* Q = Row.data() + std::size_t(X) * Depth;
            if (Gray) {
                Q[0] = char(R);
                continue;
            }
            Q[0] = char(R), Q[1] = char(G), Q[2] = char(B);
            if (Alpha)
                Q[3] = char(Alpha->PixelAddress(X, Y)[0]);
        }
        Out.Stream().Write(Row.data(), std::int64_t(Row.size()));
    }
    Out.Commit();
}

// Reads a PAM file; Alpha receives the alpha samples of RGB_ALPHA and GRAYSCALE_ALPHA.
void ReadPAM(const std::string& FileName, TLinearBitmap& Image, std::unique_ptr<TLinearBitmap>& Alpha)
{
    std::ifstream In(FileName, std::ios::binary);
    const std::string Data((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    const std::size_t End = Data.find("ENDHDR\n");
    if (Data.rfind("P7\n", 0) != 0 || End == std::string::npos)
        throw Exception("Not a PAM file: " + FileName);
    std::istringstream Header(Data.substr(3, End - 3));
    int Width = 0, Height = 0, Depth = 0, MaxValue = 0;
    std::string Key;
    while (Header >> Key) {
        std::string Value;
        Header >> Value;
        int Number = 0;
        std::from_chars(Value.data(), Value.data() + Value.size(), Number);
        if (Key == "WIDTH")
            Width = Number;
        else if (Key == "HEIGHT")
            Height = Number;
        else if (Key == "DEPTH")
            Depth = Number;
        else if (Key == "MAXVAL")
            MaxValue = Number;
    }
    if (MaxValue != 255 || Depth < 1 || Depth > 4 || Width < 1 || Height < 1)
        throw Exception("Unsupported PAM file: " + FileName);
    const std::size_t Pixels = std::size_t(Width) * std::size_t(Height);
    if (Data.size() - End - 7 < Pixels * std::size_t(Depth))
        throw Exception("PAM file is too short: " + FileName);
    const auto* P = reinterpret_cast<const std::uint8_t*>(Data.data() + End + 7);
    const bool Gray = Depth <= 2;
    Image.New(Width, Height, Gray ? tavrolin::pfIndexed8 : tavrolin::pfBGR24);
    if (Gray)
        Image.SetPalette(tavrolin::GrayPalette());
    if (Depth == 2 || Depth == 4) {
        Alpha = std::make_unique<TLinearBitmap>(Width, Height, tavrolin::pfIndexed8);
        Alpha->SetPalette(tavrolin::GrayPalette());
    }
    for (std::size_t I = 0; I < Pixels; ++I, P += Depth) {
        if (Gray) {
            Image.Pixels()[I] = P[0];
        } else {
            std::uint8_t* Q = Image.Pixels() + 3 * I;
            Q[0] = P[2], Q[1] = P[1], Q[2] = P[0];
        }
        if (Alpha)
            Alpha->Pixels()[I] = P[Depth - 1];
    }
}

int Decode(const std::vector<std::string>& Arguments)
{
    if (Arguments.empty())
        throw Exception("usage: decode FILE [--max WxH] [--out OUT.pam]");
    std::string Out;
    int MaxW = INT_MAX, MaxH = INT_MAX;
    for (std::size_t I = 1; I + 1 < Arguments.size(); I += 2) {
        if (Arguments[I] == "--out") {
            Out = Arguments[I + 1];
        } else if (Arguments[I] == "--max") {
            if (std::sscanf(Arguments[I + 1].c_str(), "%dx%d", &MaxW, &MaxH) != 2)
                throw Exception("Invalid size: " + Arguments[I + 1]);
        } else {
            throw Exception("Unknown option: " + Arguments[I]);
        }
    }
    tavrolin::PNGLoader().KeepTransparency = true;
    tavrolin::TJPEGLoader& Jpeg = tavrolin::JPEGLoader();
    Jpeg.MaxDecodeWidth = MaxW;
    Jpeg.MaxDecodeHeight = MaxH;
    TLinearBitmap Image;
    const auto Start = std::chrono::steady_clock::now();
    tavrolin::TBitmapLoader& Loader = Image.LoadFromFile(Arguments[0]);
    const double Time = Milliseconds(Start);
    Jpeg.MaxDecodeWidth = Jpeg.MaxDecodeHeight = INT_MAX;
    std::printf("%.3f\n", Time);
    std::fprintf(stderr, "%dx%d\n", Image.Width(), Image.Height());
    if (!Out.empty()) {
        const TLinearBitmap* Alpha = &Loader == &tavrolin::PNGLoader() ? tavrolin::PNGLoader().AlphaPlane() : nullptr;
        WritePAM(Out, Image, Alpha);
    }
    return 0;
}

int Encode(const std::vector<std::string>& Arguments)
{
    if (Arguments.size() != 2)
        throw Exception("usage: encode IN.pam OUT.EXT");
    TLinearBitmap Image;
    std::unique_ptr<TLinearBitmap> Alpha;
    ReadPAM(Arguments[0], Image, Alpha);
    const std::string Extension = tavrolin::GetFileExtension(Arguments[1]);
    const auto Start = std::chrono::steady_clock::now();
    if (Alpha && (Extension == "PNG" || Extension == "MNG")) {
        tavrolin::TPNGImageInfo Info;
        Info.AlphaPlane = std::move(Alpha);
        tavrolin::TReplacingFile File(Arguments[1]);
        tavrolin::TPNGLoader::WritePNG(File.Stream(), Image, Info, Extension == "MNG");
        File.Commit();
    } else {
        Image.SaveToFile(Arguments[1]);
    }
    std::printf("%.3f\n", Milliseconds(Start));
    return 0;
}

const tavrolin::bench::TBenchCommandRegistrar DecodeCommand("decode", "FILE [--max WxH] [--out OUT.pam]", Decode);
const tavrolin::bench::TBenchCommandRegistrar EncodeCommand("encode", "IN.pam OUT.EXT", Encode);

}  // namespace
