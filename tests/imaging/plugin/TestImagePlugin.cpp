// A small image plug-in for the plug-in loader's tests. It reads "*.foo" and "*.fo2"
// files holding one text line "RESULT FORMAT OPTIONS": it returns RESULT as its result
// code and, for 0, a 2 x 2 image of container FORMAT with pixel bytes 10, 20, 30, ...
// and its answer OPTIONS ("-" for none). Saving writes "WIDTH HEIGHT FORMAT OPTIONS"
// and returns 3 when OPTIONS is "Fail".

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

struct TImageContainer {
    std::int32_t Width, Height, BytesPerLine, Format;
    void* Pixels;
    std::uint8_t* Palette;
    char* Options;
};

namespace {
char Answer[64];
}

extern "C" {

char* LibGetLoadFilter()
{
    static char Filter[] = "Test image (*.foo,*.fo2)|*.foo;*.fo2";
    return Filter;
}

char* LibGetSaveFilter()
{
    static char Filter[] = "Test image (*.foo)|*.foo";
    return Filter;
}

std::int32_t LibLoadImage(char* FileName, char*, TImageContainer* Image)
{
    std::FILE* File = std::fopen(FileName, "r");
    if (!File)
        return 2;
    int Result = 0, Format = 0;
    const int Read = std::fscanf(File, "%d %d %63s", &Result, &Format, Answer);
    std::fclose(File);
    if (Read != 3)
        return 3;
    if (Result != 0)
        return Result;
    const int Planes = Format > 16 && Format < 32 ? Format - 16 : 0;
    const int BytesPerPixel = Format == 1 ? 1 : Format == 3 ? 3 : Format == 33 ? 2 : 4;
    const int Size = Planes ? Planes * 4 : 2 * 2 * BytesPerPixel;
    auto* Pixels = static_cast<std::uint8_t*>(std::malloc(std::size_t(Size)));
    for (int I = 0; I < Size; ++I)
        Pixels[I] = std::uint8_t(10 * (I + 1));
    Image->Width = 2;
    Image->Height = 2;
    Image->BytesPerLine = Planes ? 2 : 2 * BytesPerPixel;
    Image->Format = Format;
    Image->Pixels = Pixels;
    if (std::strcmp(Answer, "-") != 0)
        Image->Options = Answer;
    return 0;
}

std::int32_t LibSaveImage(char* FileName, char*, TImageContainer* Image)
{
    std::FILE* File = std::fopen(FileName, "w");
    if (!File)
        return 2;
    std::fprintf(File, "%d %d %d %s", Image->Width, Image->Height, Image->Format, Image->Options);
    std::fclose(File);
    // "Fail" as the options: the file is written, then the save reports damaged data.
    return std::strcmp(Image->Options, "Fail") == 0 ? 3 : 0;
}

std::int32_t LibFreeImage(TImageContainer* Image)
{
    std::free(Image->Pixels);
    Image->Pixels = nullptr;
    return 0;
}
}
