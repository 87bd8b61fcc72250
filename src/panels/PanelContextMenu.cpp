#include "panels/PanelContextMenu.h"
#include "platform/TextTable.h"
#include "ui/ProgramTexts.h"

#include "panels/DesktopApplications.h"
#include "panels/DirectoryView.h"
#include "panels/PanelClipboard.h"
#include "platform/Exceptions.h"
#include "panels/PropertiesForm.h"
#include "platform/FileManager.h"
#include "ui/MessageDialog.h"

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QIcon>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTreeView>
#include <QUrl>

namespace tavrolin {

namespace {

bool IsJpegName(const TPanelItem& Item)
{
    const std::string_view Extension = Item.Entry ? Item.Entry->ExtensionText() : std::string_view();
    return Item.Kind == ekFile && (Extension == "JPG" || Extension == "JPEG" || Extension == "JPE");
}

}  // namespace

TPanelContextMenu::TPanelContextMenu(TDirectoryFrame& Panel) : QObject(&Panel), Panel(Panel)
{
    for (QAbstractItemView* View : {static_cast<QAbstractItemView*>(Panel.FileListView->ReportView()),
                                    static_cast<QAbstractItemView*>(Panel.FileListView->IconListView())}) {
        View->installEventFilter(this);
        View->viewport()->installEventFilter(this);
    }
}

void TPanelContextMenu::Guarded(const std::function<void()>& Work)
{
    try {
        Work();
    } catch (const EAbort&) {
    } catch (const std::exception& Error) {
        MessageDialog(QString::fromUtf8(Error.what()), mtError, mbOKOnly);
    }
}

void TPanelContextMenu::Fill(QMenu& Menu)
{
    TPanelItem Focused;
    const bool HasFocused = Panel.FocusedItem(Focused);
    const bool Drives = Panel.DriveListShown();
    const bool Container = Panel.InContainer();
    const bool LocalRow = HasFocused && !Drives && !Container && Focused.Kind != ekParent;
    QPointer<TDirectoryFrame> Target(&Panel);
    auto Run = [this, Target](std::function<void(TDirectoryFrame&)> Work) {
        return [this, Target, Work = std::move(Work)] {
            if (Target)
                Guarded([&] { Work(*Target); });
        };
    };

    QAction* Open = Menu.addAction(ProgramText("SOpen"), Run([](TDirectoryFrame& P) { P.OpenFocused(false, true); }));
    Open->setEnabled(HasFocused);
    Menu.setDefaultAction(Open);
    if (LocalRow && Focused.Kind == ekFile) {
        QMenu* With = Menu.addMenu(ProgramText("SOpenWith"));
        const std::string Path = Focused.FullPath;
        for (const TDesktopApplication& Application : ApplicationsForFile(Path))
            With->addAction(QIcon::fromTheme(Application.Icon), Application.Name,
                            [this, Application, Path] { Guarded([&] { StartDesktopApplication(Application, Path); }); });
        With->setEnabled(!With->isEmpty());
    }
    QAction* Properties = Menu.addAction(ProgramText("SProperties"), Run([](TDirectoryFrame& P) {
        TPanelItem Item;
        if (P.FocusedItem(Item))
            ShowProperties(&P, Item.Kind == ekParent ? P.Directory() : Item.FullPath);
    }));
    Properties->setShortcut(QKeySequence(QStringLiteral("Alt+Return")));
    Properties->setEnabled(HasFocused && !Container && !Drives);
    if (!Panel.Directory().empty() && !Container) {
        Menu.addAction(ProgramText("SShowInFileManager"), Run([](TDirectoryFrame& P) {
            TPanelItem Item;
            const std::string Path = P.FocusedItem(Item) && Item.Kind != ekParent ? Item.FullPath : P.Directory();
            if (!ShowInFileManager(Path) &&
                !QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromLocal8Bit(P.Directory().c_str()))))
                throw Exception(ProgramMessage("SNoFileManager"));
        }));
    }
    Menu.addSeparator();
    if (!Drives) {
        Menu.addAction(ProgramText("SCopyToClipboard"), Run([](TDirectoryFrame& P) { CopyToClipboard(P, false); }))
            ->setEnabled(!Container);
        Menu.addAction(ProgramText("SCutToClipboard"), Run([](TDirectoryFrame& P) { CopyToClipboard(P, true); }))
            ->setEnabled(!Container);
        Menu.addAction(ProgramText("SPasteFromClipboard"), Run([](TDirectoryFrame& P) { PasteFromClipboard(P); }))
            ->setEnabled(!Container);
    }
    Menu.addAction(ProgramText("SCopyPath"), Run([](TDirectoryFrame& P) { CopyPathToClipboard(P); }))
        ->setEnabled(HasFocused);
    if (LocalRow && IsJpegName(Focused))
        Menu.addAction(ProgramText("SCopyGeotag"), Run([](TDirectoryFrame& P) { CopyNameAndGeotag(P); }));
    if (LocalRow) {
        Menu.addSeparator();
        Menu.addAction(ProgramText("SRecycleItem"), Run([](TDirectoryFrame& P) { emit P.DeleteRequested(false); }));
    }
    if (AddExtraItems && !Drives && !Container) {
        Menu.addSeparator();
        AddExtraItems(Menu);
    }
}

