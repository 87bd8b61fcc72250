#pragma once
// The program's last line for errors: an error that reaches the event loop unhandled is
// shown here. Ordinary failures get an error box; programming errors (and a crash found
// at the next start) get the offer to send a bug report, an e-mail composed through a
// "mailto:" address (every field percent-encoded, no attachments).

#include <QApplication>
#include <QString>

#include <cstdint>
#include <exception>
#include <utility>
#include <vector>

namespace tavrolin {

// "Invalid access to memory location" + Module text + the reason, as the error handler
// shows an invalid memory access: a call through a null routine, a read or write of a
// null pointer, or another address.
QString AccessViolationMessage(std::uintptr_t CodeAddress, std::uintptr_t AccessedAddress, bool Write,
                               const QString& Module);

// Appends "." to a non-empty message whose last character sorts above ".".
QString WithFinalPeriod(QString Message);

// Errors that mean a fault of the program rather than of the files or the user's input.
bool IsProgrammingError(const std::exception& Error);

// The report's text: application and version, message, the request to describe what was
// done, the address, trace and where the error was caught.
QString BugReportBody(const QString& Message, const QString& Address, const QString& StackTrace,
                      const QString& CaughtBy, const QString& ActiveForm);

// "mailto:" + To + "?name=value&..." with every part percent-encoded.
QString MailtoAddress(const QString& To, const std::vector<std::pair<QString, QString>>& Fields);

// Opens the user's mail program with the report; raises "Error while trying to send
// e-mail" when nothing could be opened.
void SendBugReport(const QString& Body);

// The handler: shows Error as the rules say. Sender is the object the event was for.
void ExceptionDialog(QObject* Sender, const std::exception& Error);

// Offers a report that a crash left behind (then removes it).
void OfferCrashReport(const std::string& ReportFile);

// A QApplication whose events' unhandled errors end in ExceptionDialog.
class TGuardedApplication : public QApplication {
public:
    TGuardedApplication(int& Argc, char** Argv) : QApplication(Argc, Argv) {}
    bool notify(QObject* Receiver, QEvent* Event) override;
};

}  // namespace tavrolin
