// The clipboard commands of the Edit menu and, for every panel the main window makes,
// its keys for them, its drags and drops and its context menu with the program
// shortcuts at the end.
#include "app/Main.h"
#include "app/MainActions.h"
#include "app/ShortcutsMenu.h"

#include "panels/DirectoryView.h"
#include "panels/PanelClipboard.h"
#include "panels/PanelContextMenu.h"
#include "panels/PanelDragDrop.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>

namespace tavrolin {

namespace {

class TPanelDesktopWiring : public QObject {
public:
    explicit TPanelDesktopWiring(TMainForm& Form) : QObject(&Form), Form(Form) { qApp->installEventFilter(this); }
    ~TPanelDesktopWiring() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::Polish)
            if (auto* Panel = qobject_cast<TDirectoryFrame*>(Watched); Panel && !Panel->property(WiredKey).toBool())
                Wire(*Panel);
        return false;
    }

private:
    static constexpr const char* WiredKey = "tavrolinDesktopCommands";

    void Wire(TDirectoryFrame& Panel)
    {
        Panel.setProperty(WiredKey, true);
        new TPanelDragDrop(Panel);
        auto* Menu = new TPanelContextMenu(Panel);
        TMainForm* MainForm = &Form;
        Menu->AddExtraItems = [MainForm](QMenu& Target) {
            BuildShortcutMenu(MainForm->ShortcutsFolder.toStdString(), Target, nullptr, false,
                              [MainForm](const std::string& Chosen) {
                                  RunGuarded([MainForm, Chosen] { OpenShortcutTarget(*MainForm, Chosen); });
                              });
        };
        TDirectoryFrame* Target = &Panel;
        connect(&Panel, &TDirectoryFrame::ClipboardRequested, this, [Target](int Command) {
            RunGuarded([Target, Command] {
                if (Command == 2)
                    PasteFromClipboard(*Target);
                else
                    CopyToClipboard(*Target, Command == 1);
            });
        });
    }

    TMainForm& Form;
};

void InstallClipboardCommands(TMainForm& Form, TMainActions& Actions)
{
    new TPanelDesktopWiring(Form);
    TMainForm* MainForm = &Form;
    Actions.Bind("CopyToClipboardItem", [MainForm] {
        if (TDirectoryFrame* Active = MainForm->ActiveFrame())
            CopyToClipboard(*Active, false);
    });
    Actions.Bind("CutToClipboardItem", [MainForm] {
        if (TDirectoryFrame* Active = MainForm->ActiveFrame())
            CopyToClipboard(*Active, true);
    });
    Actions.Bind("PasteFromClipboardItem", [MainForm] {
        if (TDirectoryFrame* Active = MainForm->ActiveFrame())
            PasteFromClipboard(*Active);
    });
}

const TMainCommandRegistrar ClipboardCommands(InstallClipboardCommands);

}  // namespace

}  // namespace tavrolin
