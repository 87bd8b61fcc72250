#include "app/QuickMenuSearch.h"
#include "ui/ProgramTexts.h"

#include "app/Main.h"
#include "app/MainActions.h"

#include "panels/DirectoryViewUtils.h"
#include "ui/EventUtils.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace tavrolin {

namespace {

QPointer<TQuickMenuSearchForm> OpenInstance;
QPointer<QAction> PendingCommand;

QString WithoutHotKeys(QString Caption)
{
    Caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    Caption.remove(u'&');
    Caption.replace(u'\x01', u'&');
    return Caption;
}

void Collect(const QList<QAction*>& Actions, const QString& Path, std::vector<TMenuSearchEntry>& Entries)
{
    for (QAction* Action : Actions) {
        if (Action->isSeparator() || !Action->isVisible() || !Action->isEnabled())
            continue;
        const QString Title = WithoutHotKeys(Action->text());
        const QString Here = Path.isEmpty() ? Title : Path + QStringLiteral(" | ") + Title;
        if (QMenu* Sub = Action->menu<QMenu*>()) {
            Collect(Sub->actions(), Here, Entries);
            continue;
        }
        Entries.push_back({Title.toLower(), Title, Here, Action});
    }
}

std::string Bytes(const QString& Text)
{
    return Text.toStdString();
}

}  // namespace

std::vector<TMenuSearchEntry> CollectMenuEntries(const QMenuBar& Menu)
{
    std::vector<TMenuSearchEntry> Entries;
    Collect(Menu.actions(), QString(), Entries);
    std::stable_sort(Entries.begin(), Entries.end(), [](const TMenuSearchEntry& A, const TMenuSearchEntry& B) {
        return A.SearchText.toUtf8() < B.SearchText.toUtf8();
    });
    return Entries;
}

std::vector<int> MatchMenuEntries(const std::vector<TMenuSearchEntry>& Entries, const QString& Text)
{
    QString Pattern = Text.toLower().trimmed();
    if (!Pattern.endsWith(u'*') && !Pattern.endsWith(u'?'))
        Pattern += u'*';
    std::vector<int> Rows;
    std::vector<bool> Added(Entries.size(), false);
    const std::string First = Bytes(Pattern);
    for (size_t Index = 0; Index < Entries.size(); ++Index)
        if (MatchesWildcard(Bytes(Entries[Index].SearchText), First)) {
            Rows.push_back(int(Index));
            Added[Index] = true;
        }
    if (!Pattern.startsWith(u'*') && !Pattern.startsWith(u'?') && !Pattern.endsWith(u'?')) {
        const std::string Second = "*" + First;
        for (size_t Index = 0; Index < Entries.size(); ++Index)
            if (!Added[Index] && MatchesWildcard(Bytes(Entries[Index].SearchText), Second))
                Rows.push_back(int(Index));
    }
    return Rows;
}

TQuickMenuSearchForm::TQuickMenuSearchForm(QWidget* Owner, const QMenuBar& Menu)
    : TStyleForm(Owner, bcBuiltInCode), Entries(CollectMenuEntries(Menu))
{
    setWindowTitle(ProgramText("SMenuSearch"));
    setWindowFlag(Qt::Tool);
    setAttribute(Qt::WA_DeleteOnClose);
    SearchEdit = new QLineEdit;
    SearchEdit->setContextMenuPolicy(Qt::NoContextMenu);
    ListView = new QTreeWidget;
    ListView->setRootIsDecorated(false);
    ListView->setHeaderLabels({ProgramText("STitle"), ProgramText("SMenu")});
    ListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ListView->setFocusPolicy(Qt::NoFocus);
    StatusBar = new QStatusBar;
    StatusBar->setSizeGripEnabled(false);
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    Layout->addWidget(SearchEdit);
    Layout->addWidget(ListView, 1);
    Layout->addWidget(StatusBar);
    const double Scale = screen() ? screen()->logicalDotsPerInchX() / 96.0 : 1.0;
    resize(int(460 * Scale), int(250 * Scale));
    connect(SearchEdit, &QLineEdit::textChanged, this, [this] { SearchEditChange(); });
    connect(ListView, &QTreeWidget::itemDoubleClicked, this, [this] { RunSelected(); });
    connect(ListView, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* Item) {
        if (!Item)
            return;
        const QString Hint = Entries[size_t(Item->data(0, Qt::UserRole).toInt())].Action->statusTip();
        const qsizetype Bar = Hint.indexOf(u'|');
        StatusBar->showMessage(Bar < 0 ? Hint : Hint.mid(Bar + 1));
    });
    SearchEdit->installEventFilter(this);
    SearchEditChange();
}

TQuickMenuSearchForm::~TQuickMenuSearchForm() = default;

