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

QString ProgramText(const char* Symbol, const QStringList& Arguments)
{
    const QString Pattern = ProgramText(Symbol);
    QString Text;
    for (qsizetype At = 0; At < Pattern.size(); ++At) {
        const QChar Digit = At + 1 < Pattern.size() ? Pattern[At + 1] : QChar();
        if (Pattern[At] == QLatin1Char('%') && Digit >= QLatin1Char('1') && Digit <= QLatin1Char('9')) {
            const qsizetype Index = Digit.unicode() - '1';
            if (Index < Arguments.size())
                Text += Arguments[Index];
            ++At;
        } else {
            Text += Pattern[At];
        }
    }
    return Text;
}

}  // namespace tavrolin
