// Program entry: application title, settings store, main window, hand-over to a running
// copy, message loop; then the main window writes its settings and the store is freed.
#include "app/CheckRunning.h"
#include "app/Main.h"
#include "containers/ContainerOpener.h"
#include "imaging/ExifReader.h"
#include "panels/NameMask.h"
#include "platform/Folders.h"
#include "platform/CrashReport.h"
#include "platform/TerminationSignals.h"
#include "ui/ExceptionDialog.h"
#include "ui/MessageDialog.h"
#include "ui/Settings.h"
#include "ui/StyleForm.h"
#include "ui/Translation.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>

int main(int argc, char** argv)
{
    using namespace tavrolin;
    TGuardedApplication Application(argc, argv);
    QuitOnTerminationSignals();
    const std::string CrashReportFile = DefaultCrashReportFile();
    InstallCrashHandler(CrashReportFile);
    SetPictureDateReader(ReadPictureDosDateTime);
    SetApplicationTitle(QStringLiteral("Tavrolin"));
    QApplication::setApplicationName(QStringLiteral("Tavrolin"));
    QApplication::setApplicationVersion(QStringLiteral("%1.%2.%3")
                                            .arg(TAVROLIN_VERSION_MAJOR)
                                            .arg(TAVROLIN_VERSION_MINOR)
                                            .arg(TAVROLIN_VERSION_PATCH));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/tavrolin.png")));
    InstallContainerOpener(DialogPasswordPrompt());
    int ExitCode = 0;
    try {
        SetProgramSetup(CreateProgramSetup(QString::fromStdString(ProgramFolder())));
        LoadLanguage();
        QStringList Arguments = QApplication::arguments();
        Arguments.removeFirst();
        auto Form = std::make_unique<TMainForm>(Arguments);
        TranslateForm(Form.get());
        if (HandOverToRunningInstance(*Form, Form->ArgumentText()) == THandOverResult::hoHandedOver) {
            FreeProgramSetup();
            return 0;
        }
        Form->show();
        // Said once, over the main window: otherwise the settings would silently not be saved.
        if (const QString Problem = ProgramSetup()->SaveProblem(); !Problem.isEmpty())
            QMetaObject::invokeMethod(
                &Application, [Problem] { MessageDialog(Problem, mtWarning, mbOKOnly); }, Qt::QueuedConnection);
        QMetaObject::invokeMethod(
            &Application, [CrashReportFile] { OfferCrashReport(CrashReportFile); }, Qt::QueuedConnection);
        // A termination request during the first show's dialogs ends the program here.
        ExitCode = TerminationExitCode() != 0 ? TerminationExitCode() : QApplication::exec();
        Form.reset();
    } catch (const std::exception& Error) {
        std::fprintf(stderr, "tavrolin: %s\n", Error.what());
        MessageDialog(QString::fromUtf8(Error.what()), mtError, mbOKOnly);
        ExitCode = 1;
    }
    FreeProgramSetup();
    return ExitCode;
}
