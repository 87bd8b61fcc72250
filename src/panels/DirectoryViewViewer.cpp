// The panel's side of the viewer that follows its focused row.
#include "panels/DirectoryView.h"

#include "platform/Exceptions.h"
#include "ui/ProgramTexts.h"

#include <algorithm>

namespace tavrolin {

void TDirectoryFrame::AttachViewer(TViewerLink* NewViewer)
{
    if (AttachedViewer == NewViewer)
        return;
    if (AttachedViewer)
        AttachedViewer->SetFollowedPanel(nullptr);
    AttachedViewer = NewViewer;
    ViewerRow.clear();
    ViewerIndex = -1;
    if (AttachedViewer) {
        AttachedViewer->SetFollowedPanel(this);
        UpdateViewer();
    }
}

void TDirectoryFrame::UpdateViewer()
{
    if (!AttachedViewer)
        return;
    const TFileListModel& Model = FileListView->Model();
    const int Index = FileListView->FocusedIndex();
    const TFileEntry* Entry = Model.Entry(Index);
    if (!Entry)
        return;
    const std::string Path = FullPathOf(*Entry);
    if (Path == ViewerRow)
        return;
    ViewerRow = Path;
    if (Entry->Kind != ekFile) {
        QString Type = Model.TypeText(*Entry);
        AttachedViewer->ShowFile(Path, Type.isEmpty() ? ProgramText("SFolderType") : Type, std::string());
        ViewerIndex = Index;
        return;
    }
    if (ContainerShown) {
        // A row inside a container is shown from its extracted copy; on failure the
        // viewer closes its file.
        ViewerIndex = Index;
        try {
            AttachedViewer->ShowFile(ExtractContainerItem(Entry->Name), QString(), std::string());
        } catch (const std::exception&) {
            AttachedViewer->ResetView();
        }
        return;
    }
    auto FileRow = [&](int Row) -> const TFileEntry* {
        const TFileEntry* Candidate = Model.Entry(Row);
        return Candidate && Candidate->Kind == ekFile ? Candidate : nullptr;
    };
    std::string Prefetch;
    const TFileEntry* Above = FileRow(Index - 1);
    const TFileEntry* Below = FileRow(Index + 1);
    if (ViewerIndex == Index + 1 && Above)
        Prefetch = FullPathOf(*Above);
    else if (Below)
        Prefetch = FullPathOf(*Below);
    ViewerIndex = Index;
    AttachedViewer->ShowFile(Path, QString(), Prefetch);
}

void TDirectoryFrame::FocusStep(int Step, bool Wrap)
{
    const int Count = FileListView->Model().Count();
    if (Count == 0)
        return;
    const int Focused = std::max(FileListView->FocusedIndex(), 0);
    const int Row = Wrap ? (Focused + 1) % Count : std::clamp<long long>((long long)Focused + Step, 0, Count - 1);
    FileListView->FocusRow(Row, true);
    UpdateViewer();
}

TDirectoryFrame::TViewerPause::TViewerPause(TDirectoryFrame& Owner) : Panel(Owner), Paused(Owner.AttachedViewer)
{
    if (!Paused)
        return;
    Alive = Paused->LinkObject();
    Paused->ResetView();
    Panel.AttachViewer(nullptr);
}

TDirectoryFrame::TViewerPause::~TViewerPause()
{
    if (Paused && Alive && !Panel.AttachedViewer)
        Panel.AttachViewer(Paused);
}

}  // namespace tavrolin
