#include "viewer/SyntaxDescription.h"

#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"
#include "platform/Folders.h"

#include <algorithm>
#include <mutex>

namespace tavrolin {

namespace {

// "name=value" lines; names compared ignoring case; the first "=" splits.
std::map<QString, QString> ReadNameValues(const QString& Text)
{
    std::map<QString, QString> Values;
    for (QStringView Line : QStringView(Text).split(u'\n')) {
        if (Line.endsWith(u'\r'))
            Line.chop(1);
        const qsizetype Equals = Line.indexOf(u'=');
        if (Equals <= 0)
            continue;
        Values.emplace(Line.left(Equals).trimmed().toString().toUpper(), Line.mid(Equals + 1).toString());
    }
    return Values;
}

QString ValueOf(const std::map<QString, QString>& Values, const char* Name)
{
    const auto Found = Values.find(QString::fromLatin1(Name).toUpper());
    return Found == Values.end() ? QString() : Found->second;
}

QString ReadTextFile(const std::string& FileName, bool& Ok)
{
    // Through the platform reader: a FIFO or device in the syntax folder is refused, not read.
    std::string Bytes;
    try {
        Ok = ReadWholeFile(FileName, Bytes);
    } catch (const EFileSystem&) {
        Ok = false;
    }
    return Ok ? QString::fromUtf8(Bytes.data(), qsizetype(Bytes.size())) : QString();
}

}  // namespace

QStringList SplitSyntaxList(const QString& Value)
{
    QStringList Items;
    QString Item;
    bool Quoted = false, Started = false;
    for (const QChar C : Value) {
        if (Quoted) {
            if (C == u'"')
                Quoted = false;
            else
                Item += C;
        } else if (C == u'"') {
            Quoted = Started = true;
        } else if (C == u',' || C == u' ' || C == u'\t' || C == u'\r') {
            if (Started)
                Items.append(Item);
            Item.clear();
            Started = false;
        } else {
            Item += C;
            Started = true;
        }
    }
    if (Started)
        Items.append(Item);
    return Items;
}

TSyntaxDescription TSyntaxDescription::FromText(const QString& Text)
{
    const auto Values = ReadNameValues(Text);
    TSyntaxDescription Description;
    Description.CaseSensitive = ValueOf(Values, "CaseSensitive").trimmed() == u"1";
    Description.XMLStyle = ValueOf(Values, "XMLStyleKeywords").trimmed() == u"1";
    Description.Keywords = SplitSyntaxList(ValueOf(Values, "KeyWords"));
    Description.Keywords.sort(Description.CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
    for (const QString& Word : Description.Keywords)
        Description.KeywordSet.insert(Description.CaseSensitive ? Word : Word.toUpper());
    Description.CommentStart = SplitSyntaxList(ValueOf(Values, "CommentStart"));
    Description.CommentEnd = SplitSyntaxList(ValueOf(Values, "CommentEnd"));
    Description.StringDelimiters = ValueOf(Values, "StringDelimiters").trimmed();
    QString Delimiters = ValueOf(Values, "Delimiters");
    if (Delimiters.endsWith(u'\r'))
        Delimiters.chop(1);
    Description.Delimiters = Delimiters;
    return Description;
}

bool TSyntaxDescription::IsKeyword(QStringView Word) const
{
    return KeywordSet.contains(CaseSensitive ? Word.toString() : Word.toString().toUpper());
}

TSyntaxAliases TSyntaxAliases::Load(const std::string& FileName)
{
    TSyntaxAliases Aliases;
    bool Ok = false;
    const QString Text = ReadTextFile(FileName, Ok);
    for (auto& [Name, Value] : ReadNameValues(Text))
        Aliases.Names.emplace(Name, Value.trimmed());
    return Aliases;
}

QString TSyntaxAliases::FileNameFor(const QString& Extension) const
{
    const auto Found = Names.find(Extension.toUpper());
    return Found == Names.end() ? Extension.toUpper() : Found->second;
}

TSyntaxFolders TSyntaxFolders::Program()
{
    return {DataFolderFor("Syntax") + "Syntax/", DataFolderFor("AliasList.ini") + "AliasList.ini"};
}

TSyntaxFolders TSyntaxFolders::Custom(const std::string& Folder)
{
    const std::string Base = Folder.empty() || Folder.back() == '/' ? Folder : Folder + "/";
    return {Base, Base + "AliasList.ini"};
}

std::optional<TSyntaxDescription> FindSyntaxDescription(const TSyntaxFolders& Folders, const QString& Extension)
{
    // Each alias list is read once per process.
    static std::mutex Lock;
    static std::map<std::string, TSyntaxAliases> Loaded;
    TSyntaxAliases Aliases;
    {
        std::lock_guard Guard(Lock);
        auto Found = Loaded.find(Folders.AliasFile);
        if (Found == Loaded.end())
            Found = Loaded.emplace(Folders.AliasFile, TSyntaxAliases::Load(Folders.AliasFile)).first;
        Aliases = Found->second;
    }
    const QString Name = Aliases.FileNameFor(Extension);
    // A name that leaves the folder is no description file of ours.
    if (Name.isEmpty() || Name.contains(u'/') || Name == u"." || Name == u"..")
        return std::nullopt;
    bool Ok = false;
    const QString Text = ReadTextFile(Folders.SyntaxFolder + Name.toStdString(), Ok);
    if (!Ok)
        return std::nullopt;
    return TSyntaxDescription::FromText(Text);
}

}  // namespace tavrolin
