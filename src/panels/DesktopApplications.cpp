#include "panels/DesktopApplications.h"

#include "platform/Exceptions.h"
#include "platform/ProcessStart.h"
#include "platform/TextTable.h"

#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QSet>
#include <QStandardPaths>
#include <QTextStream>
#include <QUrl>

#include <map>

namespace tavrolin {

namespace {

// Key=value lines of one group of an ini-like desktop file.
std::map<QString, QString> ReadGroup(const QString& FileName, const QString& Group)
{
    std::map<QString, QString> Values;
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly | QIODevice::Text))
        return Values;
    QTextStream Stream(&File);
    bool Inside = false;
    while (!Stream.atEnd()) {
        const QString Line = Stream.readLine().trimmed();
        if (Line.startsWith(u'[')) {
            Inside = Line == u'[' + Group + u']';
            continue;
        }
        const qsizetype Equals = Line.indexOf(u'=');
        if (Inside && Equals > 0 && !Line.startsWith(u'#'))
            Values.emplace(Line.left(Equals).trimmed(), Line.mid(Equals + 1).trimmed());
    }
    return Values;
}

QStringList ApplicationFolders()
{
    return QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
}

QStringList DefaultIdsFor(const QStringList& Types)
{
    QStringList Files;
    const QString Config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    Files << Config + QStringLiteral("/mimeapps.list");
    for (const QString& Folder : ApplicationFolders())
        Files << Folder + QStringLiteral("/mimeapps.list");
    QStringList Ids;
    for (const QString& FileName : Files) {
        const auto Defaults = ReadGroup(FileName, QStringLiteral("Default Applications"));
        for (const QString& Type : Types)
            if (auto Found = Defaults.find(Type); Found != Defaults.end())
                for (const QString& Id : Found->second.split(u';', Qt::SkipEmptyParts))
                    if (!Ids.contains(Id))
                        Ids << Id;
    }
    return Ids;
}

}  // namespace

std::vector<TDesktopApplication> ApplicationsForFile(const std::string& Path)
{
    const QMimeType Type = QMimeDatabase().mimeTypeForFile(QString::fromLocal8Bit(Path.data(), qsizetype(Path.size())));
    QStringList Types{Type.name()};
    Types += Type.allAncestors();
    std::vector<TDesktopApplication> Found;
    QSet<QString> Seen;
    for (const QString& Folder : ApplicationFolders()) {
        const QDir Dir(Folder);
        for (const QString& Id : Dir.entryList({QStringLiteral("*.desktop")}, QDir::Files, QDir::Name)) {
            if (Seen.contains(Id))
                continue;  // the first folder's entry hides later ones of the same name
            Seen.insert(Id);
            const auto Entry = ReadGroup(Dir.filePath(Id), QStringLiteral("Desktop Entry"));
            auto Value = [&Entry](const char* Key) {
                const auto It = Entry.find(QString::fromLatin1(Key));
                return It == Entry.end() ? QString() : It->second;
            };
            if (Value("Type") != u"Application" || Value("NoDisplay") == u"true" || Value("Hidden") == u"true" ||
                Value("Exec").isEmpty())
                continue;
            const QStringList Handled = Value("MimeType").split(u';', Qt::SkipEmptyParts);
            bool Matches = false;
            for (const QString& Name : Types)
                Matches = Matches || Handled.contains(Name);
            if (Matches)
                Found.push_back({Id, Value("Name"), Value("Icon"), Value("Exec")});
        }
    }
    const QStringList Defaults = DefaultIdsFor(Types);
    std::stable_sort(Found.begin(), Found.end(), [&Defaults](const TDesktopApplication& A, const TDesktopApplication& B) {
        const auto Rank = [&Defaults](const QString& Id) {
            const qsizetype Index = Defaults.indexOf(Id);
            return Index < 0 ? Defaults.size() : Index;
        };
        return Rank(A.Id) < Rank(B.Id);
    });
    return Found;
}

std::vector<std::string> ExpandDesktopExec(const QString& Exec, const QString& Name, const std::string& File)
{
    // Words first: double quotes group, and inside them a backslash escapes the next character.
    QStringList Words;
    QString Word;
    bool Quoted = false, HasWord = false;
    for (qsizetype Index = 0; Index < Exec.size(); ++Index) {
        const QChar Character = Exec[Index];
        if (Quoted) {
            if (Character == u'\\' && Index + 1 < Exec.size())
                Word += Exec[++Index];
            else if (Character == u'"')
                Quoted = false;
            else
                Word += Character;
        } else if (Character == u'"') {
            Quoted = HasWord = true;
        } else if (Character == u' ' || Character == u'\t') {
            if (HasWord)
                Words << Word;
            Word.clear();
            HasWord = false;
        } else {
            Word += Character;
            HasWord = true;
        }
    }
    if (HasWord)
        Words << Word;

    const QString PathText = QString::fromLocal8Bit(File.data(), qsizetype(File.size()));
    const QString UrlText = QString::fromUtf8(QUrl::fromLocalFile(PathText).toEncoded());
    std::vector<std::string> Arguments;
    bool FileGiven = false;
    for (const QString& Each : Words) {
        QString Expanded;
        bool Dropped = false;
        for (qsizetype Index = 0; Index < Each.size(); ++Index) {
            if (Each[Index] != u'%' || Index + 1 >= Each.size()) {
                Expanded += Each[Index];
                continue;
            }
            const QChar Code = Each[++Index];
            if (Code == u'%') {
                Expanded += u'%';
            } else if (Code == u'f' || Code == u'F') {
                Expanded += PathText;
                FileGiven = true;
            } else if (Code == u'u' || Code == u'U') {
                Expanded += UrlText;
                FileGiven = true;
            } else if (Code == u'c') {
                Expanded += Name;
            } else if (Each.size() == 2) {
                Dropped = true;  // a lone %i, %k, ... stands for no argument
            }
        }
        if (!Dropped) {
            const QByteArray Bytes = Expanded.toLocal8Bit();
            Arguments.emplace_back(Bytes.constData(), size_t(Bytes.size()));
        }
    }
    if (!FileGiven && !Arguments.empty())
        Arguments.push_back(File);
    return Arguments;
}

void StartDesktopApplication(const TDesktopApplication& Application, const std::string& File)
{
    std::vector<std::string> Arguments = ExpandDesktopExec(Application.Exec, Application.Name, File);
    if (Arguments.empty())
        throw Exception(ProgramMessage("SNoProgramFor", {File}));
    const std::string Program = Arguments.front();
    Arguments.erase(Arguments.begin());
    StartDetachedProcess(Program, Arguments, std::string(), TDetachedStart{false, true, false});
}

}  // namespace tavrolin
