#include "ui/ProgramTexts.h"

namespace tavrolin {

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

}  // namespace tavrolin
