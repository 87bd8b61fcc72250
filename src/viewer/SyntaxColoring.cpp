#include "viewer/SyntaxColoring.h"

#include <algorithm>
#include <iterator>

namespace tavrolin {

TLineColorer::TLineColorer(std::optional<TSyntaxDescription> Rules) : Description(std::move(Rules)) {}

// Positions below are 1-based as in the rules: At(B) is the character B, and B = length
// + 1 is the line end, which counts as a delimiter.
void TLineColorer::ColorSyntax(const QString& Line, std::vector<TColorSpan>& Spans)
{
    const TSyntaxDescription& Rules = *Description;
    const int Length = int(Line.size());
    auto At = [&](int B) { return Line[B - 1]; };
    auto Color = [&](int From, int To, TSpanKind Kind) {
        From = std::max(From, 1);
        To = std::min(To, Length);
        if (From <= To)
            Spans.push_back({From - 1, To - From + 1, Kind});
    };
    auto EndsAt = [&](const QString& Marker, int B) {
        const int Size = int(Marker.size());
        return Size > 0 && B >= Size && QStringView(Line).mid(B - Size, Size) == Marker;
    };
    const int PairedCount = int(Rules.CommentEnd.size());
    int C = 1;
    QChar Quote;
    bool InString = false;
    for (int B = 1; B <= Length + 1; ++B) {
        const bool LineEnd = B > Length;
        const QChar Ch = LineEnd ? QChar() : At(B);
        if (OpenComment >= 0) {
            if (LineEnd)
                break;
            const QString End = OpenComment < PairedCount ? Rules.CommentEnd[OpenComment] : QString();
            const bool Closes = (End.size() == 1 && Ch == End[0]) || (End.size() == 2 && EndsAt(End, B)) ||
                                (InTag && PairedCount > 0 && EndsAt(Rules.CommentEnd[0], B));
            if (Closes) {
                Color(C, B, TSpanKind::skComment);
                OpenComment = -1;
                InTag = false;
                C = B + 1;
            }
            continue;
        }
        if (InString) {
            if (!LineEnd && Ch == Quote) {
                Color(C, B, TSpanKind::skString);
                InString = false;
                C = B + 1;
            }
            continue;
        }
        if (!LineEnd && Rules.XMLStyle && Ch == u'<') {
            InTag = true;
            if (!Rules.CommentStart.isEmpty() && QStringView(Line).mid(B - 1).startsWith(Rules.CommentStart[0]))
                OpenComment = 0;
            C = B;
            continue;
        }
        if (!LineEnd && Rules.IsStringDelimiter(Ch)) {
            Quote = Ch;
            InString = true;
            continue;
        }
        if (!LineEnd && !Rules.IsDelimiter(Ch))
            continue;
        if (InTag) {
            Color(C, B, TSpanKind::skKeyword);
            InTag = false;
        } else if (Rules.XMLStyle && Ch == u'>') {
            Color(B, B, TSpanKind::skKeyword);
        } else if (C < B && Rules.IsKeyword(QStringView(Line).mid(C - 1, B - C))) {
            Color(C, B - 1, TSpanKind::skKeyword);
        }
        if (LineEnd)
            break;
        int Marker = int(Rules.CommentStart.indexOf(QString(Ch)));
        int MarkerStart = B;
        if (Marker < 0 && B >= 2) {
            Marker = int(Rules.CommentStart.indexOf(Line.mid(B - 2, 2)));
            MarkerStart = B - 1;
        }
        if (Marker < 0) {
            C = B + 1;
        } else if (Marker < PairedCount) {
            OpenComment = Marker;
            C = MarkerStart;
        } else {
            Color(MarkerStart, Length, TSpanKind::skComment);
            return;
        }
    }
    if (OpenComment >= 0) {
        Color(C, Length, TSpanKind::skComment);
        if (OpenComment >= PairedCount)
            OpenComment = -1;
    }
}

std::vector<TColorSpan> TLineColorer::ColorLine(const QString& Line, std::vector<TLinkSpan>* Links)
{
    std::vector<TColorSpan> Spans;
    if (Description)
        ColorSyntax(Line, Spans);
    for (const TLinkSpan& Link : FindLinks(Line)) {
        Spans.push_back({Link.Start, Link.Length, TSpanKind::skLink});
        if (Links)
            Links->push_back(Link);
    }
    std::stable_sort(Spans.begin(), Spans.end(),
                     [](const TColorSpan& A, const TColorSpan& B) { return A.Start < B.Start; });
    return Spans;
}

std::vector<TLinkSpan> FindLinks(const QString& Line)
{
    struct TPrefix {
        QLatin1StringView Text;
        int MinimumDots;
        QLatin1StringView Opened;
    };
    static const TPrefix Prefixes[] = {{QLatin1StringView("http://"), 0, QLatin1StringView()},
                                       {QLatin1StringView("https://"), 0, QLatin1StringView()},
                                       {QLatin1StringView("ftp://"), 0, QLatin1StringView()},
                                       {QLatin1StringView("www."), 2, QLatin1StringView("http://")}};
    auto Ends = [](QChar C) {
        return C == u'\t' || C == u' ' || C == u'"' || C == u'\'' || C == u')' || C == u'<' || C == u'>';
    };
    auto Mail = [](QChar C) { return C.isLetterOrNumber() || C == u'.' || C == u'_'; };
    std::vector<TLinkSpan> Links;
    const QString Lower = Line.toLower();
    const int Length = int(Lower.size());
    // Where each prefix occurs next (-1: nowhere more); searched again only once passed,
    // so a long line full of near-links is not scanned to its end at every step.
    int NextAt[std::size(Prefixes)];
    for (std::size_t Index = 0; Index < std::size(Prefixes); ++Index)
        NextAt[Index] = int(Lower.indexOf(Prefixes[Index].Text));
    int P = 0;
    while (P < Length) {
        int Start = -1, PrefixLength = 0, MinimumDots = 1;
        QString Opened;
        for (std::size_t Index = 0; Index < std::size(Prefixes); ++Index) {
            const TPrefix& Prefix = Prefixes[Index];
            if (NextAt[Index] >= 0 && NextAt[Index] < P)
                NextAt[Index] = int(Lower.indexOf(Prefix.Text, P));
            Start = NextAt[Index];
            if (Start >= 0) {
                PrefixLength = int(Prefix.Text.size());
                MinimumDots = Prefix.MinimumDots;
                Opened = Prefix.Opened;
                break;
            }
        }
        if (Start < 0) {
            const int At = int(Lower.indexOf(u'@', P));
            if (At < 0)
                break;
            Start = At;
            while (Start > 0 && Mail(Lower[Start - 1]))
                --Start;
            if (Start == At) {
                P = At + 1;
                continue;
            }
            Opened = QStringLiteral("mailto:");
        }
        int End = Start;
        int Dots = 0;
        while (End < Length && !Ends(Lower[End]))
            Dots += Lower[End++] == u'.';
        if (End - Start > PrefixLength && Dots >= MinimumDots)
            Links.push_back({Start, End - Start, Opened});
        P = std::max(End, Start + 1);
    }
    return Links;
}

bool IsOpenableLink(const QString& Url)
{
    const QString Lower = Url.toLower();
    for (const char* Scheme : {"http://", "https://", "ftp://", "mailto:"})
        if (Lower.startsWith(QLatin1StringView(Scheme)))
            return true;
    return false;
}

const char* SpanKindName(TSpanKind Kind)
{
    switch (Kind) {
    case TSpanKind::skKeyword:
        return "keyword";
    case TSpanKind::skComment:
        return "comment";
    case TSpanKind::skString:
        return "string";
    case TSpanKind::skLink:
        return "link";
    }
    return "";
}

}  // namespace tavrolin
