// tavrolin-bench translate LANGUAGEFILE SYMBOLFILE: loads the pair as the program does and
// prints every key with its decoded text, "key<TAB>text" a line in ordinal key order,
// with line feed, carriage return, tab and backslash written as \n, \r, \t and \\; or
// "error: MESSAGE".
#include "BenchCommand.h"

#include "ui/Translation.h"

#include <cstdio>

namespace {

std::string Escaped(const QString& Text)
{
    std::string Result;
    for (const char Character : Text.toUtf8()) {
        switch (Character) {
        case '\n': Result += "\\n"; break;
        case '\r': Result += "\\r"; break;
        case '\t': Result += "\\t"; break;
        case '\\': Result += "\\\\"; break;
        default: Result += Character;
        }
    }
    return Result;
}

int RunTranslate(const std::vector<std::string>& Arguments)
{
    if (Arguments.size() != 2) {
        std::fprintf(stderr, "usage: tavrolin-bench translate LANGUAGEFILE SYMBOLFILE\n");
        return 2;
    }
    try {
        tavrolin::LoadTranslation(Arguments[0], Arguments[1]);
    } catch (const std::exception& Error) {
        std::printf("error: %s\n", Escaped(QString::fromUtf8(Error.what())).c_str());
        return 1;
    }
    for (const auto& [Key, Text] : tavrolin::Translations()->Table())
        std::printf("%s\t%s\n", Escaped(Key).c_str(), Escaped(Text).c_str());
    return 0;
}

const tavrolin::bench::TBenchCommandRegistrar TranslateCommand("translate", "LANGUAGEFILE SYMBOLFILE", RunTranslate);

}  // namespace
