#include "viewer/TextView.h"

#include "ui/ProgramTexts.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTextBlock>
#include <QTextLayout>
#include <QUrl>

namespace tavrolin {

namespace {

QString HtmlOfRange(const QString& Text, const QTextCharFormat& Format)
{
    QString Html = Text.toHtmlEscaped();
    if (Format.fontWeight() >= QFont::Bold)
        Html = QStringLiteral("<b>") + Html + QStringLiteral("</b>");
    if (Format.fontUnderline())
        Html = QStringLiteral("<u>") + Html + QStringLiteral("</u>");
    if (Format.hasProperty(QTextFormat::ForegroundBrush))
        Html = QStringLiteral("<span style=\"color:%1\">").arg(Format.foreground().color().name()) + Html +
               QStringLiteral("</span>");
    return Html;
}

}  // namespace

TTextBox::TTextBox(QWidget* Parent, bool IsRich, int FontPointSize)
    : QPlainTextEdit(Parent), PopupMenu(new QMenu(this)), Rich(IsRich)
{
    QFont Font(QStringLiteral("Courier New"), FontPointSize);
    Font.setStyleHint(QFont::TypeWriter);
    Font.setFixedPitch(true);
    setFont(Font);
    setReadOnly(true);
    setFrameShape(QFrame::NoFrame);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setTabStopDistance(fontMetrics().averageCharWidth() * 4);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    SetWordWrap(false);
    OpenLink = [](const QString& Url) {
        if (IsOpenableLink(Url))
            QDesktopServices::openUrl(QUrl(Url));
    };
    CopyItem = PopupMenu->addAction(ProgramText("SViewerCopy"), this, [this] { CopySelection(false); });
    CopyTextAndSyntaxItem =
        PopupMenu->addAction(ProgramText("SCopyWithSyntax"), this, [this] { CopySelection(true); });
    PopupMenu->addAction(ProgramText("SSelectAll"), this, [this] { selectAll(); });
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        if (Rich && OnCaretLine && (!ColorStep || ColorStep->Finished()))
            OnCaretLine(textCursor().blockNumber() + 1);
    });
}

void TTextBox::SetWordWrap(bool On)
{
    setLineWrapMode(On ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(On ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}

void TTextBox::StartHighlighter(std::optional<TSyntaxDescription> Description)
{
    if (!Rich)
        return;
    delete ColorStep;
    ColorStep = new TBackgroundSyntaxHighlighter(this, std::move(Description));
}

bool TTextBox::FindNext(const QString& Text, bool MatchCase, bool WholeWord)
{
    QTextDocument::FindFlags Flags;
    if (MatchCase)
        Flags |= QTextDocument::FindCaseSensitively;
    if (WholeWord)
        Flags |= QTextDocument::FindWholeWords;
    const QTextCursor Found = document()->find(Text, SearchPosition, Flags);
    if (Found.isNull()) {
        QTextCursor Cursor = textCursor();
        Cursor.clearSelection();
        setTextCursor(Cursor);
        SearchPosition = 0;
        return false;
    }
    setTextCursor(Found);
    SearchPosition = Found.selectionEnd();
    return true;
}

void TTextBox::CopySelection(bool Colors)
{
    const QTextCursor Cursor = textCursor();
    if (!Cursor.hasSelection())
        return;
    auto* Data = new QMimeData;
    // The selection's own text has U+2029 between paragraphs; the clipboard gets line ends.
    QString Plain = Cursor.selectedText();
    Plain.replace(QChar::ParagraphSeparator, u'\n');
    Data->setText(Plain);
    if (Colors) {
        const int From = Cursor.selectionStart(), To = Cursor.selectionEnd();
        QString Html = QStringLiteral("<pre>");
        for (QTextBlock Block = document()->findBlock(From); Block.isValid() && Block.position() < To;
             Block = Block.next()) {
            const QString Line = Block.text();
            const int Begin = std::max(From - Block.position(), 0);
            const int End = std::min(To - Block.position(), int(Line.size()));
            int At = Begin;
            for (const QTextLayout::FormatRange& Range : Block.layout()->formats()) {
                const int RangeBegin = std::max(Range.start, At), RangeEnd = std::min(Range.start + Range.length, End);
                if (RangeBegin >= RangeEnd)
                    continue;
                Html += Line.mid(At, RangeBegin - At).toHtmlEscaped();
                Html += HtmlOfRange(Line.mid(RangeBegin, RangeEnd - RangeBegin), Range.format);
                At = RangeEnd;
            }
            if (At < End)
                Html += Line.mid(At, End - At).toHtmlEscaped();
            if (Block.position() + Block.length() <= To)
                Html += u'\n';
        }
        Data->setHtml(Html + QStringLiteral("</pre>"));
    }
    QApplication::clipboard()->setMimeData(Data);
}

bool TTextBox::event(QEvent* Event)
{
    if (Event->type() == QEvent::ShortcutOverride) {
        auto* Key = static_cast<QKeyEvent*>(Event);
        const bool CopyKey = Key->matches(QKeySequence::Copy) ||
                             (Key->key() == Qt::Key_Insert && Key->modifiers() == Qt::ControlModifier);
        if (CopyKey || (Key->key() == Qt::Key_F3 && Key->modifiers() == Qt::NoModifier && FindNextKey)) {
            Event->accept();
            return true;
        }
    }
    return QPlainTextEdit::event(Event);
}

void TTextBox::keyPressEvent(QKeyEvent* Event)
{
    if (Event->matches(QKeySequence::Copy) ||
        (Event->key() == Qt::Key_Insert && Event->modifiers() == Qt::ControlModifier)) {
        CopySelection(false);
        Event->accept();
        return;
    }
    if (Event->key() == Qt::Key_F3 && Event->modifiers() == Qt::NoModifier && FindNextKey && FindNextKey()) {
        Event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(Event);
}

const TLinkPosition* TTextBox::LinkUnder(const QPoint& Point) const
{
    if (!ColorStep)
        return nullptr;
    const QTextCursor Cursor = cursorForPosition(Point);
    // cursorForPosition gives the nearest gap; the character is the one whose box holds the point.
    const QRect Box = cursorRect(Cursor);
    const int Position = Point.x() < Box.left() ? Cursor.position() - 1 : Cursor.position();
    return ColorStep->LinkAt(Position);
}

void TTextBox::mouseMoveEvent(QMouseEvent* Event)
{
    viewport()->setCursor(LinkUnder(Event->pos()) ? Qt::PointingHandCursor : Qt::IBeamCursor);
    QPlainTextEdit::mouseMoveEvent(Event);
}

void TTextBox::mouseReleaseEvent(QMouseEvent* Event)
{
    QPlainTextEdit::mouseReleaseEvent(Event);
    if (Event->button() != Qt::LeftButton || textCursor().hasSelection())
        return;
    if (const TLinkPosition* Link = LinkUnder(Event->pos())) {
        QTextCursor Text(document());
        Text.setPosition(Link->Start);
        Text.setPosition(Link->Start + Link->Length, QTextCursor::KeepAnchor);
        OpenLink(Link->Prefix + Text.selectedText());
    }
}

void TTextBox::contextMenuEvent(QContextMenuEvent* Event)
{
    const bool Selected = textCursor().hasSelection();
    CopyItem->setEnabled(Selected);
    CopyTextAndSyntaxItem->setEnabled(Selected);
    PopupMenu->exec(Event->globalPos());
}

}  // namespace tavrolin
