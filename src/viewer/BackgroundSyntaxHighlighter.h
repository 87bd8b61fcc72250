#pragma once
// TBackgroundSyntaxHighlighter: colours a text box a few lines at a time on the
// application's idle moments, so the window never stalls on a long text. The formats go
// into each line's layout (not into the document), so colouring changes no text and
// costs no undo memory. It belongs to the text box and ends with it.

#include "viewer/SyntaxColoring.h"

#include <QObject>
#include <QTextCharFormat>

#include <functional>
#include <vector>

class QPlainTextEdit;

namespace tavrolin {

// A link in the whole text.
struct TLinkPosition {
    int Start = 0;  // 0-based character position in the document
    int Length = 0;
    QString Prefix;
};

class TBackgroundSyntaxHighlighter : public QObject {
    Q_OBJECT
public:
    // Starts colouring Box (it becomes the parent) after the description of Extension.
    TBackgroundSyntaxHighlighter(QPlainTextEdit* Box, std::optional<TSyntaxDescription> Description);
    ~TBackgroundSyntaxHighlighter() override;

    // -1 when finished.
    int NextLine() const { return Next; }
    bool Finished() const { return Next < 0; }
    const std::vector<TLinkPosition>& Links() const { return LinkList; }
    // The link at a document position, or null.
    const TLinkPosition* LinkAt(int Position) const;
    // Colours lines until at least MinimumLines are done and Budget milliseconds passed,
    // or the text ends; gives whether lines are left.
    bool Step(int MinimumLines, int BudgetMs);

    // Called once when every line is coloured.
    std::function<void()> OnFinished;

private:
    QTextCharFormat FormatOf(TSpanKind Kind) const;

    QPlainTextEdit* Box;
    TLineColorer Colorer;
    int Next = 0;
    std::vector<TLinkPosition> LinkList;
    QTextCharFormat KeywordFormat, StringFormat, CommentFormat, LinkFormat;
};

}  // namespace tavrolin
