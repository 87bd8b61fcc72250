#pragma once
// "Open with": the desktop's applications for a file's type, read from the desktop
// entries of the XDG data folders, and starting one of them on the file.

#include <QString>

#include <string>
#include <vector>

namespace tavrolin {

struct TDesktopApplication {
    QString Id;    // desktop entry file name ("org.example.Viewer.desktop")
    QString Name;
    QString Icon;
    QString Exec;  // the entry's command with its field codes
};

// Applications whose entries list the file's MIME type or one it derives from, the
// user's default (mimeapps.list) first; hidden entries are left out.
std::vector<TDesktopApplication> ApplicationsForFile(const std::string& Path);

// The program and arguments of Exec for File: %f, %F, %u and %U become the file (its
// path or file URL), %c the name, %% a "%", other field codes are dropped. Quoted
// words keep their blanks; no shell is involved.
std::vector<std::string> ExpandDesktopExec(const QString& Exec, const QString& Name, const std::string& File);

// Starts Application on File; raises when it cannot be started.
void StartDesktopApplication(const TDesktopApplication& Application, const std::string& File);

}  // namespace tavrolin
