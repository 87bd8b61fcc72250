#pragma once
// TSyntaxDescription: the colouring rules of one language, read from a description file
// of "name=value" lines (KeyWords, CommentStart, CommentEnd, StringDelimiters,
// Delimiters, CaseSensitive, XMLStyleKeywords). Which file belongs to an extension is
// told by the alias list "AliasList.ini" (lines EXTENSION=name); without an entry the
// upper-case extension itself names the file.

#include <QSet>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <string>

namespace tavrolin {

class TSyntaxDescription {
public:
    // Reads a description from the text of its file. Lines without "=" are ignored.
    static TSyntaxDescription FromText(const QString& Text);

    bool IsKeyword(QStringView Word) const;
    bool IsDelimiter(QChar C) const { return C == u' ' || C == u'\t' || Delimiters.contains(C); }
    bool IsStringDelimiter(QChar C) const { return StringDelimiters.contains(C); }

    QStringList Keywords;  // sorted
    QStringList CommentStart;
    QStringList CommentEnd;
    QString StringDelimiters;
    QString Delimiters;  // besides space, tab and the line end
    bool CaseSensitive = false;
    bool XMLStyle = false;

private:
    QSet<QString> KeywordSet;  // upper-cased unless CaseSensitive
};

// The items of a list value: separated by commas or blanks; an item in double quotes
// may hold blanks and commas.
QStringList SplitSyntaxList(const QString& Value);

// The alias list: upper-case extension to description file name.
class TSyntaxAliases {
public:
    // A missing or unreadable file gives an empty list.
    static TSyntaxAliases Load(const std::string& FileName);
    // The description file name for an upper-case extension.
    QString FileNameFor(const QString& Extension) const;

private:
    std::map<QString, QString> Names;
};

// Where the description files and the alias list live: the program's "Syntax/" folder
// and "AliasList.ini", or a folder that holds both (the bench tool's --syntax).
struct TSyntaxFolders {
    std::string SyntaxFolder;  // ends in "/"
    std::string AliasFile;
    static TSyntaxFolders Program();
    static TSyntaxFolders Custom(const std::string& Folder);
};

// The description for a file's extension, or none when no description file exists.
std::optional<TSyntaxDescription> FindSyntaxDescription(const TSyntaxFolders& Folders, const QString& Extension);

}  // namespace tavrolin
