// Viewer subcommands: the view the viewer chooses for a file, and the colouring of a text.
//   view FILE                          text, unicode, hex, image, metafile, directory or "error: MESSAGE"
//   highlight FILE [--syntax FOLDER]   one span a line: line, column, length, kind (tab-separated)
#include "BenchCommand.h"

#include "imaging/ImageLoaders.h"
#include "platform/Exceptions.h"
#include "streams/Streams.h"
#include "viewer/SyntaxColoring.h"
#include "viewer/TextDecoding.h"
#include "viewer/ViewChoice.h"

#include <cstdio>
#include <string>

namespace tavrolin::bench {
namespace {

int RunView(const std::vector<std::string>& Arguments)
{
    if (Arguments.size() != 1)
        throw Exception("usage: view FILE");
    const std::string Word = ViewChoiceWord(ChooseView(Arguments[0]));
    std::printf("%s\n", Word.c_str());
    return Word.rfind("error: ", 0) == 0 ? 1 : 0;
}

int RunHighlight(const std::vector<std::string>& Arguments)
{
    std::string File, Folder;
    bool CustomFolder = false;
    for (size_t I = 0; I < Arguments.size(); ++I) {
        if (Arguments[I] == "--syntax" && I + 1 < Arguments.size()) {
            Folder = Arguments[++I];
            CustomFolder = true;
        } else if (File.empty()) {
            File = Arguments[I];
        } else {
            throw Exception("unexpected argument \"" + Arguments[I] + "\"");
        }
    }
    if (File.empty())
        throw Exception("usage: highlight FILE [--syntax FOLDER]");
    const TViewChoice Choice = ChooseView(File);
    if (Choice.Kind == vkNone)
        throw Exception(Choice.Error);
    if (Choice.Kind != vkText)
        throw Exception("not shown as text: " + ViewChoiceWord(Choice));
    TFileStream Stream(File, faRead | faShareRead | faShareWrite);
    Stream.SetStrict(false);
    std::string Bytes(size_t(Stream.Size()), '\0');
    Bytes.resize(size_t(std::max<int64_t>(Stream.Read(Bytes.data(), int64_t(Bytes.size())), 0)));
    const TSyntaxFolders Folders = CustomFolder ? TSyntaxFolders::Custom(Folder) : TSyntaxFolders::Program();
    TLineColorer Colorer(FindSyntaxDescription(Folders, QString::fromStdString(GetFileExtension(File))));
    const QStringList Lines = SplitViewerLines(DecodeViewerText(Bytes, Choice.Encoding, true));
    std::string Out;
    for (qsizetype Line = 0; Line < Lines.size(); ++Line)
        for (const TColorSpan& Span : Colorer.ColorLine(Lines[Line]))
            Out += std::to_string(Line + 1) + '\t' + std::to_string(Span.Start + 1) + '\t' +
                   std::to_string(Span.Length) + '\t' + SpanKindName(Span.Kind) + '\n';
    std::fwrite(Out.data(), 1, Out.size(), stdout);
    return 0;
}

const TBenchCommandRegistrar View("view", "FILE", RunView);
const TBenchCommandRegistrar Highlight("highlight", "FILE [--syntax FOLDER]", RunHighlight);

}  // namespace
}  // namespace tavrolin::bench
