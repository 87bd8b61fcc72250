// TDirectoryFrame, continued: marking rows and the selection label, mask select,
// quick search, the name filter query, counting folder sizes, and the key map of the list.
#include "panels/DirectoryView.h"

#include "panels/ColumnTexts.h"
#include "panels/ShellWords.h"
#include "platform/DirectoryListing.h"
#include "platform/Exceptions.h"
#include "ui/InputQuery.h"
#include "ui/ProgramTexts.h"
#include "ui/ProgressIndicator.h"

#include <QComboBox>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QTreeView>

namespace tavrolin {

namespace {

QString Text(const std::string& Bytes)
{
    return QString::fromUtf8(Bytes.data(), qsizetype(Bytes.size()));
}

}  // namespace

bool TDirectoryFrame::IsRowMarked(int Row) const
{
    const TFileEntry* Entry = FileListView->Model().Entry(Row);
    if (!Entry || Entry->Kind == ekParent)
        return false;
    return FileListView->CheckBoxes() ? (Entry->Flags & efChecked) != 0 : FileListView->IsSelected(Row);
}

void TDirectoryFrame::SetRowMarked(int Row, bool On)
{
    TFileEntry* Entry = FileListView->Model().Entry(Row);
    if (!Entry || Entry->Kind == ekParent || IsRowMarked(Row) == On)
        return;
    if (!FileListView->CheckBoxes()) {
        // The selection signal recounts the marks.
        FileListView->SetSelected(Row, On);
        return;
    }
    FileListView->Model().SetChecked(Row, On);
    MarkedCount += On ? 1 : -1;
    if (MarkedSize != UINT64_MAX)
        MarkedSize = On ? MarkedSize + Entry->Size : MarkedSize - std::min(MarkedSize, Entry->Size);
    UpdateSelectionLabel();
}

void TDirectoryFrame::MarkAll(bool On)
{
    TFileListModel& Model = FileListView->Model();
    if (FileListView->CheckBoxes()) {
        Model.SetAllChecked(On);
    } else if (On && Model.Count() > 0) {
        const QSignalBlocker Blocker(&FileListView->Selection());
        FileListView->Selection().select(QItemSelection(Model.index(0, 0), Model.index(Model.Count() - 1, 0)),
                                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        if (Model.Entry(0)->Kind == ekParent)
            FileListView->SetSelected(0, false);
        FileListView->ActiveView()->viewport()->update();
    } else {
        FileListView->Selection().clearSelection();
    }
    RecountSelection();
    UpdateSelectionLabel();
}

void TDirectoryFrame::InvertMarks()
{
    TFileListModel& Model = FileListView->Model();
    if (FileListView->CheckBoxes()) {
        Model.InvertChecks();
    } else if (Model.Count() > 0) {
        const QSignalBlocker Blocker(&FileListView->Selection());
        FileListView->Selection().select(QItemSelection(Model.index(0, 0), Model.index(Model.Count() - 1, 0)),
                                         QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
        if (Model.Entry(0)->Kind == ekParent)
            FileListView->SetSelected(0, false);
        FileListView->ActiveView()->viewport()->update();
    }
    RecountSelection();
    UpdateSelectionLabel();
}

void TDirectoryFrame::RecountSelection()
{
    const TFileListModel& Model = FileListView->Model();
    MarkedCount = 0;
    MarkedSize = 0;
    auto Add = [&](const TFileEntry& Entry) {
        if (Entry.Kind == ekParent)
            return;
        ++MarkedCount;
        MarkedSize += Entry.Size == UINT64_MAX ? 0 : Entry.Size;
    };
    if (FileListView->CheckBoxes()) {
        for (int Row = 0; Row < Model.Count(); ++Row)
            if (Model.Entry(Row)->Flags & efChecked)
                Add(*Model.Entry(Row));
        return;
    }
    for (const QItemSelectionRange& Range : FileListView->Selection().selection())
        for (int Row = Range.top(); Row <= Range.bottom(); ++Row)
            if (const TFileEntry* Entry = Model.Entry(Row))
                Add(*Entry);
    // The drive list counts a selected drive without a size.
    if (ShowingDrives)
        MarkedSize = 0;
}

void TDirectoryFrame::UpdateSelectionLabel()
{
    if (!LabelUpdates)
        return;
    if (MarkedSize == UINT64_MAX)
        RecountSelection();
    SelectionLabel->setText(SelectionLabelText(MarkedCount, MarkedSize, QLocale::system().groupSeparator()));
}

std::vector<TPanelItem> TDirectoryFrame::MarkedItems() const
{
    std::vector<TPanelItem> Items;
    const TFileListModel& Model = FileListView->Model();
    for (int Row = 0; Row < Model.Count(); ++Row)
        if (IsRowMarked(Row))
            Items.push_back(ItemOf(*Model.Entry(Row)));
    return Items;
}

std::vector<TPanelItem> TDirectoryFrame::OperationItems() const
{
    std::vector<TPanelItem> Items = MarkedItems();
    TPanelItem Focused;
    if (Items.empty() && FocusedItem(Focused) && Focused.Kind != ekParent)
        Items.push_back(Focused);
    return Items;
}

bool TDirectoryFrame::FocusedItem(TPanelItem& Item) const
{
    const TFileEntry* Entry = FileListView->FocusedEntry();
    if (!Entry)
        return false;
    Item = ItemOf(*Entry);
    return true;
}

void TDirectoryFrame::SetCheckBoxes(bool On)
{
    FileListView->SetCheckBoxes(On);
    RecountSelection();
    UpdateSelectionLabel();
}

void TDirectoryFrame::MaskSelect(int Mode)
{
    const QString Caption = Mode > 0 ? ProgramText("SMaskSelect")
                            : Mode < 0 ? ProgramText("SMaskDeselect")
                                       : ProgramText("SMaskInvert");
    QString Mask = QStringLiteral("*.*");
    if (!InputQueryDialog(Caption, ProgramText("SMaskLabel"), Mask, {}, false, 180))
        return;
    const std::string Pattern = UpperCaseText(Mask.toStdString());
    TFileListModel& Model = FileListView->Model();
    LabelUpdates = false;
    int FirstNew = -1;
    for (int Row = 0; Row < Model.Count(); ++Row) {
        const TFileEntry& Entry = *Model.Entry(Row);
        if (Entry.Kind == ekParent)
            continue;
        std::string Name = UpperCaseText(Entry.Name);
        if (Name.find('.') == std::string::npos)
            Name += '.';
        if (!MatchesWildcard(Name, Pattern))
            continue;
        const bool Was = IsRowMarked(Row);
        const bool Now = Mode > 0 ? true : Mode < 0 ? false : !Was;
        SetRowMarked(Row, Now);
        if (Now && !Was && FirstNew < 0)
            FirstNew = Row;
    }
    LabelUpdates = true;
    // Without check boxes the selection is the marking, so only a checked list selects.
    if (FirstNew >= 0 && !IsRowMarked(FileListView->FocusedIndex()))
        FileListView->FocusRow(FirstNew, FileListView->CheckBoxes());
    RecountSelection();
    UpdateSelectionLabel();
}

void TDirectoryFrame::QuickSearch()
{
    const int Before = FileListView->FocusedIndex();
    QString Typed;
    TFileListModel& Model = FileListView->Model();
    auto Search = [this, &Model](QLineEdit& Edit) {
        const std::string Pattern = "*" + UpperCaseText(Edit.text().toStdString()) + "*";
        int Found = -1;
        for (int Row = 0; Row < Model.Count() && Found < 0; ++Row)
            if (Model.Entry(Row)->Kind != ekParent && MatchesWildcard(UpperCaseText(Model.Entry(Row)->Name), Pattern))
                Found = Row;
        if (Found >= 0)
            FileListView->FocusRow(Found, true);
        QPalette Colors = Edit.palette();
        Colors.setColor(QPalette::Text, Found >= 0 ? palette().color(QPalette::WindowText) : QColor(128, 0, 0));
        Edit.setPalette(Colors);
    };
    if (!InputQueryDialog(ProgramText("SQuickFileSearch"),
                          ProgramText("SQuickFileSearchPrompt"), Typed, Search, false, 250))
        FileListView->FocusRow(Before, true);
}

void TDirectoryFrame::AskNameFilter(const QString& Caption, const QString& Hint)
{
    const int Before = FileListView->FocusedIndex();
    QString Filter = FileListView->Model().NameFilter();
    TFileListModel& Model = FileListView->Model();
    auto Search = [this, &Model](QLineEdit& Edit) {
        const std::string Pattern = "*" + UpperCaseText(Edit.text().toStdString()) + "*";
        for (int Row = 0; Row < Model.Count(); ++Row)
            if (Model.Entry(Row)->Kind != ekParent && MatchesWildcard(UpperCaseText(Model.Entry(Row)->Name), Pattern)) {
                FileListView->FocusRow(Row, true);
                return;
            }
    };
    const QString Prompt = ProgramText("SQuickFileSearchPrompt") + u'\n' + Hint;
    if (!InputQueryDialog(Caption, Prompt, Filter, Search, false, 250)) {
        FileListView->FocusRow(Before, true);
        return;
    }
    FileListView->SetNameFilter(Filter);
    if (Model.OnlyShowFilterMatch)
        RefreshPanel();
}

void TDirectoryFrame::CountDirectorySizes(bool OnlyMarked)
{
    if (ContainerShown || (ShowingDrives && !OnlyMarked))
        return;
    TFileListModel& Model = FileListView->Model();
    const int Focused = FileListView->FocusedIndex();
    std::unique_ptr<TProgressForm> Progress;
    QElapsedTimer SincePoll;
    SincePoll.start();
    auto Poll = [&] {
        if (SincePoll.elapsed() < 50)
            return;
        SincePoll.restart();
        if (Progress && Progress->CheckAbort())
            throw EAbort();
    };
    try {
        for (int Row = 0; Row < Model.Count(); ++Row) {
            TFileEntry& Entry = *Model.Entry(Row);
            if (Entry.Kind != ekDirectory || (OnlyMarked && !IsRowMarked(Row) && Row != Focused))
                continue;
            if (!Progress) {
                Progress = std::make_unique<TProgressForm>(window());
                Progress->Label1->setText(ProgramText("SCountingSizes"));
                Progress->StartProgress(0, true);
            }
            try {
                // A whole drive is counted on its own device only; links are never followed.
                Entry.Size = SumDirectoryTree(FullPathOf(Entry), ShowingDrives, Poll);
            } catch (const EAbort&) {
                throw;
            } catch (const Exception&) {
                // A folder that cannot be read keeps the size it had.
            }
        }
    } catch (...) {
        Model.SizesChanged();
        throw;
    }
    Model.SizesChanged();
    RecountSelection();
    UpdateSelectionLabel();
}

void TDirectoryFrame::MarkRange(int From, int To)
{
    if (From > To)
        std::swap(From, To);
    LabelUpdates = false;
    for (int Row = std::max(0, From); Row <= To && Row < FileListView->Model().Count(); ++Row)
        SetRowMarked(Row, true);
    LabelUpdates = true;
    UpdateSelectionLabel();
}

bool TDirectoryFrame::eventFilter(QObject* Watched, QEvent* Event)
{
    try {
        if (Event->type() == QEvent::FocusIn) {
            SinceFocus.start();
            emit FocusReceived();
        } else if (Event->type() == QEvent::KeyPress && Watched == DirectoryEdit) {
            auto* Key = static_cast<QKeyEvent*>(Event);
            if (Key->key() == Qt::Key_Tab && (Key->modifiers() & Qt::ControlModifier)) {
                emit CommandLineFocusRequested();
                return true;
            }
        } else if (Event->type() == QEvent::KeyPress && Watched == FileListView->ActiveView()) {
            if (!FileListView->IsEditingCaption() && HandleListKey(static_cast<QKeyEvent*>(Event)))
                return true;
        } else if (Event->type() == QEvent::KeyRelease && Watched == FileListView->ActiveView()) {
            auto* Key = static_cast<QKeyEvent*>(Event);
            // Shift+Page Up/Down marks the rows passed over, once the key is let go.
            if ((Key->key() == Qt::Key_PageUp || Key->key() == Qt::Key_PageDown) && !Key->isAutoRepeat() &&
                (Key->modifiers() & Qt::ShiftModifier) && FileListView->CheckBoxes() && RangeAnchor >= 0) {
                MarkRange(RangeAnchor, FileListView->FocusedIndex());
                RangeAnchor = -1;
            }
        } else if (Event->type() == QEvent::MouseButtonPress && Watched == FileListView->ActiveView()->viewport()) {
            auto* Mouse = static_cast<QMouseEvent*>(Event);
            const int Row = FileListView->ActiveView()->indexAt(Mouse->position().toPoint()).row();
            if (Mouse->button() == Qt::LeftButton && FileListView->CheckBoxes() && Row >= 0) {
                if (Mouse->modifiers() == Qt::ControlModifier) {
                    SetRowMarked(Row, !IsRowMarked(Row));
                    FileListView->FocusRow(Row, false, false);
                    return true;
                }
                if (Mouse->modifiers() == Qt::ShiftModifier && FileListView->FocusedIndex() >= 0) {
                    MarkRange(FileListView->FocusedIndex(), Row);
                    FileListView->FocusRow(Row, false, false);
                    return true;
                }
            }
            // A slow second click on the focused row starts the in-place rename, once the
            // double-click time has passed without a second click; a click that only
            // activated the panel (within 700 ms of its focus) does not.
            if (Mouse->button() == Qt::LeftButton && Mouse->modifiers() == Qt::NoModifier && Row >= 0 &&
                Row == FileListView->FocusedIndex() && SinceFocus.isValid() && SinceFocus.elapsed() > 700 &&
                FileListView->Model().Entry(Row)->Kind != ekParent) {
                SlowClickRow = Row;
                SlowClickTimer.start(QApplication::doubleClickInterval());
            } else {
                SlowClickTimer.stop();
            }
            if (Mouse->button() == Qt::BackButton) {
                GoToParent();
                return true;
            }

            if (Mouse->button() == Qt::ForwardButton) {
                if (const TFileEntry* Entry = FileListView->FocusedEntry(); Entry && Entry->IsFolderLike())
                    OpenFocused(false, true);
                return true;
            }
        } else if (Event->type() == QEvent::MouseButtonDblClick && Watched == FileListView->ActiveView()->viewport()) {
            SlowClickTimer.stop();
        }
    } catch (const std::exception& Error) {
        ReportError(Error);
        return true;
    }
    return QWidget::eventFilter(Watched, Event);
}

bool TDirectoryFrame::HandleListKey(QKeyEvent* Key)
{
    const Qt::KeyboardModifiers Modifiers = Key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool Ctrl = Modifiers == Qt::ControlModifier;
    const bool Shift = Modifiers == Qt::ShiftModifier;
    const bool Plain = Modifiers == Qt::NoModifier;
    const bool Keypad = Key->modifiers() & Qt::KeypadModifier;
    const bool Checks = FileListView->CheckBoxes();
    const int Focused = FileListView->FocusedIndex();
    if (ShowingDrives && Plain && (Key->key() == Qt::Key_Backspace || Key->key() == Qt::Key_Escape) &&
        LeaveDriveList())
        return true;
    switch (Key->key()) {
    case Qt::Key_Backspace:
        GoToParent();
        return true;
    case Qt::Key_Tab:
        if (!Ctrl)
            return false;
        DirectoryEdit->setFocus();
        DirectoryEdit->lineEdit()->selectAll();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (Modifiers == Qt::AltModifier)
            return false;
        if (Shift) {
            emit RunCommandRequested(true);
            return true;
        }
        if (Ctrl && CommandLineRunner && CommandLineRunner())
            return true;
        OpenFocused(Ctrl, true);
        return true;
    case Qt::Key_Space:
        if (Ctrl) {
            CountDirectorySizes(true);
            return true;
        }
        if (Checks && Plain && Focused >= 0) {
            SetRowMarked(Focused, !IsRowMarked(Focused));
            return true;
        }
        return false;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if ((Plain || Shift) && !Key->isAutoRepeat())
            RangeAnchor = Focused;
        return false;
    case Qt::Key_Insert:
        if (!Plain || Focused < 0)
            return false;
        if (Checks)
            SetRowMarked(Focused, !IsRowMarked(Focused));
        else
            SetRowMarked(Focused, true);
        FileListView->FocusRow(std::min(Focused + 1, FileListView->Model().Count() - 1), false);
        return true;
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (!(Checks && Shift) || Focused < 0)
            return false;
        if (Key->key() == Qt::Key_Home)
            MarkRange(0, Focused);
        else if (Key->key() == Qt::Key_End)
            MarkRange(Focused, FileListView->Model().Count() - 1);
        else
            MarkRange(Focused, Focused + (Key->key() == Qt::Key_Up ? -1 : 1));
        FileListView->FocusRow(Key->key() == Qt::Key_Home ? 0
                               : Key->key() == Qt::Key_End ? FileListView->Model().Count() - 1
                               : std::max(0, Focused + (Key->key() == Qt::Key_Up ? -1 : 1)),
                               false);
        return true;
    case Qt::Key_Delete:
    case Qt::Key_F8:
        emit DeleteRequested(Shift);
        return true;
    case Qt::Key_A:
        if (!Ctrl)
            return false;
        MarkAll(true);
        return true;
    case Qt::Key_I:
        if (!Ctrl)
            return false;
        InvertMarks();
        return true;
    case Qt::Key_C:
    case Qt::Key_X:
    case Qt::Key_V:
        if (!Ctrl)
            return false;
        emit ClipboardRequested(Key->key() == Qt::Key_C ? 0 : Key->key() == Qt::Key_X ? 1 : 2);
        return true;
    case Qt::Key_D:
        if (!Ctrl)
            return false;
        ShowDriveList(true);
        return true;
    case Qt::Key_J:
    case Qt::Key_K:
        if (!Ctrl || Focused < 0)
            return false;
        {
            const TFileEntry& Entry = *FileListView->Model().Entry(Focused);
            // Quoted for the shell that Shift+Enter runs: "$(...)" in a name stays a name.
            emit CommandLineTextRequested(Text(ShellQuote(Key->key() == Qt::Key_J ? Entry.Name : FullPathOf(Entry))));
        }
        return true;
    case Qt::Key_S:
        if (!Ctrl)
            return false;
        CountDirectoryContents = !CountDirectoryContents;
        return true;
    case Qt::Key_Backslash:
        if (!Ctrl)
            return false;
        OpenPath("/");
        return true;
    case Qt::Key_Asterisk:
    case Qt::Key_Plus:
    case Qt::Key_Minus:
    case Qt::Key_Slash:
        if (!Keypad)
            return false;
        if (Key->key() == Qt::Key_Slash)
            QuickSearch();
        else
            MaskSelect(Key->key() == Qt::Key_Asterisk ? 0 : Key->key() == Qt::Key_Plus ? 1 : -1);
        return true;
    default:
        return false;
    }
}

}  // namespace tavrolin
