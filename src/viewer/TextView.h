#pragma once
// TTextBox: the read-only text box of the text and directory views and of the text-only
// viewer window. A coloured box (texts below 307,200 characters) carries a background
// highlighter with clickable links; copying gives plain text, "Copy text and syntax" the
// colours as well. Find searches downward from the last match and wraps to the top after
// reporting that nothing more was found.

#include "viewer/BackgroundSyntaxHighlighter.h"

#include <QPlainTextEdit>
#include <QPointer>

#include <functional>

class QMenu;

namespace tavrolin {

// Texts at least this long are shown without colouring.
constexpr int MaxColoredTextLength = 307200;

class TTextBox : public QPlainTextEdit {
    Q_OBJECT
public:
    // Rich: the box may be coloured and shows the caret line once colouring is done.
    TTextBox(QWidget* Parent, bool Rich, int FontPointSize);

    bool IsRich() const { return Rich; }
    void SetWordWrap(bool On);
    // Starts colouring (rich boxes only); the description may be absent (links only).
    void StartHighlighter(std::optional<TSyntaxDescription> Description);
    TBackgroundSyntaxHighlighter* Highlighter() const { return ColorStep; }

    // Searches Text from SearchPosition; selects the match and moves SearchPosition to
    // its end. Without a match the selection collapses, SearchPosition goes back to 0 and
    // false is returned.
    bool FindNext(const QString& Text, bool MatchCase, bool WholeWord);
    int SearchPosition = 0;

    // The selection as plain text; with Colors also as HTML with the colouring.
    void CopySelection(bool Colors);

    // The text popup menu; the frame adds its own items.
    QMenu* PopupMenu;
    // Set while a find text exists: F3 then means "find next" in the box.
    std::function<bool()> FindNextKey;
    // The 1-based line of the caret, after every move once colouring has finished.
    std::function<void(int Line)> OnCaretLine;
    // Opens a link; the default starts it through the desktop (tests replace it).
    std::function<void(const QString& Url)> OpenLink;

protected:
    bool event(QEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void contextMenuEvent(QContextMenuEvent* Event) override;

private:
    const TLinkPosition* LinkUnder(const QPoint& Point) const;

    bool Rich;
    QPointer<TBackgroundSyntaxHighlighter> ColorStep;
    QAction* CopyItem;
    QAction* CopyTextAndSyntaxItem;
};

}  // namespace tavrolin
