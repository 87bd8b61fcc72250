#include "viewer/BackgroundSyntaxHighlighter.h"

#include "ui/EventUtils.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

namespace tavrolin {

namespace {

// Lines per idle step at the least; more follow while the step is within its budget
// (2 ms keeps every turn of the loop, paint included, under a 16 ms frame; measured
// with tavrolin-bench view-timings on a 300,000-character source).
constexpr int LinesPerStep = 5;
constexpr int StepBudgetMs = 2;

}  // namespace

TBackgroundSyntaxHighlighter::TBackgroundSyntaxHighlighter(QPlainTextEdit* TextBox,
                                                           std::optional<TSyntaxDescription> Description)
    : QObject(TextBox), Box(TextBox), Colorer(std::move(Description))
{
    // Keywords are bold, except on a navy box, where bold is hard to see and they are light cyan.
    const QColor Base = Box->palette().color(QPalette::Base);
    if (Base == QColor(0, 0, 128))
        KeywordFormat.setForeground(QColor(208, 255, 255));
    else
        KeywordFormat.setFontWeight(QFont::Bold);
    StringFormat.setForeground(QColor(128, 90, 255));
    LinkFormat = StringFormat;
    LinkFormat.setFontUnderline(true);
    CommentFormat.setForeground(QColor(128, 128, 128));
    AddIdleHandler(this, [this](bool& Done) {
        if (Step(LinesPerStep, StepBudgetMs))
            Done = false;
    });
}

TBackgroundSyntaxHighlighter::~TBackgroundSyntaxHighlighter() = default;

QTextCharFormat TBackgroundSyntaxHighlighter::FormatOf(TSpanKind Kind) const
{
    switch (Kind) {
    case TSpanKind::skKeyword:
        return KeywordFormat;
    case TSpanKind::skComment:
        return CommentFormat;
    case TSpanKind::skString:
        return StringFormat;
    case TSpanKind::skLink:
        return LinkFormat;
    }
    return {};
}

bool TBackgroundSyntaxHighlighter::Step(int MinimumLines, int BudgetMs)
{
    if (Next < 0)
        return false;
    QTextDocument* Document = Box->document();
    QElapsedTimer Clock;
    Clock.start();
    QTextBlock Block = Document->findBlockByNumber(Next);
    const QTextBlock TopBlock = Box->cursorForPosition(QPoint(0, 0)).block();
    const int FirstShown = TopBlock.blockNumber();
    const int LastShown = Box->cursorForPosition(QPoint(0, Box->viewport()->height())).block().blockNumber();
    for (int Done = 0; Block.isValid() && (Done < MinimumLines || Clock.elapsed() < BudgetMs); ++Done) {
        std::vector<TLinkSpan> Links;
        const std::vector<TColorSpan> Spans = Colorer.ColorLine(Block.text(), &Links);
        for (const TLinkSpan& Link : Links)
            LinkList.push_back({Block.position() + Link.Start, Link.Length, Link.Prefix});
        if (!Spans.empty()) {
            QList<QTextLayout::FormatRange> Ranges;
            Ranges.reserve(qsizetype(Spans.size()));
            for (const TColorSpan& Span : Spans)
                Ranges.append({Span.Start, Span.Length, FormatOf(Span.Kind)});
            Block.layout()->setFormats(Ranges);
            // Only a line on screen is laid out and painted again now; one off screen
            // forgets its layout and gets the new formats when it is next shown.
            if (Block.blockNumber() >= FirstShown && Block.blockNumber() <= LastShown)
                Document->markContentsDirty(Block.position(), Block.length());
            else if (Block.layout()->lineCount() > 0)
                Block.layout()->clearLayout();
        }
        Block = Block.next();
        ++Next;
    }
    if (Block.isValid())
        return true;
    Next = -1;
    RemoveIdleHandler(this);
    if (OnFinished)
        OnFinished();
    return false;
}

const TLinkPosition* TBackgroundSyntaxHighlighter::LinkAt(int Position) const
{
    auto Found = std::upper_bound(LinkList.begin(), LinkList.end(), Position,
                                  [](int Value, const TLinkPosition& Link) { return Value < Link.Start; });
    if (Found == LinkList.begin())
        return nullptr;
    --Found;
    return Position < Found->Start + Found->Length ? &*Found : nullptr;
}

}  // namespace tavrolin
