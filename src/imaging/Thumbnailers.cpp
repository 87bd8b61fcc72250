#include "imaging/Thumbnailers.h"

#include "imaging/ThumbnailCache.h"

#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <mutex>

namespace tavrolin {
namespace {

std::mutex& EntriesLock()
{
    static std::mutex Lock;
    return Lock;
}

std::vector<TThumbnailerEntry>& Entries()
{
    static std::vector<TThumbnailerEntry> List;
    return List;
}

bool Loaded = false;  // guarded by EntriesLock

std::vector<std::string> SplitList(const std::string& Text)
{
    std::vector<std::string> Result;
    std::string Item;
    for (char C : Text) {
        if (C == ';') {
            if (!Item.empty())
                Result.push_back(Item);
            Item.clear();
        } else {
            Item += C;
        }
    }
    if (!Item.empty())
        Result.push_back(Item);
    return Result;
}

void LoadEntries()
{
    std::vector<TThumbnailerEntry>& List = Entries();
    List.clear();
    QStringList Folders = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    for (const QString& Base : Folders) {
        QDir Folder(Base + QStringLiteral("/thumbnailers"));
        for (const QString& Name : Folder.entryList({QStringLiteral("*.thumbnailer")}, QDir::Files, QDir::Name)) {
            QFile File(Folder.filePath(Name));
            if (!File.open(QIODevice::ReadOnly) || File.size() > 65536)
                continue;
            TThumbnailerEntry Entry;
            if (ParseThumbnailerEntry(File.readAll().toStdString(), Entry))
                List.push_back(std::move(Entry));
        }
    }
    Loaded = true;
}

std::string Expand(const std::string& Word, const std::string& Path, const std::string& Output, int Size)
{
    std::string Result;
    for (std::size_t I = 0; I < Word.size(); ++I) {
        if (Word[I] != '%' || I + 1 == Word.size()) {
            Result += Word[I];
            continue;
        }
        switch (Word[++I]) {
        case 'i': Result += Path; break;
        case 'u': Result += FileUri(Path).toStdString(); break;
        case 'o': Result += Output; break;
        case 's': Result += std::to_string(Size); break;
        case '%': Result += '%'; break;
        default: break;  // unknown field codes are dropped
        }
    }
    return Result;
}

}  // namespace

bool SplitExecLine(const std::string& Exec, std::vector<std::string>& Words)
{
    Words.clear();
    std::string Word;
    bool InWord = false, Quoted = false;
    for (std::size_t I = 0; I < Exec.size(); ++I) {
        const char C = Exec[I];
        if (Quoted) {
            if (C == '"') {
                Quoted = false;
            } else if (C == '\\' && I + 1 < Exec.size() && std::string("\"`$\\").find(Exec[I + 1]) != std::string::npos) {
                Word += Exec[++I];
            } else {
                Word += C;
            }
        } else if (C == ' ' || C == '\t') {
            if (InWord)
                Words.push_back(Word);
            Word.clear();
            InWord = false;
        } else if (C == '"') {
            Quoted = InWord = true;
        } else {
            Word += C;
            InWord = true;
        }
    }
    if (Quoted)
        return false;
    if (InWord)
        Words.push_back(Word);
    return !Words.empty();
}

bool ParseThumbnailerEntry(const std::string& Contents, TThumbnailerEntry& Entry)
{
    Entry = {};
    bool InGroup = false;
    std::string TryExec, Exec, Mime;
    std::size_t Start = 0;
    while (Start <= Contents.size()) {
        std::size_t End = Contents.find('\n', Start);
        if (End == std::string::npos)
            End = Contents.size();
        std::string Line = Contents.substr(Start, End - Start);
        Start = End + 1;
        if (!Line.empty() && Line.back() == '\r')
            Line.pop_back();
        if (Line.empty() || Line[0] == '#')
            continue;
        if (Line[0] == '[') {
            InGroup = Line == "[Thumbnailer Entry]";
            continue;
        }
        const std::size_t Equals = Line.find('=');
        if (!InGroup || Equals == std::string::npos)
            continue;
        std::string Key = Line.substr(0, Equals), Value = Line.substr(Equals + 1);
        while (!Key.empty() && Key.back() == ' ')
            Key.pop_back();
        while (!Value.empty() && Value.front() == ' ')
            Value.erase(0, 1);
        if (Key == "TryExec")
            TryExec = Value;
        else if (Key == "Exec")
            Exec = Value;
        else if (Key == "MimeType")
            Mime = Value;
    }
    std::vector<std::string> Words;
    if (Exec.empty() || Mime.empty() || !SplitExecLine(Exec, Words))
        return false;
    if (!TryExec.empty() && QStandardPaths::findExecutable(QString::fromStdString(TryExec)).isEmpty())
        return false;
    Entry.Program = Words[0];
    Entry.Arguments.assign(Words.begin() + 1, Words.end());
    Entry.MimeTypes = SplitList(Mime);
    return !Entry.MimeTypes.empty();
}

const std::vector<TThumbnailerEntry>& InstalledThumbnailers()
{
    const std::lock_guard<std::mutex> Guard(EntriesLock());
    if (!Loaded)
        LoadEntries();
    return Entries();
}

void ReloadThumbnailers()
{
    const std::lock_guard<std::mutex> Guard(EntriesLock());
    LoadEntries();
}

QImage RunThumbnailer(const std::string& Path, int Size, std::chrono::milliseconds Limit)
{
    const QMimeDatabase Database;
    const QMimeType Type = Database.mimeTypeForFile(QString::fromStdString(Path));
    QStringList Names = Type.aliases();
    Names.prepend(Type.name());
    const TThumbnailerEntry* Found = nullptr;
    for (const TThumbnailerEntry& Entry : InstalledThumbnailers()) {
        for (const std::string& Mime : Entry.MimeTypes)
            if (Names.contains(QString::fromStdString(Mime)))
                Found = &Entry;
        if (Found)
            break;
    }
    if (!Found)
        return {};
    QTemporaryDir Work;
    if (!Work.isValid())
        return {};
    const std::string Output = (Work.path() + QStringLiteral("/thumbnail.png")).toStdString();
    QStringList Arguments;
    for (const std::string& Word : Found->Arguments)
        Arguments << QString::fromStdString(Expand(Word, Path, Output, Size));
    QProcess Process;
    Process.setStandardErrorFile(QProcess::nullDevice());
    Process.setStandardOutputFile(QProcess::nullDevice());
    Process.start(QString::fromStdString(Found->Program), Arguments);
    if (!Process.waitForStarted(int(Limit.count())))
        return {};
    if (!Process.waitForFinished(int(Limit.count()))) {
        Process.kill();
        Process.waitForFinished(1000);
        return {};
    }
    if (Process.exitStatus() != QProcess::NormalExit || Process.exitCode() != 0)
        return {};
    QImage Image;
    Image.load(QString::fromStdString(Output));
    return Image;
}

}  // namespace tavrolin
