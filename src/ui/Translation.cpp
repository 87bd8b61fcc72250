#include "ui/Translation.h"

#include "platform/Exceptions.h"
#include "platform/Folders.h"
#include "platform/TextTable.h"
#include "ui/MessageDialog.h"
#include "ui/Settings.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

namespace tavrolin {

namespace {

std::unique_ptr<TTranslationManager> Manager;

std::string WithSlash(std::string Folder)
{
    if (Folder.empty() || Folder.back() != '/')
        Folder += '/';
    return Folder;
}

QString FromLocal(const std::string& Text)
{
    return QString::fromLocal8Bit(Text.data(), qsizetype(Text.size()));
}

[[noreturn]] void RaiseReading(const std::string& FileName, const std::string& Message, const QString& Line)
{
    throw Exception("Error reading \"" + FileName + "\": " + Message + "\r" + Line.toStdString());
}

QStringList ReadLines(const std::string& FileName)
{
    QFile File(FromLocal(FileName));
    if (!File.open(QIODevice::ReadOnly))
        throw Exception("Error reading \"" + FileName + "\": " + File.errorString().toStdString());
    QString Text = QString::fromUtf8(File.readAll());
    if (Text.startsWith(QChar(0xFEFF)))
        Text.remove(0, 1);
    QStringList Lines = Text.split(u'\n');
    for (QString& Line : Lines)
        if (Line.endsWith(u'\r'))
            Line.chop(1);
    return Lines;
}

bool FindLoaded(const char* Symbol, QString& Text)
{
    return Manager && Manager->Find(QString::fromLatin1(Symbol), Text);
}

}  // namespace

QString TTranslationManager::DecodeHashCodes(const QString& Text)
{
    QString Result = Text;
    for (qsizetype Index = Result.size() - 1; Index >= 0; --Index) {
        if (Result[Index] != u'#')
            continue;
        bool Digits = Index + 3 < Result.size();
        for (qsizetype Digit = 1; Digits && Digit <= 3; ++Digit)
            Digits = Result[Index + Digit].isDigit() && Result[Index + Digit].unicode() < 128;
        if (!Digits)
            throw Exception("Error decoding \"" + Text.toStdString() + "\"\r\"" +
                            Result.mid(Index, 4).toStdString() + "\" is not a valid character code");
        Result.replace(Index, 4, QChar(char16_t(Result.mid(Index + 1, 3).toInt())));
    }
    return Result;
}

QString TTranslationManager::DecodeEscapes(const QString& Text)
{
    QString Result;
    Result.reserve(Text.size());
    for (qsizetype Index = 0; Index < Text.size(); ++Index) {
        const QChar Character = Text[Index];
        if (Character != u'\\' || Index + 1 == Text.size()) {
            Result += Character;
            continue;
        }
        const QChar Next = Text[++Index];
        Result += Next == u'n' ? QChar(u'\n') : Next == u'r' ? QChar(u'\r') : Next == u't' ? QChar(u'\t') : Next;
    }
    return Result;
}

void TTranslationManager::ReadSymbolFile(const std::string& FileName)
{
    const QStringList Lines = ReadLines(FileName);
    std::vector<std::pair<QString, int>> Declared;
    qsizetype Index = 0;
    for (; Index < Lines.size() && Lines[Index].trimmed() != u"BEGIN"; ++Index) {
        const QString& Line = Lines[Index];
        if (!Line.startsWith(u"#define "))
            continue;
        const QString Rest = Line.mid(8).trimmed();
        const qsizetype Blank = Rest.indexOf(u' ');
        bool Number = false;
        const int Id = Blank < 0 ? 0 : Rest.mid(Blank + 1).trimmed().toInt(&Number);
        if (!Number)
            RaiseReading(FileName, "Invalid symbol", Line);
        if (!Declared.empty() && Id <= Declared.back().second)
            RaiseReading(FileName, "Symbols out of order", Line);
        Declared.emplace_back(Rest.left(Blank), Id);
    }
    ++Index;  // after BEGIN
    Texts.clear();
    Symbols.clear();
    BaseId = Declared.empty() ? 0 : Declared.front().second;
    for (const auto& [Name, Id] : Declared) {
        while (Index < Lines.size() && Lines[Index].trimmed().isEmpty())
            ++Index;
        if (Index >= Lines.size())
            RaiseReading(FileName, "Missing text of " + Name.toStdString(), QString());
        const QString& Line = Lines[Index++];
        const qsizetype Start = Line.indexOf(QStringLiteral(",\t\""));
        if (Start < 0 || Line.size() < Start + 4 || !Line.endsWith(u'"'))
            RaiseReading(FileName, "Invalid text line", Line);
        while (int(Texts.size()) < Id - BaseId)
            Texts.push_back({});
        Symbols[Name] = Texts.size();
        Texts.push_back({Line.mid(Start + 3, Line.size() - Start - 4), 0});
    }
}

void TTranslationManager::SetTranslation(const QString& Key, const QString& Text)
{
    if (const auto Found = Symbols.find(Key); Found != Symbols.end()) {
        // Symbols of the program's own texts take escapes; window properties do not.
        Texts[Found->second] = {Text, Key.contains(QStringLiteral(": ")) ? 2 : 1};
        return;
    }
    Symbols[Key] = Texts.size();
    Texts.push_back({Text, 2});
}

void TTranslationManager::ReadLanguageFile(const std::string& FileName)
{
    const QStringList Lines = ReadLines(FileName);
    for (qsizetype Number = 0; Number < Lines.size(); ++Number) {
        const QString& Line = Lines[Number];
        if (Line.isEmpty())
            continue;
        const QStringList Fields = Line.split(u'\t');
        if (Fields.size() < 3) {
            if (Fields.size() == 2 && Fields[0] == u"DefaultCharset") {
                DefaultCharset = Fields[1].trimmed().toInt();
                continue;
            }
            RaiseReading(FileName,
                         "Missing string ID: " + (Fields.size() > 1 ? Fields[1].toStdString() : std::string()) +
                             " (line " + std::to_string(Number + 1) + ")",
                         Line);
        }
        const QString& Translation = Fields[1];
        for (qsizetype Key = 2; Key < Fields.size(); ++Key) {
            if (Fields[Key].isEmpty())
                continue;
            if (!Translation.isEmpty())
                SetTranslation(Fields[Key], Translation);
            else if (Fields[Key].contains(u':'))
                SetTranslation(Fields[Key], Fields[0]);
        }
    }
}

void TTranslationManager::DecodeTranslations()
{
    for (TText& Each : Texts) {
        if (Each.Flag == 0)
            continue;
        Each.Text = DecodeHashCodes(Each.Text);
        if (Each.Flag == 1)
            Each.Text = DecodeEscapes(Each.Text);
        Each.Flag = 0;
    }
}

std::vector<std::pair<QString, QString>> TTranslationManager::Table() const
{
    std::vector<std::pair<QString, QString>> Result;
    for (const auto& [Key, Index] : Symbols)
        Result.emplace_back(Key, Texts[Index].Text);
    return Result;
}

bool TTranslationManager::Find(const QString& Key, QString& Text) const
{
    const auto Found = Symbols.find(Key);
    if (Found == Symbols.end())
        return false;
    Text = Texts[Found->second].Text;
    return true;
}

QString TTranslationManager::TextOfId(int Id) const
{
    const int Index = Id - BaseId;
    return Index >= 0 && size_t(Index) < Texts.size() ? Texts[size_t(Index)].Text : QString();
}

void LoadTranslation(const std::string& LanguageFile, const std::string& SymbolFile)
{
    auto Loaded = std::make_unique<TTranslationManager>();
    Loaded->ReadSymbolFile(SymbolFile);
    Loaded->ReadLanguageFile(LanguageFile);
    Loaded->DecodeTranslations();
    Manager = std::move(Loaded);  // nothing stays half loaded
    RouteProgramTexts(&FindLoaded);
}

const TTranslationManager* Translations()
{
    return Manager.get();
}

void FreeTranslations()
{
    Manager.reset();
}

QString TranslatedResourceString(const char* Symbol, const char* English)
{
    QString Text;
    if (Manager && Manager->Find(QString::fromLatin1(Symbol), Text) && !Text.isEmpty())
        return Text;
    return QString::fromUtf8(English);
}

void TranslateForm(QWidget* Window)
{
    if (!Manager || !Window)
        return;
    const QString Class = QString::fromLatin1(Window->metaObject()->className()).section(u':', -1);
    const auto Translate = [&Class](QObject* Object, const char* Property, const QString& Name) {
        const QVariant Value = Object->property(Property);
        if (!Value.isValid() || Value.toString().isEmpty())
            return;
        QString Text;
        if (Manager->Find(Class + QStringLiteral(": ") + Name + u'.' + QString::fromLatin1(Property), Text))
            Object->setProperty(Property, Text);
    };
    Translate(Window, "windowTitle", Class.mid(1));
    QList<QObject*> Children = Window->findChildren<QObject*>();
    for (QObject* Child : Children) {
        if (Child->objectName().isEmpty() || (!qobject_cast<QWidget*>(Child) && !qobject_cast<QAction*>(Child)))
            continue;
        for (const char* Property : {"text", "title", "toolTip", "statusTip", "placeholderText"})
            Translate(Child, Property, Child->objectName());
    }
}

std::string LanguageFolder()
{
    return WithSlash(DataFolderFor("lang")) + "lang/";
}

std::string DefaultSymbolFile()
{
    const QFileInfo Program(QCoreApplication::applicationFilePath());
    const QString Beside = Program.absolutePath() + u'/' + Program.completeBaseName() + QStringLiteral(".drc");
    if (QFile::exists(Beside))
        return Beside.toStdString();
    return LanguageFolder() + Program.completeBaseName().toStdString() + ".drc";  // installed: with the languages
}

void LoadLanguage()
{
    if (!ProgramSetup())
        throw Exception("Setup not assigned");
    const QString English = QStringLiteral("0409_English");
    const QString Language = ProgramSetup()->ReadStringDef(QStringLiteral("Language"), English);
    if (Language == English)
        return;
    const std::string Base = LanguageFolder() + Language.toStdString() + ".lrs";
    bool Loaded = false;
    if (QFile::exists(FromLocal(Base + ".txt"))) {
        try {
            LoadTranslation(Base + ".txt", DefaultSymbolFile());
            Loaded = true;
        } catch (const std::exception& Error) {
            MessageDialog(QStringLiteral("Error loading language file: ") + QString::fromUtf8(Error.what()), mtError,
                          mbOKOnly);
        }
    } else if (QFile::exists(FromLocal(Base))) {
        // Compiled language modules belong to another platform's program build.
        MessageDialog(QStringLiteral("Language file from other program version selected."), mtError, mbOKOnly);
    }
    if (!Loaded)
        ProgramSetup()->WriteString(QStringLiteral("Language"), English);
}

}  // namespace tavrolin
