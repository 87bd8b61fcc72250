#include "ui/ProgramTexts.h"

#include "ui/Translation.h"

#include <QString>

#include <cstring>

namespace tavrolin {

const std::vector<TProgramText>& ProgramTexts()
{
    static const std::vector<TProgramText> Table = {
#include "ui/ProgramTextTable.inc"
    };
    return Table;
}

std::string SymbolFileText()
{
    std::string Text = "/* Tavrolin: the program's texts by symbol, for text language files. */\n";
    int Id = 65000;
    for (const TProgramText& Each : ProgramTexts())
        Text += "#define " + std::string(Each.Symbol) + " " + std::to_string(Id++) + "\n";
    Text += "STRINGTABLE\nBEGIN\n";
    for (const TProgramText& Each : ProgramTexts())
        Text += "  " + std::string(Each.Symbol) + ",\t\"" + Each.English + "\"\n";
    return Text + "END\n";
}

QString ProgramText(const char* Symbol)
{
    for (const TProgramText& Each : ProgramTexts())
        if (std::strcmp(Each.Symbol, Symbol) == 0)
            return TranslatedResourceString(Symbol, Each.English);
    return QString::fromLatin1(Symbol);
}

}  // namespace tavrolin
