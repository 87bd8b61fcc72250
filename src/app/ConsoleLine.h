#pragma once
// The console command line below the panels: its history and how a typed line runs.
//
// Enter runs the first word of the line as a program with the other words as its
// arguments, in the active folder, without a shell (quotes group words, nothing is
// expanded). With Shift the whole line goes to /bin/sh -c, with its standard output and
// error in the file "Output" of the private temporary folder, unless the line redirects
// by itself. Names that the panels insert are single-quoted for that shell.

#include <QString>
#include <QStringList>

#include <string>

namespace tavrolin {

// At most 64 entries, most recent first, no duplicates.
class TCommandHistory {
public:
    static constexpr int MaxEntries = 64;
    void Add(const QString& Line);
    const QStringList& Entries() const { return Lines; }

private:
    QStringList Lines;
};

// TempFolder + "Output": makes sure the folder exists, removes an old output file and
// gives the path. Raises EFileSystem when the folder cannot be made.
std::string PrepareOutputFile(const std::string& TempFolder);

// True when the line redirects input or output by itself ("<" or ">").
bool HasOwnRedirection(const std::string& Line);

// The program of a line run without a shell: a name without "/" is looked up on PATH, a
// relative path is taken against Folder. Empty when nothing of that name exists.
std::string ResolveProgram(const std::string& Word, const std::string& Folder);

// Enter: starts the program with its arguments in Folder, not waited for. Raises
// EFileSystem with the system text when it cannot be started, Exception for a line that
// cannot be split (an open quote).
void RunConsoleProgram(const std::string& Line, const std::string& Folder);

// Shift+Enter: /bin/sh -c Line in Folder. OutputPath empty: output is not redirected.
// Raises Exception when the shell cannot be started.
void RunShellCommand(const std::string& Line, const std::string& Folder, const std::string& OutputPath);

// Appended to the error of a program that did not start.
std::string ShiftHint();

}  // namespace tavrolin
