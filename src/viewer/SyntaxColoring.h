#pragma once
// The colouring of a text line by line: keywords, strings and comments after a
// TSyntaxDescription, and web and e-mail links. Plain data out (spans), so the text box,
// the bench tool and the tests share it. A block comment carries from one line into the
// next through TLineColorer's state, so lines are coloured in order.

#include "viewer/SyntaxDescription.h"

#include <optional>
#include <vector>

namespace tavrolin {

enum class TSpanKind { skKeyword, skComment, skString, skLink };

struct TColorSpan {
    int Start = 0;   // 0-based character in the line
    int Length = 0;
    TSpanKind Kind = TSpanKind::skKeyword;
};

struct TLinkSpan {
    int Start = 0;  // 0-based character in the line
    int Length = 0;
    QString Prefix;  // put in front when the link is opened: "http://", "mailto:" or empty
};

class TLineColorer {
public:
    explicit TLineColorer(std::optional<TSyntaxDescription> Description);

    // The spans of the next line, in text order (links included, coloured as links).
    std::vector<TColorSpan> ColorLine(const QString& Line, std::vector<TLinkSpan>* Links = nullptr);
    bool HasDescription() const { return Description.has_value(); }

private:
    void ColorSyntax(const QString& Line, std::vector<TColorSpan>& Spans);

    std::optional<TSyntaxDescription> Description;
    int OpenComment = -1;
    bool InTag = false;
};

// The links of one line.
std::vector<TLinkSpan> FindLinks(const QString& Line);

// Only these schemes are ever opened from a link.
bool IsOpenableLink(const QString& Url);

const char* SpanKindName(TSpanKind Kind);

}  // namespace tavrolin
