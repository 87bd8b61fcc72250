#include "app/ConsoleCommands.h"

#include "app/ConsoleLine.h"
#include "app/Main.h"
#include "containers/FTPWrapper.h"
#include "panels/DirectoryView.h"
#include "panels/ShellWords.h"
#include "platform/AtomicFile.h"
#include "platform/DirectoryListing.h"
#include "platform/FileSystem.h"
#include "platform/TextTable.h"
#include "ui/EventUtils.h"
#include "ui/MessageDialog.h"
#include "ui/ProgramTexts.h"
#include "viewer/FileView.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

namespace tavrolin {

namespace {

// The command line's state, a child of the main window.
class TConsoleLine : public QObject {
public:
    explicit TConsoleLine(TMainForm& Form) : QObject(&Form), Form(Form) { setObjectName(QStringLiteral("ConsoleLine")); }

    TMainForm& Form;
    TCommandHistory History;
    std::string OutputPath;  // empty until an output file was prepared

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() != QEvent::KeyPress)
            return QObject::eventFilter(Watched, Event);
        const auto* Key = static_cast<QKeyEvent*>(Event);
        if (Key->key() != Qt::Key_Return && Key->key() != Qt::Key_Enter)
            return false;
        const bool Shift = Key->modifiers() & Qt::ShiftModifier;
        RunGuarded([this, Shift] { RunCommandLine(Form, Shift); });
        return true;
    }
};

TConsoleLine& ConsoleOf(TMainForm& Form)
{
    auto* Console = Form.findChild<TConsoleLine*>(QStringLiteral("ConsoleLine"), Qt::FindDirectChildrenOnly);
    if (!Console)
        Console = new TConsoleLine(Form);
    return *Console;
}

QString FromUtf8(const std::string& Text)
{
    return QString::fromUtf8(Text.data(), qsizetype(Text.size()));
}

std::string FolderForCommands(TMainForm& Form)
{
    TDirectoryFrame* Panel = Form.ActiveFrame();
    if (!Panel || Panel->DriveListShown() || Panel->Directory().empty())
        return CurrentDirectory();
    return Panel->Directory();
}

void UpdateHistory(TMainForm& Form, TConsoleLine& Console, const QString& Line)
{
    Console.History.Add(Line);
    QComboBox& Box = *Form.CommandEdit;
    Box.clear();
    Box.addItems(Console.History.Entries());
    Box.setCurrentIndex(-1);
    Box.setEditText(QString());
}

TFTPWrapper* FtpOf(TDirectoryFrame* Panel)
{
    return Panel && Panel->InContainer() ? dynamic_cast<TFTPWrapper*>(Panel->Archive.get()) : nullptr;
}

void WriteOutput(TMainForm& Form, const std::vector<std::string>& Lines)
{
    std::string Text;
    for (const std::string& Line : Lines)
        Text += Line + "\n";
    WriteFileAtomically(PrepareCommandOutput(Form), Text, 0600);
}

// A new FTP connection leaves its greeting as the command output.
void NoteFtpConnection(TMainForm& Form, TDirectoryFrame& Panel)
{
    TFTPWrapper* Ftp = FtpOf(&Panel);
    const QVariant Known = Panel.property("ConsoleFtp");
    if (!Ftp || Known.value<void*>() == Ftp)
        return;
    Panel.setProperty("ConsoleFtp", QVariant::fromValue(static_cast<void*>(Ftp)));
    WriteOutput(Form, Ftp->ServerGreeting());
}

