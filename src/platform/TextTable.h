#pragma once
// The program's own texts by symbol, for every module from the bottom up: the English
// table (platform/ProgramTextTable.inc, kept here so that lower modules can raise their
// messages through it) and the lookup of the loaded language. The translation routes the
// lookup once at start, before any window or worker thread exists; after that the table
// is only read, so worker threads look texts up too.

#include <QString>
#include <QStringList>

#include <initializer_list>
#include <string>
#include <vector>

namespace tavrolin {

struct TProgramText {
    const char* Symbol;
    const char* English;
};

const std::vector<TProgramText>& ProgramTexts();
// The table's English text of Symbol; null when the table has no such symbol.
const char* EnglishText(const char* Symbol);

// Gives the loaded language's text of a symbol; false leaves the English text.
using TTextLookup = bool (*)(const char* Symbol, QString& Text);
void RouteProgramTexts(TTextLookup Lookup);

// The table's text for Symbol, translated when a language is loaded; the symbol itself
// when the table has none.
QString ProgramText(const char* Symbol);
// The same with "%1".."%9" replaced by Arguments by number in one pass, so a translation
// may leave a placeholder out (a plural "s") or reorder them.
QString ProgramText(const char* Symbol, const QStringList& Arguments);
// ProgramText as UTF-8 for exception messages; the arguments go in as bytes, so file
// names that are not UTF-8 reach the message unchanged.
std::string ProgramMessage(const char* Symbol, std::initializer_list<std::string> Arguments = {});

}  // namespace tavrolin
