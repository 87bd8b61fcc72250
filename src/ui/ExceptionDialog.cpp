#include "ui/ExceptionDialog.h"

#include "platform/CrashReport.h"
#include "platform/Exceptions.h"
#include "platform/TextTable.h"
#include "ui/MessageDialog.h"
#include "ui/Settings.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSysInfo>
#include <QUrl>
#include <QUrlQuery>

#include <cstdio>
#include <new>
#include <stdexcept>
#include <typeinfo>

namespace tavrolin {

namespace {

// Line breaks of the report, line feed then carriage return as the mail body has them.
const QString LineBreak = QStringLiteral("\n\r");

QString ProgramVersionLine()
{
    return QStringLiteral("Application: %1 %2")
        .arg(QFileInfo(QCoreApplication::applicationFilePath()).fileName(), QCoreApplication::applicationVersion());
}

QString BugReportMailbox()
{
    const QString Default = QStringLiteral("bugs@tavrolin.org");
    return ProgramSetup() ? ProgramSetup()->ReadStringDef(QStringLiteral("BugReportAddress"), Default) : Default;
}

void PlainErrorBox(const QString& Text)
{
    std::fprintf(stderr, "tavrolin: %s\n", Text.toLocal8Bit().constData());
    QMessageBox::critical(nullptr, QCoreApplication::applicationName(), Text);
}

// The bug-report question; "Terminate application" ends the program at once.
void AskForBugReport(const QString& Message, const QString& Body)
{
    const int Answer = CustomButtonDialog(Message, mtError,
                                          {ProgramText("SMsgDlgIgnore"), ProgramText("SSendBugReport"),
                                           ProgramText("STerminateApplication")},
                                          1);
    if (Answer == 3) {
        std::fflush(nullptr);
        std::_Exit(1);
    }
    if (Answer == 2) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            SendBugReport(Body);
        } catch (...) {
            QApplication::restoreOverrideCursor();
            throw;
        }
        QApplication::restoreOverrideCursor();
    }
}

}  // namespace

QString AccessViolationMessage(std::uintptr_t CodeAddress, std::uintptr_t AccessedAddress, bool Write,
                               const QString& Module)
{
    const QStringList Start = {Module.isEmpty() ? ProgramText("SAccessViolation")
                                                : ProgramText("SAccessViolationIn", {Module})};
    if (CodeAddress < 1024)
        return ProgramText("SNilCall", Start);
    if (AccessedAddress < 1024)
        return ProgramText(Write ? "SNilWrite" : "SNilRead", Start);
    return ProgramText(Write ? "SAccessWrite" : "SAccessRead", Start);
}

QString WithFinalPeriod(QString Message)
{
    if (!Message.isEmpty() && Message.back() > u'.')
        Message += u'.';
    return Message;
}

bool IsProgrammingError(const std::exception& Error)
{
    if (dynamic_cast<const Exception*>(&Error))
        return false;  // the program's own failures are readable messages
    return dynamic_cast<const std::logic_error*>(&Error) || dynamic_cast<const std::range_error*>(&Error) ||
           dynamic_cast<const std::overflow_error*>(&Error) || dynamic_cast<const std::underflow_error*>(&Error) ||
           dynamic_cast<const std::bad_cast*>(&Error) || dynamic_cast<const std::bad_typeid*>(&Error) ||
           dynamic_cast<const std::bad_function_call*>(&Error) || dynamic_cast<const std::bad_array_new_length*>(&Error);
}

QString BugReportBody(const QString& Message, const QString& Address, const QString& StackTrace,
                      const QString& CaughtBy, const QString& ActiveForm)
{
    QString Body = ProgramVersionLine() + LineBreak + Message + LineBreak + LineBreak +
                   QStringLiteral("Please describe what you did do before the error occurred:") + LineBreak +
                   LineBreak + LineBreak +
                   QStringLiteral("(You cannot expect a direct reply to this bug report, but it will be used to make "
                                  "the next version better!)") +
                   LineBreak + LineBreak + LineBreak + QStringLiteral("Exception address: ") + Address;
    if (!StackTrace.isEmpty())
        Body += LineBreak + QStringLiteral("Stack trace: ") + StackTrace;
    if (!CaughtBy.isEmpty())
        Body += LineBreak + QStringLiteral("Caught by: ") + CaughtBy;
    if (!ActiveForm.isEmpty())
        Body += LineBreak + QStringLiteral("Active form: ") + ActiveForm;
    Body += LineBreak + QStringLiteral("System version: %1 %2").arg(QSysInfo::prettyProductName(), QSysInfo::kernelVersion());
    return Body;
}