void HookPanels(TMainForm& Form)
{
    for (TDirectoryFrame* Panel : {Form.LeftPanel, Form.RightPanel}) {
        if (!Panel || Panel->property("ConsoleHooked").toBool())
            continue;
        Panel->setProperty("ConsoleHooked", true);
        QObject::connect(Panel, &TDirectoryFrame::LocationChanged, &Form,
                         [&Form, Panel] { RunGuarded([&Form, Panel] { NoteFtpConnection(Form, *Panel); }); });
        Panel->CommandLineRunner = [&Form] {
            if (Form.CommandEdit->currentText().trimmed().isEmpty())
                return false;
            RunGuarded([&Form] { RunCommandLine(Form, false); });
            return true;
        };
        QObject::connect(Panel, &TDirectoryFrame::RunCommandRequested, &Form, [&Form, Panel](bool) {
            TPanelItem Focused;
            if (!Panel->FocusedItem(Focused) || Focused.Kind == ekParent)
                return;
            // The focused file as a command of its own, its path quoted for the shell.
            QComboBox& Box = *Form.CommandEdit;
            const QString Previous = Box.currentText();
            Box.setEditText(FromUtf8(ShellQuote(Focused.FullPath)));
            RunGuarded([&Form] { RunCommandLine(Form, true); });
            Box.setEditText(Previous);
        });
    }
}

// Hooks the panels once they exist: at the window's show and whenever a pane gets a new
// panel (split view), at the next idle moment, when the new panel is complete.
class TShowHook : public QObject {
public:
    explicit TShowHook(TMainForm& Form) : QObject(&Form), Form(Form) {}
    bool eventFilter(QObject*, QEvent* Event) override
    {
        if (Event->type() == QEvent::Show || Event->type() == QEvent::ChildAdded)
            RunWhenIdle(this, [this] { HookPanels(Form); });
        return false;
    }
    TMainForm& Form;
};

void InstallConsoleCommands(TMainForm& Form, TMainActions& Actions)
{
    TConsoleLine& Console = ConsoleOf(Form);
    Form.CommandEdit->installEventFilter(&Console);
    if (Form.CommandEdit->lineEdit())
        Form.CommandEdit->lineEdit()->installEventFilter(&Console);
    auto* Hook = new TShowHook(Form);
    for (QWidget* Watched : {static_cast<QWidget*>(&Form), Form.Panel1, Form.Panel2})
        if (Watched)
            Watched->installEventFilter(Hook);
    Actions.Bind("ShowOutputAction", [&Form] { ShowCommandOutput(Form); });
}

const TMainCommandRegistrar ConsoleCommands(InstallConsoleCommands);

}  // namespace

std::string PrepareCommandOutput(TMainForm& Form)
{
    TConsoleLine& Console = ConsoleOf(Form);
    Console.OutputPath = PrepareOutputFile(Form.TempFolder.toStdString());
    return Console.OutputPath;
}

void ShowCommandOutput(TMainForm& Form)
{
    const std::string& Path = ConsoleOf(Form).OutputPath;
    std::string Contents;
    if (Path.empty() || !ReadWholeFile(Path, Contents)) {
        MessageDialog(ProgramText("SNoCommandOutput"), mtInformation, mbOKOnly);
        return;
    }
    ShowTextWindow(ProgramText("SOutputWindow"), FromUtf8(Contents));
}

void RunCommandLine(TMainForm& Form, bool Shift)
{
    QComboBox& Box = *Form.CommandEdit;
    const QString Line = Box.currentText().trimmed();
    if (Line.isEmpty())
        return;
    TConsoleLine& Console = ConsoleOf(Form);
    const std::string Text = Line.toStdString();
    const std::string Folder = FolderForCommands(Form);
    if (TFTPWrapper* Ftp = FtpOf(Form.ActiveFrame())) {
        // The line goes to the server as it is; history and box stay as they are.
        WriteOutput(Form, Ftp->RawCommand(Text));
        ShowCommandOutput(Form);
        Form.ActiveFrame()->RefreshPanel();
        return;
    }
    if (Box.lineEdit())
        Box.lineEdit()->selectAll();
    if (Shift) {
        RunShellCommand(Text, Folder, HasOwnRedirection(Text) ? std::string() : PrepareCommandOutput(Form));
    } else {
        try {
            RunConsoleProgram(Text, Folder);
        } catch (const Exception& Failure) {
            MessageDialog(FromUtf8(std::string(Failure.what()) + ShiftHint()), mtError, mbOKOnly);
            return;
        }
    }
    UpdateHistory(Form, Console, Line);
}

}  // namespace tavrolin
