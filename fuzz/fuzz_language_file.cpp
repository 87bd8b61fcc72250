// Random bytes as a text language file (with a fixed symbol file) and as a symbol file
// (with a fixed language file): reading either raises a readable error or loads a table;
// nothing may crash, and a failed load leaves no table behind.
#include "platform/Exceptions.h"
#include "ui/Translation.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

using namespace tavrolin;

namespace {

std::string WriteTemp(const char* Name, const void* Data, size_t Size)
{
    const std::string Path = "/tmp/tavrolin-fuzz-" + std::to_string(getpid()) + Name;
    FILE* File = std::fopen(Path.c_str(), "wb");
    if (!File)
        std::abort();
    std::fwrite(Data, 1, Size, File);
    std::fclose(File);
    return Path;
}

void Load(const std::string& Language, const std::string& Symbols)
{
    FreeTranslations();
    try {
        LoadTranslation(Language, Symbols);
        for (const auto& Entry : Translations()->Table())
            (void)Entry;
    } catch (const Exception&) {
        if (Translations())
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    static const char Symbols[] = "#define SOne 100\n#define STwo 103\nBEGIN\n  SOne,\t\"One\"\n  STwo,\t\"Two\"\n";
    static const char Language[] = "One\tEins\\n#065\tSOne\tTForm: A.text\n";
    const std::string Input = WriteTemp(".input", Data, Size);
    const std::string FixedSymbols = WriteTemp(".drc", Symbols, sizeof(Symbols) - 1);
    const std::string FixedLanguage = WriteTemp(".lrs.txt", Language, sizeof(Language) - 1);
    Load(Input, FixedSymbols);
    Load(FixedLanguage, Input);
    FreeTranslations();
    std::remove(Input.c_str());
    std::remove(FixedSymbols.c_str());
    std::remove(FixedLanguage.c_str());
    return 0;
}
