#include "app/ConsoleLine.h"

#include "panels/ShellWords.h"
#include "platform/FileSystem.h"
#include "platform/ProcessStart.h"
#include "platform/TextTable.h"

#include <QProcess>
#include <QStandardPaths>

#include <cerrno>

namespace tavrolin {

std::string ShiftHint()
{
    return "\n\n" + ProgramMessage("SShiftHint") + "\n" + ProgramMessage("SShowOutputHint");
}

void TCommandHistory::Add(const QString& Line)
{
    Lines.removeAll(Line);
    Lines.prepend(Line);
    while (Lines.size() > MaxEntries)
        Lines.removeLast();
}

std::string PrepareOutputFile(const std::string& TempFolder)
{
    if (TempFolder.empty())
        RaiseSystemError(ENOENT);
    std::string Folder = TempFolder;
    if (Folder.back() != '/')
        Folder += '/';
    const TFileStatus Status = ReadFileStatus(Folder.substr(0, Folder.size() - 1));
    if (!Status.Exists())
        CreateDirectory(Folder.substr(0, Folder.size() - 1), 0700);
    else if (!Status.IsDirectory())
        RaiseSystemError(ENOTDIR);
    const std::string Path = Folder + "Output";
    if (ReadFileStatus(Path).Exists())
        RemoveFile(Path);
    return Path;
}

bool HasOwnRedirection(const std::string& Line)
{
    return Line.find_first_of("<>") != std::string::npos;
}

std::string ResolveProgram(const std::string& Word, const std::string& Folder)
{
    if (Word.empty())
        return {};
    if (Word.find('/') == std::string::npos)
        return QStandardPaths::findExecutable(QString::fromStdString(Word)).toStdString();
    const std::string Path = Word[0] == '/' ? Word : AbsolutePath(Word, Folder);
    return ReadFileStatus(Path).Exists() ? Path : std::string();
}

void RunConsoleProgram(const std::string& Line, const std::string& Folder)
{
    std::vector<std::string> Words = SplitShellWords(Line);
    if (Words.empty())
        return;
    const std::string Program = ResolveProgram(Words[0], Folder);
    if (Program.empty())
        throw EFileSystem(ProgramMessage("SCannotStartReason", {Words[0], SystemErrorText(ENOENT)}), ENOENT);
    Words.erase(Words.begin());
    StartDetachedProcess(Program, Words, Folder);
}

void RunShellCommand(const std::string& Line, const std::string& Folder, const std::string& OutputPath)
{
    QProcess Shell;
    Shell.setProgram(QStringLiteral("/bin/sh"));
    Shell.setArguments({QStringLiteral("-c"), QString::fromStdString(Line)});
    Shell.setWorkingDirectory(QString::fromStdString(Folder));
    Shell.setStandardInputFile(QProcess::nullDevice());
    if (!OutputPath.empty()) {
        // Both in append mode, so output and errors interleave instead of overwriting.
        Shell.setStandardOutputFile(QString::fromStdString(OutputPath), QIODevice::Append);
        Shell.setStandardErrorFile(QString::fromStdString(OutputPath), QIODevice::Append);
    }
    if (!Shell.startDetached())
        throw Exception(ProgramMessage("SCannotStartShell", {Shell.errorString().toStdString()}));
}

}  // namespace tavrolin
