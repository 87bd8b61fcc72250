#pragma once
// Drags of a panel's rows and drops on a panel. A move of more than 8 pixels with a
// button held starts a drag of the rows in the clipboard's formats; a drop from the
// other panel copies that panel's rows to the folder under the pointer, a drop from
// another program asks what to do. The work of a drop runs after the drag has ended.

#include <QObject>

class QMimeData;
#include <QPoint>

namespace tavrolin {

class TDirectoryFrame;

class TPanelDragDrop : public QObject {
    Q_OBJECT
public:
    // Watches both views of Panel's list; owned by the panel.
    explicit TPanelDragDrop(TDirectoryFrame& Panel);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void StartDrag();
    void Drop(QObject* Source, QPoint Point, const QMimeData& Data);

    TDirectoryFrame& Panel;
    QPoint PressPoint;
    bool Pressed = false;
};

}  // namespace tavrolin
