#include "panels/BatchRenameCommand.h"

#include "panels/DirectoryView.h"
#include "platform/AtomicFile.h"
#include "platform/Exceptions.h"
#include "ui/InputQuery.h"
#include "ui/MessageDialog.h"
#include "ui/ProgramTexts.h"
#include "ui/ProgressIndicator.h"
#include "ui/Settings.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <set>

namespace tavrolin {

namespace {

QString FromUtf8(const std::string& Text)
{
    return QString::fromUtf8(Text.data(), qsizetype(Text.size()));
}

// The remembered masks: renaming keeps its mask in the settings, moving for this run.
QString& MoveMask()
{
    static QString Mask = QStringLiteral(":\"yyyy-mm-dd\"");
    return Mask;
}

QString RememberedMask(TBatchMode Mode)
{
    if (Mode == TBatchMode::bmMoveToSubfolders)
        return MoveMask();
    return ProgramSetup() ? ProgramSetup()->ReadStringDef(QStringLiteral("RenameMask"), QStringLiteral("*"))
                          : QStringLiteral("*");
}

void RememberMask(TBatchMode Mode, const QString& Mask)
{
    if (Mode == TBatchMode::bmMoveToSubfolders)
        MoveMask() = Mask;
    else if (ProgramSetup())
        ProgramSetup()->WriteString(QStringLiteral("RenameMask"), Mask);
}

void UnmarkDone(TDirectoryFrame& Panel, const std::vector<TPanelItem>& Items, const TBatchResult& Result)
{
    for (std::size_t Index = 0; Index < Items.size(); ++Index) {
        const int Row = Panel.FileListView->Model().RowByName(Items[Index].Name, false);
        if (Result.Done[Index] && Row >= 0)
            Panel.SetRowMarked(Row, false);
    }
}

}  // namespace

void RunBatchRenameCommand(TDirectoryFrame& Panel, TBatchMode Mode, QWidget* Owner,
                           const TOutputFileSource& OutputFile)
{
    if (Panel.InContainer() || Panel.DriveListShown())
        return;
    std::vector<TPanelItem> Items;
    for (TPanelItem& Item : Panel.OperationItems())
        if (Item.Kind != ekParent)
            Items.push_back(std::move(Item));
    if (Items.empty())
        return;
    std::vector<TBatchFile> Files;
    for (const TPanelItem& Item : Items)
        Files.push_back({Item.Name, Item.Entry ? Item.Entry->FileTime : 0});
    const std::string Directory = Panel.Directory();

    const bool Moving = Mode == TBatchMode::bmMoveToSubfolders;
    QString Mask = RememberedMask(Mode);
    const auto Preview = [&](QLineEdit& Edit) {
        auto* Form = qobject_cast<TInputQueryForm*>(Edit.window());
        if (!Form)
            return;
        bool Valid = false;
        const std::string Shown = MaskPreview(Mode, Directory, Files.front(), Edit.text().toStdString(), Valid);
        Form->Prompt->setText(FromUtf8(MaskPrompt(Mode, &Shown)));
        Form->Prompt->adjustSize();
        Form->OkButton->setEnabled(Valid);
    };
    if (!InputQueryDialog(Moving ? ProgramText("SMoveToSubfolders") : ProgramText("SAutoRename"),
                          FromUtf8(MaskPrompt(Mode, nullptr)), Mask, Preview, false, 300) ||
        Mask.isEmpty())
        return;
    RememberMask(Mode, Mask);
    const std::string MaskText = Mask.toStdString();

    TBatchResult Result;
    {
        TProgressForm Progress(Owner);
        Progress.StartProgress(int(Files.size()), true);
        int Step = 0;
        Result = RunBatchRename(Mode, Directory, Files, MaskText, [&](const std::string& Label) {
            Progress.ProgressBar->setValue(Step++);
            Progress.Label1->setText(FromUtf8(Label));
            if (Progress.CheckAbort())
                throw EAbort();
        });
    }
    UnmarkDone(Panel, Items, Result);
    Panel.RecountSelection();
    Panel.UpdateSelectionLabel();
    if (OutputFile)
        WriteFileAtomically(OutputFile(), BatchUndoScript(Mode, Directory, MaskText, Result), 0600);
    if (Result.Failures > 0)
        MessageDialog(FromUtf8(BatchFailureMessage(Mode, Result)), mtInformation, mbOKOnly);
}

}  // namespace tavrolin