QString MailtoAddress(const QString& To, const std::vector<std::pair<QString, QString>>& Fields)
{
    // Everything outside the unreserved characters is encoded, so no field can add
    // headers, recipients or attachments of its own.
    QString Address = QStringLiteral("mailto:") + QString::fromLatin1(QUrl::toPercentEncoding(To, "@"));
    bool First = true;
    for (const auto& [Name, Value] : Fields) {
        Address += First ? u'?' : u'&';
        First = false;
        Address += QString::fromLatin1(QUrl::toPercentEncoding(Name)) + u'=' +
                   QString::fromLatin1(QUrl::toPercentEncoding(Value));
    }
    return Address;
}

void SendBugReport(const QString& Body)
{
    QString MailBody = Body;
    MailBody.replace(LineBreak, QStringLiteral("\r\n"));
    const QString Address =
        MailtoAddress(BugReportMailbox(), {{QStringLiteral("subject"), QStringLiteral("Tavrolin Bug report")},
                                           {QStringLiteral("body"), MailBody}});
    if (!QDesktopServices::openUrl(QUrl(Address, QUrl::StrictMode)))
        throw Exception(ProgramMessage("SMailFailed"));
}

void ExceptionDialog(QObject* Sender, const std::exception& Error)
{
    try {
        if (dynamic_cast<const EAbort*>(&Error))
            return;
        const QString Message = WithFinalPeriod(QString::fromUtf8(Error.what()));
        if (!IsProgrammingError(Error)) {
            MessageDialog(Message, mtError, mbOKOnly);
            return;
        }
        const QWidget* Active = QApplication::activeWindow();
        const QString Body = BugReportBody(
            Message, QStringLiteral("(%1)").arg(QString::fromLatin1(typeid(Error).name())), QString(),
            Sender ? QString::fromLatin1(Sender->metaObject()->className()) : QString(),
            Active ? QString::fromLatin1(Active->metaObject()->className()) : QString());
        AskForBugReport(Message, Body);
    } catch (...) {
        PlainErrorBox(QStringLiteral("Exception"));
    }
}

void OfferCrashReport(const std::string& ReportFile)
{
    const std::string Report = ReadCrashReport(ReportFile);
    if (Report.empty())
        return;
    QFile::remove(QString::fromLocal8Bit(ReportFile.c_str()));  // offered once
    try {
        QString Text = QString::fromLocal8Bit(Report.c_str()).trimmed();
        QString Message = ProgramText("SCrashedLastTime");
        if (Text.startsWith(QStringLiteral("Signal: SIGSEGV"))) {
            const auto Field = [&Text](const QString& Name) {
                const qsizetype At = Text.indexOf(Name);
                return At < 0 ? QString() : Text.mid(At + Name.size()).section(u'\n', 0, 0).trimmed();
            };
            Message += u'\n' + WithFinalPeriod(AccessViolationMessage(
                                   Field(QStringLiteral("Code address:")).toULongLong(nullptr, 16),
                                   Field(QStringLiteral("Accessed address:")).toULongLong(nullptr, 16),
                                   Field(QStringLiteral("Access:")) == u"Write", QString()));
        }
        QString Trace = Text;
        Trace.replace(u'\n', LineBreak);
        AskForBugReport(Message, BugReportBody(Message, QString(), LineBreak + Trace, QString(), QString()));
    } catch (...) {
        PlainErrorBox(QStringLiteral("Exception"));
    }
}

bool TGuardedApplication::notify(QObject* Receiver, QEvent* Event)
{
    try {
        return QApplication::notify(Receiver, Event);
    } catch (const std::exception& Error) {
        ExceptionDialog(Receiver, Error);
    } catch (...) {
        const std::logic_error Unknown(ProgramMessage("SUnknownErrorTitle"));
        ExceptionDialog(Receiver, Unknown);
    }
    return false;
}

}  // namespace tavrolin