void TPanelContextMenu::Popup(QPoint GlobalPoint)
{
    QMenu Menu(&Panel);
    Fill(Menu);
    QPointer<TDirectoryFrame> Alive(&Panel);
    Menu.exec(GlobalPoint);
    (void)Alive;
}

bool TPanelContextMenu::eventFilter(QObject* Watched, QEvent* Event)
{
    // The views send events (their children going away) while the panel is destroyed,
    // when it is a TDirectoryFrame no more: only the events handled below may touch it.
    const QEvent::Type Type = Event->type();
    if (Type != QEvent::ContextMenu && Type != QEvent::MouseButtonPress && Type != QEvent::KeyPress)
        return false;
    QAbstractItemView* View = Panel.FileListView->ActiveView();
    if (Event->type() == QEvent::ContextMenu && Watched == View->viewport()) {
        auto* Context = static_cast<QContextMenuEvent*>(Event);
        if (Context->reason() == QContextMenuEvent::Mouse) {
            const int Row = View->indexAt(Context->pos()).row();
            if (Row >= 0 && !Panel.IsRowMarked(Row) && !Panel.FileListView->CheckBoxes())
                Panel.FileListView->FocusRow(Row, true, false);
            else if (Row >= 0)
                Panel.FileListView->FocusRow(Row, false, false);
        }
        Popup(Context->globalPos());
        return true;
    }
    if (Event->type() == QEvent::MouseButtonPress && Watched == View->viewport()) {
        auto* Mouse = static_cast<QMouseEvent*>(Event);
        if (Mouse->button() != Qt::MiddleButton)
            return false;
        const int Row = View->indexAt(Mouse->position().toPoint()).row();
        if (Row >= 0 && (Panel.FileListView->CheckBoxes() ? Panel.SelectedCount() == 0 : !Panel.IsRowMarked(Row)))
            Panel.FileListView->FocusRow(Row, true, false);
        Popup(Mouse->globalPosition().toPoint());
        return true;
    }
    if (Event->type() == QEvent::KeyPress && Watched == View) {
        auto* Key = static_cast<QKeyEvent*>(Event);
        const Qt::KeyboardModifiers Modifiers = Key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        if (Key->key() == Qt::Key_Menu) {
            const QRect Row = View->visualRect(View->currentIndex());
            Popup(View->viewport()->mapToGlobal(Row.isValid() ? Row.center() : QPoint(0, 0)));
            return true;
        }
        if ((Key->key() == Qt::Key_Return || Key->key() == Qt::Key_Enter) && Modifiers == Qt::AltModifier) {
            Guarded([this] {
                TPanelItem Item;
                if (!Panel.InContainer() && !Panel.DriveListShown() && Panel.FocusedItem(Item))
                    ShowProperties(&Panel, Item.Kind == ekParent ? Panel.Directory() : Item.FullPath);
            });
            return true;
        }
    }
    return false;
}

}  // namespace tavrolin
