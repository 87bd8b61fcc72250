#include "app/ShortcutsMenu.h"

#include "app/ConsoleLine.h"
#include "app/FTPShortcutDialog.h"
#include "app/Main.h"
#include "app/ShortcutFiles.h"
#include "panels/DirectoryView.h"
#include "platform/AtomicFile.h"
#include "platform/DirectoryListing.h"
#include "platform/FileSystem.h"
#include "platform/ProcessStart.h"
#include "platform/TextTable.h"
#include "ui/CommonDialogs.h"
#include "ui/EventUtils.h"
#include "ui/InputQuery.h"
#include "ui/MessageDialog.h"
#include "ui/ProgramTexts.h"

#include <QEvent>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>

#include <algorithm>

namespace tavrolin {

namespace {

QString FromUtf8(const std::string& Text)
{
    return QString::fromUtf8(Text.data(), qsizetype(Text.size()));
}

std::string WithSlash(std::string Path)
{
    if (Path.empty() || Path.back() != '/')
        Path += '/';
    return Path;
}

std::string FocusedPath(TDirectoryFrame* Panel)
{
    TPanelItem Item;
    if (!Panel || Panel->InContainer() || Panel->DriveListShown() || !Panel->FocusedItem(Item) || Item.Kind == ekParent)
        return {};
    return Item.FullPath;
}

QString NameWithoutExtension(const std::string& Name)
{
    const std::size_t Dot = Name.rfind('.');
    return FromUtf8(Dot == std::string::npos || Dot == 0 ? Name : Name.substr(0, Dot));
}

void RunProgramTarget(const std::string& Target, const std::vector<std::string>& Files, const std::string& Other,
                      bool AppendFiles, const std::string& Folder, TDirectoryFrame* Panel)
{
    const TProgramTarget Program = SplitProgramTarget(Target);
    const std::string Path = ResolveProgram(Program.Program, Folder);
    // A document placed in the folder opens with the desktop's program for it.
    if (Panel && !Path.empty() && Program.Parameters.empty() && !QFileInfo(FromUtf8(Path)).isExecutable()) {
        Panel->ShellOpen(Path);
        return;
    }
    if (Path.empty())
        throw EFileSystem(ProgramMessage("SCannotStartReason", {Program.Program, SystemErrorText(ENOENT)}), ENOENT);
    StartDetachedProcess(Path, ProgramArguments(Program.Parameters, Files, Other, AppendFiles), Folder);
}

void WriteShortcut(TMainForm& Form, const QString& Name, const std::string& Target)
{
    const std::string Folder = Form.ShortcutsFolder.toStdString();
    CreateFolderPath(Folder.substr(0, Folder.size() - 1), 0700);
    WriteShortcutFile(Folder + Name.toStdString() + ".shortcut", Target);
}

void AddShortcut(TMainForm& Form)
{
    const int Choice = CustomButtonDialog(ProgramText("SShortcutType"), mtConfirmation,
                                          {ProgramText("SShortcutFile"), ProgramText("SShortcutDirectory"),
                                           ProgramText("SShortcutFTP"), ProgramText("SCancel")},
                                          4);
    std::string Target;
    QString Name;
    if (Choice == 1) {
        QString File;
        if (!SelectOpenFile(File, ProgramText("SAllFilesFilter")))
            return;
        Target = File.toStdString();
        Name = QFileInfo(File).completeBaseName();
    } else if (Choice == 2) {
        QString Folder = Form.ActiveFrame() ? FromUtf8(Form.ActiveFrame()->CurrentPath()) : QString();
        if (!BrowseForFolder(Folder, ProgramText("SCreateShortcut")))
            return;
        Target = WithSlash(Folder.toStdString());
        Name = QFileInfo(Folder).fileName();
    } else if (Choice == 3) {
        TFTPShortcut Dialog(&Form);
        CenterOnScreen(&Dialog);
        if (Dialog.ShowModal() != mrOk)
            return;
        Target = BuildFTPLocation(Dialog.Fields());
    } else {
        return;
    }
    for (;;) {
        if (!InputQueryDialog(ProgramText("SCreateShortcut"), ProgramText("SEnterShortcutName"), Name, {}, false,
                              180))
            return;
        if (!Name.isEmpty() && !Name.contains(u'/') && Name != u"." && Name != u"..")
            break;
        MessageDialog(ProgramText("SInvalidShortcutName"), mtError, mbOKOnly);
    }
    WriteShortcut(Form, Name, Target);
}

// Puts the shortcut items above the menu's last three (separator, "&Add...", "&Browse").
void RebuildShortcutsMenu(TMainForm& Form, QMenu& Menu)
{
    const QList<QAction*> Items = Menu.actions();
    for (qsizetype Index = 0; Index + 3 < Items.size(); ++Index) {
        Menu.removeAction(Items[Index]);
        if (QMenu* Sub = Items[Index]->menu<QMenu*>())
            Sub->deleteLater();
        Items[Index]->deleteLater();
    }
    QAction* First = Menu.actions().isEmpty() ? nullptr : Menu.actions().front();
    BuildShortcutMenu(Form.ShortcutsFolder.toStdString(), Menu, First, true, [&Form](const std::string& Target) {
        RunGuarded([&Form, Target] { OpenShortcutTarget(Form, Target); });
    });
}

void HookShortcutsMenu(TMainForm& Form, TMainActions& Actions)
{
    for (QObject* Object : Actions.Get("AddShortcutItem").associatedObjects()) {
        auto* Menu = qobject_cast<QMenu*>(Object);
        if (!Menu || Menu->property("ShortcutsHooked").toBool())
            continue;
        Menu->setProperty("ShortcutsHooked", true);
        QObject::connect(Menu, &QMenu::aboutToShow, &Form, [&Form, Menu] { RebuildShortcutsMenu(Form, *Menu); });
    }
}

class TShortcutsHook : public QObject {
public:
    TShortcutsHook(TMainForm& Form, TMainActions& Actions) : QObject(&Form), Form(Form), Actions(Actions) {}
    bool eventFilter(QObject*, QEvent* Event) override
    {
        if (Event->type() == QEvent::Show)
            RunWhenIdle(this, [this] { HookShortcutsMenu(Form, Actions); });
        return false;
    }
    TMainForm& Form;
    TMainActions& Actions;
};

void InstallShortcutCommands(TMainForm& Form, TMainActions& Actions)
{
    Actions.Bind("AddShortcutItem", [&Form] { AddShortcut(Form); });
    Actions.Bind("BrowseShortcutsItem", [&Form] {
        const std::string Folder = Form.ShortcutsFolder.toStdString();
        CreateFolderPath(Folder.substr(0, Folder.size() - 1), 0700);
        if (Form.ActiveFrame())
            Form.ActiveFrame()->OpenPath(Folder);
    });
    Form.installEventFilter(new TShortcutsHook(Form, Actions));
}

const TMainCommandRegistrar ShortcutCommands(InstallShortcutCommands);

}  // namespace

int BuildShortcutMenu(const std::string& Folder, QMenu& Menu, QAction* Before, bool AllKinds,
                      const std::function<void(const std::string& Target)>& Click)
{
    std::vector<TDirectoryItem> Items;
    try {
        Items = ReadDirectoryItems(Folder, true);
    } catch (const Exception&) {
        return 0;
    }
    std::sort(Items.begin(), Items.end(),
              [](const TDirectoryItem& A, const TDirectoryItem& B) { return A.Name < B.Name; });
    int Inserted = 0;
    for (const TDirectoryItem& Item : Items) {
        const std::string Path = WithSlash(Folder) + Item.Name;
        const bool Link = Item.Attributes & faReparsePoint;
        if ((Item.Attributes & faDirectory) && !Link) {
            auto* Sub = new QMenu(FromUtf8(Item.Name), &Menu);
            if (BuildShortcutMenu(Path, *Sub, nullptr, AllKinds, Click) == 0) {
                delete Sub;
                continue;
            }
            Menu.insertMenu(Before, Sub);
            ++Inserted;
            continue;
        }
        // A link to a folder is a shortcut to that folder, never a sub-menu (no loops).
        const std::optional<std::string> Target =
            (Item.Attributes & faDirectory) ? std::optional<std::string>(Path + "/") : ReadShortcutTarget(Path);
        if (!Target)
            continue;
        const TShortcutKind Kind = ShortcutKind(*Target);
        if (!AllKinds && Kind != TShortcutKind::skProgram)
            continue;
        auto* Action = new QAction(NameWithoutExtension(Item.Name), &Menu);
        if (Kind == TShortcutKind::skFolder)
            Action->setIcon(QIcon::fromTheme(QStringLiteral("folder")));
        else if (Kind == TShortcutKind::skFTP)
            Action->setIcon(QIcon::fromTheme(QStringLiteral("network-server")));
        // The hint shows the target without its stored password.
        Action->setStatusTip(FromUtf8(Kind == TShortcutKind::skFTP ? FTPLocationWithoutPassword(*Target) : *Target));
        QObject::connect(Action, &QAction::triggered, &Menu, [Click, Value = *Target] { Click(Value); });
        Menu.insertAction(Before, Action);
        ++Inserted;
    }
    return Inserted;
}

void OpenShortcutTarget(TMainForm& Form, const std::string& RawTarget)
{
    const QString Trimmed = FromUtf8(RawTarget).trimmed();
    const std::string Target = Trimmed.toStdString();
    TDirectoryFrame* Active = Form.ActiveFrame();
    if (ShortcutKind(Target) == TShortcutKind::skFTP) {
        if (Active)
            Active->OpenPath(OpenableFTPLocation(Target));
        return;
    }
    if (Active && IsDirectoryPath(Target)) {
        Active->OpenPath(Target);
        return;
    }
    TDirectoryFrame* Other = Form.ActivePane() == 1 ? Form.RightPanel : Form.LeftPanel;
    const std::string Focused = FocusedPath(Active);
    const std::string Folder = Active && !Active->DriveListShown() ? Active->Directory() : CurrentDirectory();
    RunProgramTarget(Target, Focused.empty() ? std::vector<std::string>{} : std::vector<std::string>{Focused},
                     FocusedPath(Other), false, Folder, Active);
}

bool EditShortcutIfAny(TMainForm& Form, const std::string& Path)
{
    const std::string Folder = Form.ShortcutsFolder.toStdString();
    const std::string Name = Path.substr(Path.rfind('/') + 1);
    if (Folder.empty() || Path.rfind(Folder, 0) != 0 || !IsShortcutFileName(Name))
        return false;
    const std::optional<std::string> Target = ReadShortcutTarget(Path);
    if (!Target)
        throw Exception(ProgramMessage("SCannotRead", {Path}));
    std::string NewTarget;
    if (ShortcutKind(*Target) == TShortcutKind::skFTP) {
        TFTPShortcut Dialog(&Form);
        Dialog.SetFields(ParseFTPLocation(*Target));
        CenterOnScreen(&Dialog);
        if (Dialog.ShowModal() != mrOk)
            return true;
        NewTarget = BuildFTPLocation(Dialog.Fields());
    } else {
        QString Text = FromUtf8(*Target);
        if (!InputQueryDialog(ProgramText("SEditShortcut"), ProgramText("SShortcutTarget"), Text, {},
                              false, 220))
            return true;
        NewTarget = Text.toStdString();
    }
    WriteShortcutFile(Path, NewTarget);
    return true;
}

}  // namespace tavrolin
