#pragma once
// Text language files: translations of the program's texts, read from "<language>.lrs.txt"
// beside the program, with the symbol file (".drc" beside the program) that names the
// program's own texts. Texts are looked up by symbol (TranslatedResourceString) or by
// "<window class>: <control>.<property>" (TranslateForm).

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace tavrolin {

class TTranslationManager {
public:
    // "#" and three decimal digits become that character; raises "Error decoding ..."
    // for a "#" without them.
    static QString DecodeHashCodes(const QString& Text);
    // "\n", "\r", "\t" become line feed, carriage return, tab; "\\" one backslash; a
    // backslash before any other character is dropped; a final backslash stays.
    static QString DecodeEscapes(const QString& Text);

    // Raise "Error reading "FILE": MESSAGE\r<line>" on a malformed line.
    void ReadSymbolFile(const std::string& FileName);
    void ReadLanguageFile(const std::string& FileName);
    void SetTranslation(const QString& Key, const QString& Text);
    void DecodeTranslations();

    // Every key with its text, in ordinal key order.
    std::vector<std::pair<QString, QString>> Table() const;
    bool Find(const QString& Key, QString& Text) const;
    // Text of a symbol's identifier; empty outside the table.
    QString TextOfId(int Id) const;
    int BaseId = 0;
    int DefaultCharset = 0;

private:
    struct TText {
        QString Text;
        int Flag = 0;  // 0 untouched, 1 hash codes and escapes, 2 hash codes only
    };
    std::map<QString, size_t> Symbols;  // QString compares ordinally
    std::vector<TText> Texts;
};

// Loads the pair into a new table (replacing any table loaded before only on success).
void LoadTranslation(const std::string& LanguageFile, const std::string& SymbolFile);
// The loaded table, null when the program runs in English.
const TTranslationManager* Translations();
void FreeTranslations();

// The translation of the symbol, else English (the program's own text).
QString TranslatedResourceString(const char* Symbol, const char* English);

// Replaces the texts of Window and its children (window title, texts, tool tips and
// status tips) whose keys "<class>: <object name>.<Property>" the table has.
void TranslateForm(QWidget* Window);

// Folder of the language files: "lang" beside the program, else the installed data's.
std::string LanguageFolder();
// The symbol file beside the program (installed: in the language folder).
std::string DefaultSymbolFile();
// Activates the setting "Language" (default "0409_English"): loads its text language file
// or refuses a compiled module; on failure shows the error and goes back to English.
void LoadLanguage();

}  // namespace tavrolin
