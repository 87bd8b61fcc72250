#pragma once
// TFileViewFrame: shows one file at a time as text, hex dump or directory listing (and,
// through the image views, as a picture). It is hosted embedded in a pane of the main
// window ("Split file view"), in its own window TFileViewForm, or as a text-only window
// that shows a text the program made. Attached to a directory panel, it follows the
// panel's focused row and moves the panel's cursor for next, previous, first and last.
//
// Each view kind is one page of ViewStack; ShowFile picks the kind (ViewChoice) and the
// page. A new kind adds its page and its branch in ShowFile.

#include "panels/ViewerLink.h"
#include "viewer/ViewChoice.h"

#include "ui/StyleForm.h"

#include <QPalette>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <memory>
#include <string>
#include <utility>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QStackedWidget;
class QToolBar;

namespace tavrolin {

class TFileStream;
class TFindDialog;
class THexView;
class TImageView;
class TTextBox;

class TFileViewFrame : public QWidget, public TViewerLink {
    Q_OBJECT
public:
    // InWindow: the frame fills a TFileViewForm, which adds the window-only shortcuts.
    TFileViewFrame(QWidget* Parent, bool InWindow);
    ~TFileViewFrame() override;

    // TViewerLink.
    void ShowFile(const std::string& FileName, const QString& DirectoryInfo = QString(),
                  const std::string& PrefetchName = std::string()) override;
    void ResetView() override;
    void FileChangedOnDisk() override;
    void SetFollowedPanel(TDirectoryFrame* Panel) override;
    QObject* LinkObject() override { return this; }

    // Sets the enabled state, checks and visible tool buttons for a view kind.
    void UpdateActions(TFileViewKind Kind);
    // The text or hex decision on the current file, then that view.
    void ShowTextOrHex();
    void ShowHex();
    // The text-only form: actions for text and an empty plain text box for the caller.
    TTextBox* CreateTextOnly();
    // Next/previous (Tag rows away, clamped) through the followed panel.
    void FlipActionExecute(int Tag);

    TFileViewKind ViewKind() const { return Kind; }
    const std::string& FileName() const { return ShownFile; }
    TDirectoryFrame* FollowedPanel() const;
    TTextBox* TextBox() const { return Text; }
    THexView* HexView() const { return Hex; }
    TImageView* ImageView() const { return ImagePage; }
    bool InWindow() const { return Windowed; }

    QWidget* TopPanel;
    QToolBar* ToolBar;
    QLabel* InfoLabel;
    QStackedWidget* ViewStack;
    // The top panel's popup for hex, text and directory ("File viewer" in the main window).
    QMenu* FileMenu;

    QAction* HexViewAction;
    QAction* WordWrapAction;
    QAction* FindTextAction;
    QAction* OpenAction;
    QAction* DecodeUTF8Item;
    // Window only.
    QAction* CloseAction1;
    QAction* CloseAction2;
    QAction* ReloadAction;
    QAction* FullScreenAction;
    QAction* DeleteAction;
    QAction* NextAction1;
    QAction* NextAction2;
    QAction* PriorAction1;
    QAction* PriorAction2;
    QAction* LastAction;
    QAction* FirstAction;

signals:
    // In a window: the caption to show.
    void CaptionChanged(const QString& Caption);
    void CloseRequested();

protected:
    void wheelEvent(QWheelEvent* Event) override;

private:
    void ShowFileUnguarded(const std::string& FileName, const QString& DirectoryInfo, const std::string& PrefetchName);
    void CreateActions();
    QAction* NewAction(const QString& Caption, const QString& Key, bool WindowOnly);
    void ShowText(TTextEncoding Encoding);
    void ShowDirectory();
    void CreateTextBox(bool Rich);
    void HexViewActionExecute();
    void FindTextActionExecute();
    bool FindNextItemClick();
    void FindDialogFind();
    void DeleteActionExecute();
    void FullScreenActionExecute();
    void SetNextPriorEnabled(bool Enabled);
    void Report(const std::exception& Error);

    bool Windowed;
    TFileViewKind Kind = vkNone;
    std::string ShownFile;
    bool ForcedHex = false;
    QPointer<TDirectoryFrame> Followed;
    std::unique_ptr<TFileStream> HexStream;
    QWidget* BlankPage;
    THexView* Hex;
    TImageView* ImagePage;  // the picture page (image commands live there)
    TTextBox* Text = nullptr;
    QPointer<TFindDialog> FindDialog;
    // Tool bar: each action with the slot that holds its button.
    std::vector<std::pair<QAction*, QAction*>> ToolSlots;
    QString LastFindText;
    // Full screen: the bounds and colours to go back to.
    QRect SavedBounds;
    QPalette SavedTopPalette, SavedViewPalette;
};

// The viewer's own window, placed by the caller (usually on the main window's bounds).
class TFileViewForm : public TStyleForm {
    Q_OBJECT
public:
    explicit TFileViewForm(QWidget* Owner);
    TFileViewFrame* Frame;
};

// A text-only viewer window captioned Caption with an empty plain text box
// (Form->Frame->TextBox()) for the caller to fill; deleted when closed; not shown yet.
TFileViewForm* CreateTextWindow(const QString& Caption);
// Shows Text in a new text-only window with the main window's bounds.
TFileViewForm* ShowTextWindow(const QString& Caption, const QString& Text);

}  // namespace tavrolin
