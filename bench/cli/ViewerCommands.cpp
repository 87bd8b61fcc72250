// Viewer subcommands: the view the viewer chooses for a file, and the colouring of a text.
//   view FILE                          text, unicode, hex, image, metafile, directory or "error: MESSAGE"
//   highlight FILE [--syntax FOLDER]   one span a line: line, column, length, kind (tab-separated)
//   view-timings FILE                  time to show a file in a 1024x768 viewer window, to colour it
//                                      completely, and the longest stall of the window meanwhile
//   hex-timings FILE [REPAINTS]        hex view: first paint and repaints after page steps
#include "BenchCommand.h"

#include "imaging/ImageLoaders.h"
#include "platform/Exceptions.h"
#include "streams/Streams.h"
#include "viewer/SyntaxColoring.h"
#include "viewer/TextDecoding.h"
#include "viewer/ViewChoice.h"
#include "viewer/FileView.h"
#include "viewer/HexView.h"
#include "viewer/TextView.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTimer>

#include <algorithm>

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

// Records the longest time between two delivered events.
class TEventGaps : public QObject {
public:
    TEventGaps() { Clock.start(); }
    double LongestMs = 0;

protected:
    bool eventFilter(QObject*, QEvent*) override
    {
        LongestMs = std::max(LongestMs, Clock.nsecsElapsed() / 1e6);
        Clock.restart();
        return false;
    }

private:
    QElapsedTimer Clock;
};

// The widget painted once, at once, into the window's backing store.
void Paint(QWidget& Window)
{
    Window.repaint();
}

int RunViewTimings(const std::vector<std::string>& Arguments)
{
    if (Arguments.size() != 1)
        throw Exception("usage: view-timings FILE");
    TFileViewForm Form(nullptr);
    Form.setAttribute(Qt::WA_DeleteOnClose, false);
    Form.resize(1024, 768);
    Form.show();
    QApplication::processEvents();
    QElapsedTimer Clock;
    Clock.start();
    Form.Frame->ShowFile(Arguments[0]);
    const double ShownMs = Clock.nsecsElapsed() / 1e6;
    Paint(Form);
    const double FirstPaintMs = Clock.nsecsElapsed() / 1e6;
    // Colouring runs on idle steps. The stall is the longest time between two events the
    // loop delivers (a 1 ms timer keeps events coming), so it covers idle steps and paints.
    double LongestStallMs = 0, ColouredMs = FirstPaintMs;
    TTextBox* Box = Form.Frame->TextBox();
    if (Box && Box->Highlighter()) {
        TEventGaps Gaps;
        QTimer Tick;
        Tick.setInterval(1);
        Tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&Tick, &QTimer::timeout, [&] {
            if (!Box->Highlighter() || Box->Highlighter()->Finished())
                QApplication::exit(0);
        });
        Tick.start();
        qApp->installEventFilter(&Gaps);
        QApplication::exec();
        qApp->removeEventFilter(&Gaps);
        LongestStallMs = Gaps.LongestMs;
        ColouredMs = Clock.nsecsElapsed() / 1e6;
    }
    std::printf("kind %s\nshow_ms %.2f\nfirst_paint_ms %.2f\ncoloured_ms %.2f\nlongest_stall_ms %.2f\n",
                ViewChoiceWord(ChooseView(Arguments[0])).c_str(), ShownMs, FirstPaintMs, ColouredMs, LongestStallMs);
    return 0;
}

int RunHexTimings(const std::vector<std::string>& Arguments)
{
    if (Arguments.empty() || Arguments.size() > 2)
        throw Exception("usage: hex-timings FILE [REPAINTS]");
    const int Repaints = Arguments.size() > 1 ? std::max(1, std::stoi(Arguments[1])) : 200;
    TFileViewForm Form(nullptr);
    Form.setAttribute(Qt::WA_DeleteOnClose, false);
    Form.resize(1024, 768);
    Form.show();
    QApplication::processEvents();
    QElapsedTimer Clock;
    Clock.start();
    Form.Frame->ShowFile(Arguments[0]);
    if (Form.Frame->ViewKind() != vkHex)
        Form.Frame->HexViewAction->trigger();
    THexView* Hex = Form.Frame->HexView();
    Paint(*Hex->viewport());
    const double FirstPaintMs = Clock.nsecsElapsed() / 1e6;
    double Total = 0, Longest = 0;
    std::vector<double> Times;
    for (int I = 0; I < Repaints; ++I) {
        // Alternately a page down and a jump, so each paint reads fresh lines.
        Hex->SetTopLine(I % 2 ? Hex->TopLine() + uint64_t(Hex->VisibleLines()) : Hex->MaxTopLine() / Repaints * uint64_t(I));
        Clock.restart();
        Paint(*Hex->viewport());
        const double Ms = Clock.nsecsElapsed() / 1e6;
        Total += Ms;
        Longest = std::max(Longest, Ms);
        Times.push_back(Ms);
    }
    std::sort(Times.begin(), Times.end());
    Hex->SetTopLine(Hex->MaxTopLine());
    Clock.restart();
    Paint(*Hex->viewport());
    const double LastMs = Clock.nsecsElapsed() / 1e6;
    std::printf("lines %llu\nfirst_paint_ms %.3f\nrepaint_mean_ms %.3f\nrepaint_median_ms %.3f\nrepaint_p95_ms %.3f\n"
                "repaint_max_ms %.3f\nlast_line_paint_ms %.3f\n",
                (unsigned long long)Hex->LineCount(), FirstPaintMs, Total / Repaints, Times[Times.size() / 2],
                Times[Times.size() * 95 / 100], Longest, LastMs);
    return 0;
}

const TBenchCommandRegistrar ViewTimings("view-timings", "FILE", RunViewTimings, true);
const TBenchCommandRegistrar HexTimings("hex-timings", "FILE [REPAINTS]", RunHexTimings, true);
const TBenchCommandRegistrar View("view", "FILE", RunView);
const TBenchCommandRegistrar Highlight("highlight", "FILE [--syntax FOLDER]", RunHighlight);

}  // namespace
}  // namespace tavrolin::bench
