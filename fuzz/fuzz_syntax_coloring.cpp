// A syntax description file and a text to colour with it. The input is the description's
// text, a NUL, then the text's bytes (decoded as the viewer does: UTF-16 with a mark,
// else UTF-8 or Windows-1252). Every span must lie inside its line and be non-empty.
#include "viewer/SyntaxColoring.h"
#include "viewer/TextDecoding.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    using namespace tavrolin;
    const std::string_view Input(reinterpret_cast<const char*>(Data), Size);
    const std::size_t Split = Input.find('\0');
    const std::string_view Rules = Input.substr(0, Split);
    const std::string_view Bytes = Split == std::string_view::npos ? std::string_view() : Input.substr(Split + 1);
    TLineColorer Colorer(TSyntaxDescription::FromText(QString::fromUtf8(Rules.data(), qsizetype(Rules.size()))));
    const TViewChoice Choice =
        ChooseTextOrHex(reinterpret_cast<const unsigned char*>(Bytes.data()), Bytes.size(), Bytes.size());
    for (const QString& Line : SplitViewerLines(DecodeViewerText(Bytes, Choice.Encoding, true))) {
        std::vector<TLinkSpan> Links;
        for (const TColorSpan& Span : Colorer.ColorLine(Line, &Links))
            if (Span.Start < 0 || Span.Length <= 0 || Span.Start + Span.Length > Line.size())
                std::abort();
        for (const TLinkSpan& Link : Links)
            if (Link.Start < 0 || Link.Length <= 0 || Link.Start + Link.Length > Line.size())
                std::abort();
    }
    return 0;
}
