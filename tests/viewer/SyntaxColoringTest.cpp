#include "support/TempDir.h"
#include "viewer/SyntaxColoring.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace tavrolin {
namespace {

// "kind@column+length" for every span of every line (1-based columns).
std::vector<std::string> Spans(TLineColorer& Colorer, const QStringList& Lines)
{
    std::vector<std::string> Out;
    for (qsizetype Line = 0; Line < Lines.size(); ++Line)
        for (const TColorSpan& Span : Colorer.ColorLine(Lines[Line]))
            Out.push_back(std::to_string(Line + 1) + ":" + SpanKindName(Span.Kind) + "@" +
                          std::to_string(Span.Start + 1) + "+" + std::to_string(Span.Length));
    return Out;
}

TSyntaxDescription Pascal()
{
    return TSyntaxDescription::FromText(QStringLiteral("KeyWords=begin end \"in out\",var\n"
                                                       "CommentStart={ (* //\nCommentEnd=} *)\n"
                                                       "StringDelimiters='\nDelimiters=;:(){}*/=\n"));
}

TEST(SyntaxDescription, ListsWithQuotesAndCase)
{
    EXPECT_EQ(SplitSyntaxList(QStringLiteral("a, b  \"c d,e\" ,f")), (QStringList{"a", "b", "c d,e", "f"}));
    const TSyntaxDescription Rules = Pascal();
    EXPECT_EQ(Rules.Keywords, (QStringList{"begin", "end", "in out", "var"}));
    EXPECT_TRUE(Rules.IsKeyword(u"BEGIN"));
    const auto Exact = TSyntaxDescription::FromText(QStringLiteral("keywords=If\ncasesensitive=1"));
    EXPECT_TRUE(Exact.IsKeyword(u"If"));
    EXPECT_FALSE(Exact.IsKeyword(u"if"));
}

TEST(SyntaxColoring, CommentMarkersPairByPosition)
{
    TLineColorer Colorer(Pascal());
    EXPECT_EQ(Spans(Colorer, {"a {x} b (*y*) c // z"}),
              (std::vector<std::string>{"1:comment@3+3", "1:comment@9+5", "1:comment@17+4"}));
}

TEST(SyntaxColoring, BlockCommentRunsAcrossLines)
{
    TLineColorer Colorer(Pascal());
    EXPECT_EQ(Spans(Colorer, {"begin (* one", "two", "", "three *) end", "begin"}),
              (std::vector<std::string>{"1:keyword@1+5", "1:comment@7+6", "2:comment@1+3", "4:comment@1+8",
                                        "4:keyword@10+3", "5:keyword@1+5"}));
}

TEST(SyntaxColoring, KeywordsWithAndWithoutCase)
{
    TLineColorer AnyCase(Pascal());
    EXPECT_EQ(Spans(AnyCase, {"BEGIN x:=Var; beginning"}),
              (std::vector<std::string>{"1:keyword@1+5", "1:keyword@10+3"}));
    TLineColorer Exact(TSyntaxDescription::FromText(QStringLiteral("KeyWords=int\nCaseSensitive=1\nDelimiters=;")));
    EXPECT_EQ(Spans(Exact, {"int INT Int;int"}), (std::vector<std::string>{"1:keyword@1+3", "1:keyword@13+3"}));
}

TEST(SyntaxColoring, StringsTakeTheWordBeforeThem)
{
    TLineColorer Colorer(Pascal());
    // A word directly before the delimiter is part of the string; a comment marker inside is not.
    EXPECT_EQ(Spans(Colorer, {"x := abc'd { e' end 'open"}),
              (std::vector<std::string>{"1:string@6+10", "1:keyword@17+3"}));
}

TEST(SyntaxColoring, XmlStyleTagsAndComments)
{
    TLineColorer Colorer(TSyntaxDescription::FromText(
        QStringLiteral("XMLStyleKeywords=1\nCommentStart=<!--\nCommentEnd=-->\nStringDelimiters=\"\nDelimiters=>=")));
    EXPECT_EQ(Spans(Colorer, {"<a href=\"x\">t</a> <!-- c", "d --> <br>"}),
              (std::vector<std::string>{"1:keyword@1+3", "1:string@9+3", "1:keyword@12+1", "1:keyword@14+4",
                                        "1:comment@19+6", "2:comment@1+5", "2:keyword@7+4"}));
}

TEST(SyntaxColoring, LinksWithAndWithoutDescription)
{
    struct TCase {
        const char* Line;
        std::vector<std::pair<QString, QString>> Links;  // text, prefix
    };
    const TCase Cases[] = {
        {"see www.example x", {}},
        {"see www.example.com x", {{"www.example.com", "http://"}}},
        {"(https://a.b/c?d) and ftp://host", {{"https://a.b/c?d", ""}, {"ftp://host", ""}}},
        {"http:// alone", {}},
        {"mail me.too@host.org now", {{"me.too@host.org", "mailto:"}}},
        {"@nobody and a@b", {}},
        {"<a href=\"http://x.y\">", {{"http://x.y", ""}}},
    };
    for (const TCase& Case : Cases) {
        const QString Line = QString::fromUtf8(Case.Line);
        std::vector<std::pair<QString, QString>> Found;
        for (const TLinkSpan& Link : FindLinks(Line))
            Found.emplace_back(Line.mid(Link.Start, Link.Length), Link.Prefix);
        EXPECT_EQ(Found, Case.Links) << Case.Line;
    }
    TLineColorer LinksOnly(std::nullopt);
    EXPECT_EQ(Spans(LinksOnly, {"x http://a.b"}), (std::vector<std::string>{"1:link@3+10"}));
    EXPECT_TRUE(IsOpenableLink(QStringLiteral("mailto:a@b")));
    EXPECT_FALSE(IsOpenableLink(QStringLiteral("file:///etc/passwd")));
    EXPECT_FALSE(IsOpenableLink(QStringLiteral("javascript:alert(1)")));
}

// A line as long as the colored text may be, full of near-links: each is looked at once,
// and a later prefix still wins over an earlier one of another kind.
TEST(FindLinks, AHugeLineOfNearLinksKeepsThePrefixOrder)
{
    const int Count = 30000;
    const QString Near = QStringLiteral("a@ www.b ").repeated(Count);
    EXPECT_TRUE(FindLinks(Near).empty());
    const QString Line = Near + QStringLiteral("www.c.d http://e");
    const std::vector<TLinkSpan> Links = FindLinks(Line);
    ASSERT_EQ(Links.size(), 1u);
    EXPECT_EQ(Line.mid(Links[0].Start, Links[0].Length), QStringLiteral("http://e"));
}

TEST(SyntaxColoring, AliasListAndShippedDescriptions)
{
    test::TTempDir Folder;
    Folder.WriteFile("AliasList.ini", "pas=Pascal\r\nBAD=../secret\n");
    Folder.WriteFile("Pascal", "KeyWords=begin\n");
    Folder.WriteFile("TXT", "KeyWords=plain\n");
    const TSyntaxFolders Custom = TSyntaxFolders::Custom(Folder.Path().string());
    ASSERT_TRUE(FindSyntaxDescription(Custom, QStringLiteral("PAS")));
    EXPECT_TRUE(FindSyntaxDescription(Custom, QStringLiteral("PAS"))->IsKeyword(u"BEGIN"));
    EXPECT_TRUE(FindSyntaxDescription(Custom, QStringLiteral("txt")));  // no alias: the extension itself
    EXPECT_FALSE(FindSyntaxDescription(Custom, QStringLiteral("BAD")));
    EXPECT_FALSE(FindSyntaxDescription(Custom, QStringLiteral("NONE")));
    // A FIFO under a description's name is refused at once instead of waited on.
    ASSERT_EQ(::mkfifo((Folder.Path() / "LOG").c_str(), 0600), 0);
    EXPECT_FALSE(FindSyntaxDescription(Custom, QStringLiteral("LOG")));

    // Every alias of the shipped list names a shipped file, and each file reads.
    const std::string Data = TAVROLIN_SOURCE_DIR "/data/";
    const TSyntaxFolders Shipped{Data + "Syntax/", Data + "AliasList.ini"};
    for (const char* Extension : {"CPP", "H", "PAS", "PY", "SH", "XML", "HTML", "INI", "JSON", "MD", "CMAKE"})
        EXPECT_TRUE(FindSyntaxDescription(Shipped, QString::fromLatin1(Extension))) << Extension;
    TLineColorer Cpp(FindSyntaxDescription(Shipped, QStringLiteral("CPP")));
    EXPECT_EQ(Spans(Cpp, {"int x = 1; /* a */ return \"s\"; // c"}),
              (std::vector<std::string>{"1:keyword@1+3", "1:comment@12+7", "1:keyword@20+6", "1:string@27+3",
                                        "1:comment@32+4"}));
}

}  // namespace
}  // namespace tavrolin
