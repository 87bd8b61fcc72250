// tavrolin-symbols FILE: writes the program's symbol file (run by the build).
#include "ui/ProgramTexts.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tavrolin-symbols FILE\n");
        return 2;
    }
    FILE* File = std::fopen(argv[1], "wb");
    if (!File)
        return 1;
    const std::string Text = tavrolin::SymbolFileText();
    const bool Written = std::fwrite(Text.data(), 1, Text.size(), File) == Text.size();
    return std::fclose(File) == 0 && Written ? 0 : 1;
}
