#include "UninstallDialogs.h"

#include <QMessageBox>

#include <cstdio>

namespace tavrolin::uninstall {

namespace {

const QString Title = QStringLiteral("Uninstall");

// The messages separate their lines with carriage returns, which a label does not break at.
QString ForDisplay(QString Message)
{
    return Message.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

void PrintMessage(const char* Kind, const QString& Message)
{
    std::fprintf(stderr, "%s: %s\n", Kind, ForDisplay(Message).toLocal8Bit().constData());
}

}  // namespace

bool TMessageBoxDialogs::AskYesNo(const QString& Question)
{
    if (ScriptedAnswer) {
        PrintMessage("Question", Question);
        return *ScriptedAnswer;
    }
    return QMessageBox::warning(nullptr, Title, ForDisplay(Question), QMessageBox::Yes | QMessageBox::No)
           == QMessageBox::Yes;
}

void TMessageBoxDialogs::ShowWarning(const QString& Message)
{
    if (ScriptedAnswer)
        PrintMessage("Warning", Message);
    else
        QMessageBox::warning(nullptr, Title, ForDisplay(Message), QMessageBox::Ok);
}

void TMessageBoxDialogs::ShowError(const QString& Message)
{
    if (ScriptedAnswer)
        PrintMessage("Error", Message);
    else
        QMessageBox::critical(nullptr, Title, ForDisplay(Message), QMessageBox::Ok);
}

}  // namespace tavrolin::uninstall