void TQuickMenuSearchForm::SearchEditChange()
{
    ListView->clear();
    const QIcon CheckMark = style()->standardIcon(QStyle::SP_DialogApplyButton);
    for (const int Index : MatchMenuEntries(Entries, SearchEdit->text())) {
        const TMenuSearchEntry& Entry = Entries[size_t(Index)];
        auto* Row = new QTreeWidgetItem(ListView, {Entry.Title, Entry.MenuPath});
        Row->setData(0, Qt::UserRole, Index);
        if (!Entry.Action->icon().isNull())
            Row->setIcon(0, Entry.Action->icon());
        else if (Entry.Action->isChecked())
            Row->setIcon(0, CheckMark);
    }
    SelectRow(0);
    RelayoutWhenIdle(ListView);
}

void TQuickMenuSearchForm::SelectRow(int Row)
{
    const int Count = ListView->topLevelItemCount();
    if (Count == 0)
        return;
    QTreeWidgetItem* Item = ListView->topLevelItem(std::clamp(Row, 0, Count - 1));
    ListView->setCurrentItem(Item);
    ListView->scrollToItem(Item);
}

void TQuickMenuSearchForm::RunSelected()
{
    QTreeWidgetItem* Item = ListView->currentItem();
    if (!Item)
        return;
    PendingCommand = Entries[size_t(Item->data(0, Qt::UserRole).toInt())].Action;
    QObject* Owner = parentWidget() ? static_cast<QObject*>(parentWidget()) : qApp;
    close();
    RunWhenIdle(Owner, [] {
        QPointer<QAction> Command = PendingCommand;
        PendingCommand = nullptr;
        if (Command)
            Command->trigger();
    });
}

bool TQuickMenuSearchForm::HandleKey(QKeyEvent* Key)
{
    const int Current = ListView->currentItem() ? ListView->indexOfTopLevelItem(ListView->currentItem()) : -1;
    const int Page = std::max(1, ListView->viewport()->height() / 17 - 1);
    const bool Ctrl = Key->modifiers() & Qt::ControlModifier;
    switch (Key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        RunSelected();
        return true;
    case Qt::Key_Escape:
        close();
        return true;
    case Qt::Key_Up:
        SelectRow(Current - 1);
        return true;
    case Qt::Key_Down:
        SelectRow(Current + 1);
        return true;
    case Qt::Key_PageUp:
        SelectRow(Current - Page);
        return true;
    case Qt::Key_PageDown:
        SelectRow(Current + Page);
        return true;
    case Qt::Key_Home:
    case Qt::Key_End:
        if (!Ctrl)
            return false;
        SelectRow(Key->key() == Qt::Key_Home ? 0 : ListView->topLevelItemCount() - 1);
        return true;
    case Qt::Key_F4:
        if (Key->modifiers() & Qt::AltModifier) {
            QWidget* Main = parentWidget() ? parentWidget()->window() : nullptr;
            close();
            if (Main)
                Main->close();
        }
        return true;
    default:
        return false;
    }
}

bool TQuickMenuSearchForm::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == SearchEdit && Event->type() == QEvent::KeyPress && HandleKey(static_cast<QKeyEvent*>(Event)))
        return true;
    return TStyleForm::eventFilter(Watched, Event);
}

void TQuickMenuSearchForm::changeEvent(QEvent* Event)
{
    TStyleForm::changeEvent(Event);
    // Clicking elsewhere closes the window without running anything.
    if (Event->type() != QEvent::ActivationChange)
        return;
    if (isActiveWindow())
        WasActive = true;
    else if (WasActive && isVisible())
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

bool ShowQuickMenuSearch(QWidget* Owner, const QMenuBar& Menu)
{
    if (OpenInstance)
        return false;
    auto* Form = new TQuickMenuSearchForm(Owner, Menu);
    OpenInstance = Form;
    if (Owner)
        Form->move(Owner->window()->geometry().center() - Form->rect().center());
    Form->show();
    Form->activateWindow();
    Form->SearchEdit->setFocus();
    return true;
}

namespace {

void InstallQuickMenuSearch(TMainForm& Form, TMainActions& Actions)
{
    TMainForm* MainForm = &Form;
    Actions.Bind("QuickMenuSearchAction", [MainForm] {
        if (!MainForm->MainMenu)
            return;
        // The user's shortcuts are found too: the shortcuts menu is filled as when it opens.
        for (QObject* Object : MainForm->Actions().Get("AddShortcutItem").associatedObjects())
            if (auto* Shortcuts = qobject_cast<QMenu*>(Object))
                emit Shortcuts->aboutToShow();
        ShowQuickMenuSearch(MainForm, *MainForm->MainMenu);
    });
}

const TMainCommandRegistrar QuickMenuSearchCommand(InstallQuickMenuSearch);

}  // namespace

}  // namespace tavrolin
