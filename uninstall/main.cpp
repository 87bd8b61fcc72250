// The uninstaller: "*" registers the installation, anything else removes it.
// "--answer=yes" or "--answer=no" answers the question without showing it.
#include "Uninstaller.h"

#include <QApplication>
#include <QFile>

#include <cstring>

int main(int argc, char** argv)
{
    QApplication Application(argc, argv);
    std::optional<bool> Answer;
    std::vector<std::string> Arguments;
    for (int Index = 1; Index < argc; ++Index) {
        if (std::strcmp(argv[Index], "--answer=yes") == 0)
            Answer = true;
        else if (std::strcmp(argv[Index], "--answer=no") == 0)
            Answer = false;
        else
            Arguments.emplace_back(argv[Index]);
    }
    tavrolin::uninstall::TMessageBoxDialogs Dialogs(Answer);
    tavrolin::uninstall::TUninstallRun Run;
    Run.UninstallerPath = QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString();
    Run.Dialogs = &Dialogs;
    return tavrolin::uninstall::RunUninstaller(Run, Arguments);
}
