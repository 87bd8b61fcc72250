#pragma once
// The table of the program's own texts that language files name by symbol, and the
// symbol file (".drc") the build writes from it.

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace tavrolin {

struct TProgramText {
    const char* Symbol;
    const char* English;
};

const std::vector<TProgramText>& ProgramTexts();

// "#define <symbol> <id>" lines, "BEGIN", then one "  <symbol>,<TAB>"<English>"" line
// each, identifiers counting from 65000 in table order.
std::string SymbolFileText();

// The table's text for Symbol, translated when a language is loaded.
QString ProgramText(const char* Symbol);
// The same with "%1".."%9" replaced by Arguments by number in one pass, so a translation
// may leave a placeholder out (a plural "s") or reorder them.
QString ProgramText(const char* Symbol, const QStringList& Arguments);

}  // namespace tavrolin
