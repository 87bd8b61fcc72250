#include "panels/PanelClipboard.h"
#include "platform/TextTable.h"
#include "ui/ProgramTexts.h"

#include "panels/DirectoryView.h"
#include "panels/FileClipboard.h"
#include "platform/DirectoryListing.h"
#include "platform/FileSystem.h"
#include "ui/MessageDialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QTimer>

namespace tavrolin {

namespace {

QString FromUtf8(const std::string& Text)
{
    return QString::fromUtf8(Text.data(), qsizetype(Text.size()));
}

// The command's caption shown for a second on the list: the user sees that the rows
// went to the clipboard although nothing else changed.
void ShowBadge(TDirectoryFrame& Panel, const QString& Caption)
{
    QWidget* Viewport = Panel.FileListView->ActiveView()->viewport();
    auto* Badge = new QLabel(Caption, Viewport);
    Badge->setStyleSheet(QStringLiteral(
        "QLabel { background: rgb(255,255,144); color: black; border: 1px solid black; padding: 1px 2px; }"));
    Badge->adjustSize();
    Badge->move(8, 32);
    Badge->show();
    QPointer<QLabel> Alive(Badge);
    QTimer::singleShot(1000, Badge, [Alive] {
        if (Alive)
            Alive->deleteLater();
    });
}

void PutText(const QString& Text)
{
    QApplication::clipboard()->setText(Text);
}

}  // namespace

std::vector<std::string> ClipboardPaths(TDirectoryFrame& Panel)
{
    std::vector<TPanelItem> Items = Panel.MarkedItems();
    if (!Items.empty() && Panel.FileListView->CheckBoxes() && !Panel.IsRowMarked(Panel.FileListView->FocusedIndex()))
        Panel.FileListView->FocusRow(Panel.FileListView->Model().RowByName(Items.front().Name, false), false);
    if (Items.empty()) {
        TPanelItem Focused;
        if (Panel.FocusedItem(Focused) && Focused.Kind != ekParent)
            Items.push_back(Focused);
    }
    std::vector<std::string> Paths;
    for (const TPanelItem& Item : Items)
        Paths.push_back(Item.FullPath);
    return Paths;
}

void CopyToClipboard(TDirectoryFrame& Panel, bool Cut)
{
    if (Panel.DriveListShown() || Panel.InContainer())
        return;
    const std::vector<std::string> Paths = ClipboardPaths(Panel);
    if (Paths.empty())
        throw Exception("Operation aborted");
    QApplication::clipboard()->setMimeData(FilesMimeData(Paths, Cut));
    ShowBadge(Panel, ProgramText(Cut ? "SCutBadge" : "SCopyBadge"));
}

void TransferPaths(const std::vector<std::string>& Paths, const std::string& Destination, bool Move)
{
    TDirectoryFrame Helper;
    Helper.hide();
    Helper.FileListView->ClearDirectory();
    for (const std::string& Path : Paths) {
        const TFileStatus Status = ReadFileStatus(Path);
        if (!Status.Exists())
            continue;
        TFindRecord Record;
        Record.Name = Path;
        Record.Size = int64_t(Status.Size);
        Record.Attributes = IsDirectoryPath(Path) ? uint32_t(faDirectory) : 0u;
        Record.Modified = ModifiedFromUnix(Status.ModifiedNs / 1000000000, int32_t(Status.ModifiedNs % 1000000000));
        Helper.FileListView->AddEntry(Record, false);
    }
    if (Helper.FileListView->Model().Count() == 0)
        return;
    Helper.MarkAll(true);
    if (Move)
        Helper.MoveItems(Destination, true);
    else
        Helper.CopyItems(Destination, true);
}

void PasteFromClipboard(TDirectoryFrame& Panel)
{
    if (Panel.DriveListShown() || Panel.InContainer())
        return;
    const QMimeData* Data = QApplication::clipboard()->mimeData();
    if (!Data)
        throw Exception(ProgramMessage("SUnsupportedClipboard"));
    TClipboardFiles Files;
    if (ReadClipboardFiles(*Data, Files)) {
        TransferPaths(Files.Paths, Panel.Directory(), Files.Move);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::string Name;
    try {
        Name = PasteDataAsFile(*Data, Panel.Directory());
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    Panel.RefreshEntries();
    const int Row = Panel.FileListView->Model().RowByName(Name, false);
    if (Row >= 0) {
        Panel.FileListView->FocusRow(Row, true);
        Panel.EditFocusedCaption();
    }
}

void CopyPathToClipboard(TDirectoryFrame& Panel)
{
    TPanelItem Focused;
    if (!Panel.FocusedItem(Focused))
        return;
    if (Panel.DriveListShown() && Focused.Kind != ekSpecialFolder)
        PutText(FromUtf8(Focused.Name));
    else
        PutText(QString::fromLocal8Bit(Focused.FullPath.data(), qsizetype(Focused.FullPath.size())));
}

void CopyNameAndGeotag(TDirectoryFrame& Panel)
{
    TPanelItem Focused;
    if (!Panel.FocusedItem(Focused) || Focused.Kind != ekFile || Panel.DriveListShown() || Panel.InContainer())
        return;
    PutText(NameAndGeotagText(Focused.FullPath));
}

std::string DropDestination(TDirectoryFrame& Panel, QPoint ViewportPoint)
{
    const int Row = Panel.FileListView->ActiveView()->indexAt(ViewportPoint).row();
    const TFileEntry* Entry = Row >= 0 ? Panel.FileListView->Model().Entry(Row) : nullptr;
    if (Entry && Entry->Kind == ekParent)
        return ParentPath(Panel.Directory());
    if (Entry && Entry->Kind == ekDirectory)
        return WithTrailingSlash(Panel.Directory() + Entry->Name);
    return Panel.Directory();
}

void HandleExternalDrop(TDirectoryFrame& Panel, const std::vector<std::string>& Paths)
{
    if (Paths.empty() || Panel.DriveListShown() || Panel.InContainer())
        return;
    Panel.window()->activateWindow();
    Panel.window()->raise();
    const int Count = int(Paths.size());
    const QString Message = ProgramText("SDroppedFiles", {QString::number(Count), Count == 1 ? QString() : QStringLiteral("s"),
                                                                   FromUtf8(Panel.Directory())});
    const int Answer = CustomButtonDialog(Message, mtConfirmation,
                                          {ProgramText("SSelectButton"), ProgramText("SCopyHere"), ProgramText("SMoveHere"),
                                           ProgramText("SCancel")},
                                          4);
    if (Answer == 2 || Answer == 3) {
        TransferPaths(Paths, Panel.Directory(), Answer == 3);
        Panel.RefreshEntries();
        return;
    }
    if (Answer != 1)
        return;
    const std::string Folder = WithTrailingSlash(ExtractFileDir(Paths.front()));
    if (Folder != WithTrailingSlash(Panel.Directory())) {
        Panel.OpenPath(Folder);
        Panel.MarkAll(false);
    }
    std::vector<int> Rows;
    for (const std::string& Path : Paths)
        if (const int Row = Panel.FileListView->Model().RowByName(ExtractFileName(Path), false); Row >= 0)
            Rows.push_back(Row);
    if (!Rows.empty())
        Panel.FileListView->FocusRow(Rows.front(), true);
    for (const int Row : Rows)
        Panel.SetRowMarked(Row, true);
    Panel.FileListView->setFocus();
}

}  // namespace tavrolin
