#pragma once
// The context menu of a panel's list, rebuilt each time it opens: Open, Open with,
// Properties, Show in the desktop's file manager, the clipboard commands, Recycle, and
// after the last separator what the main window adds (the program shortcuts). It opens
// on the right button, the middle button and the menu key.

#include <QObject>
#include <QPoint>

#include <functional>

class QMenu;

namespace tavrolin {

class TDirectoryFrame;

class TPanelContextMenu : public QObject {
    Q_OBJECT
public:
    // Watches Panel's views; owned by the panel.
    explicit TPanelContextMenu(TDirectoryFrame& Panel);

    // Adds the main window's items at the end (called with the menu after a separator).
    std::function<void(QMenu& Menu)> AddExtraItems;

    // Fills Menu for the panel's current state (the rows the commands act on are the
    // marked ones, or the focused one).
    void Fill(QMenu& Menu);
    // Shows the menu at the global point.
    void Popup(QPoint GlobalPoint);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void Guarded(const std::function<void()>& Work);

    TDirectoryFrame& Panel;
};

}  // namespace tavrolin
