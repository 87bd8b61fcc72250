#include "panels/PanelDragDrop.h"

#include "panels/DirectoryView.h"
#include "panels/FileClipboard.h"
#include "panels/PanelClipboard.h"
#include "platform/Exceptions.h"
#include "ui/MessageDialog.h"

#include <QAbstractItemView>
#include <QDrag>
#include <QDropEvent>
#include <QListView>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QTreeView>

#include <functional>

namespace tavrolin {

namespace {

constexpr int DragDistance = 8;

// Runs Work once the event loop is back from the drag, showing what it raises.
void Later(QObject* Context, std::function<void()> Work)
{
    QTimer::singleShot(0, Context, [Work = std::move(Work)] {
        try {
            Work();
        } catch (const EAbort&) {
        } catch (const std::exception& Error) {
            MessageDialog(QString::fromUtf8(Error.what()), mtError, mbOKOnly);
        }
    });
}

TDirectoryFrame* PanelOfDragSource(QObject* Source)
{
    for (QObject* Object = Source; Object; Object = Object->parent())
        if (auto* Panel = qobject_cast<TDirectoryFrame*>(Object))
            return Panel;
    return nullptr;
}

}  // namespace

TPanelDragDrop::TPanelDragDrop(TDirectoryFrame& Panel) : QObject(&Panel), Panel(Panel)
{
    for (QAbstractItemView* View : {static_cast<QAbstractItemView*>(Panel.FileListView->ReportView()),
                                    static_cast<QAbstractItemView*>(Panel.FileListView->IconListView())}) {
        View->setDragEnabled(false);
        View->viewport()->setAcceptDrops(true);
        View->viewport()->installEventFilter(this);
    }
}

bool TPanelDragDrop::eventFilter(QObject* Watched, QEvent* Event)
{
    switch (Event->type()) {
    case QEvent::MouseButtonPress: {
        auto* Mouse = static_cast<QMouseEvent*>(Event);
        Pressed = Mouse->button() == Qt::LeftButton || Mouse->button() == Qt::RightButton;
        PressPoint = Mouse->position().toPoint();
        return false;
    }
    case QEvent::MouseMove: {
        auto* Mouse = static_cast<QMouseEvent*>(Event);
        if (!Pressed || !(Mouse->buttons() & (Qt::LeftButton | Qt::RightButton)))
            return false;
        const QPoint Offset = Mouse->position().toPoint() - PressPoint;
        if (std::abs(Offset.x()) <= DragDistance && std::abs(Offset.y()) <= DragDistance)
            return false;
        Pressed = false;  // one drag per press
        StartDrag();
        return true;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* Drag = static_cast<QDragMoveEvent*>(Event);
        if (Drag->mimeData()->hasUrls() && !Panel.DriveListShown() && !Panel.InContainer()) {
            Drag->setDropAction(PanelOfDragSource(Drag->source()) ? Qt::CopyAction : Drag->proposedAction());
            Drag->accept();
        } else {
            Drag->ignore();
        }
        return true;
    }
    case QEvent::Drop: {
        auto* Dropped = static_cast<QDropEvent*>(Event);
        Dropped->acceptProposedAction();
        Drop(Dropped->source(), Dropped->position().toPoint(), *Dropped->mimeData());
        return true;
    }
    default:
        return false;
    }
    (void)Watched;
}

void TPanelDragDrop::StartDrag()
{
    if (Panel.DriveListShown() || Panel.InContainer())
        return;
    const std::vector<std::string> Paths = ClipboardPaths(Panel);
    if (Paths.empty())
        return;
    Panel.FileListView->setFocus();
    auto* Drag = new QDrag(Panel.FileListView);
    Drag->setMimeData(FilesMimeData(Paths, false));
    Drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
}

void TPanelDragDrop::Drop(QObject* Source, QPoint Point, const QMimeData& Data)
{
    QPointer<TDirectoryFrame> Target(&Panel);
    if (TDirectoryFrame* From = PanelOfDragSource(Source)) {
        if (From == &Panel)
            return;  // dropped back where the drag began
        QPointer<TDirectoryFrame> SourcePanel(From);
        const std::string Destination = DropDestination(Panel, Point);
        Later(&Panel, [SourcePanel, Target, Destination] {
            if (!SourcePanel)
                return;
            SourcePanel->CopyItems(Destination, false);
            if (Target)
                Target->RefreshEntries();
        });
        return;
    }
    TClipboardFiles Files;
    if (!ReadClipboardFiles(Data, Files))
        return;
    Later(&Panel, [Target, Paths = Files.Paths] {
        if (Target)
            HandleExternalDrop(*Target, Paths);
    });
}

}  // namespace tavrolin
