// Panel subcommands: listing a folder through the file list's model, without a window.
//   list DIR [--sort name|size|type|modified] [--reverse] [--hidden] [--filter TEXT]
//                           (DIR may be a ZIP, RAR or FTP location: the container is listed)
//   list-timings DIR        re-sort, mark-all and memory figures of one listing
//   list-refresh DIR COUNT  change, create and delete COUNT files each; time to the merged refresh
#include "BenchCommand.h"

#include "containers/ContainerOpener.h"
#include "panels/DirChangeNotify.h"
#include "panels/FileListModel.h"
#include "platform/Exceptions.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

namespace tavrolin::bench {
namespace {

TFileListColumn ParseSortColumn(const std::string& Text)
{
    if (Text == "name")
        return lcName;
    if (Text == "size")
        return lcSize;
    if (Text == "type")
        return lcType;
    if (Text == "modified")
        return lcModified;
    throw Exception("unknown sort column \"" + Text + "\" (name, size, type or modified)");
}

int RunList(const std::vector<std::string>& Arguments)
{
    std::string Folder;
    TFileListColumn SortBy = lcName;
    bool Reverse = false, Hidden = false;
    QString Filter;
    for (size_t I = 0; I < Arguments.size(); ++I) {
        const std::string& Word = Arguments[I];
        if (Word == "--sort" && I + 1 < Arguments.size())
            SortBy = ParseSortColumn(Arguments[++I]);
        else if (Word == "--reverse")
            Reverse = true;
        else if (Word == "--hidden")
            Hidden = true;
        else if (Word == "--filter" && I + 1 < Arguments.size())
            Filter = QString::fromStdString(Arguments[++I]);
        else if (Folder.empty() && Word.rfind("--", 0) != 0)
            Folder = Word;
        else
            throw Exception("unexpected argument \"" + Word + "\"");
    }
    if (Folder.empty())
        throw Exception("usage: list DIR [--sort name|size|type|modified] [--reverse] [--hidden] [--filter TEXT]");

    TFileListModel Model;
    Model.SetListColumns({lcSize, lcType, lcModified, lcAttributes});
    Model.GetDetailedFileInfo = false;
    QElapsedTimer Clock;
    Clock.start();
    Model.IncludeHiddenFiles = Hidden;
    Model.SetSortBy(SortBy);
    Model.SetReverseSort(Reverse);
    Model.SetNameFilter(Filter);
    // As a panel with "Only show filter matches": files that miss go, folders stay.
    Model.OnlyShowFilterMatch = !Filter.isEmpty();
    if (!ListIfContainerLocation(Folder, Model))
        Model.LoadDirectory(Folder, false);
    const qint64 ListNanoseconds = Clock.nsecsElapsed();

    std::string Output;
    Output.reserve(size_t(Model.Count()) * 80);
    for (int Row = 0; Row < Model.Count(); ++Row) {
        TFileEntry& Entry = *Model.Entry(Row);
        Model.ResolveEntry(Entry);
        Output += Entry.Name;
        for (TFileListColumn Column : {lcSize, lcType, lcModified, lcAttributes}) {
            Output += '\t';
            Output += Model.CellText(Entry, Column).toStdString();
        }
        Output += '\n';
    }
    std::fwrite(Output.data(), 1, Output.size(), stdout);
    std::fprintf(stderr, "list: %d rows, %.1f ms from listing to sorted model, %.1f ms with the texts\n",
                 Model.Count(), ListNanoseconds / 1e6, Clock.nsecsElapsed() / 1e6);
    return 0;
}

long ResidentKilobytes()
{
    std::ifstream Status("/proc/self/status");
    std::string Line;
    while (std::getline(Status, Line))
        if (Line.rfind("VmRSS:", 0) == 0)
            return std::stol(Line.substr(6));
    return 0;
}

int RunTimings(const std::vector<std::string>& Arguments)
{
    if (Arguments.size() != 1)
        throw Exception("usage: list-timings DIR");
    const long Before = ResidentKilobytes();
    auto Model = std::make_unique<TFileListModel>();
    QElapsedTimer Clock;
    Clock.start();
    Model->LoadDirectory(Arguments[0], true);
    const double LoadMs = Clock.nsecsElapsed() / 1e6;
    const long After = ResidentKilobytes();
    size_t NameBytes = 0;
    for (int Row = 0; Row < Model->Count(); ++Row)
        NameBytes += Model->Entry(Row)->Name.size() > 15 ? Model->Entry(Row)->Name.size() + 1 : 0;
    const int Rows = Model->Count();

    QItemSelectionModel Selection(Model.get());
    Selection.setCurrentIndex(Model->index(Rows / 2, 0), QItemSelectionModel::NoUpdate);
    Clock.restart();
    Model->SetSortBy(lcSize);
    const double BySizeMs = Clock.nsecsElapsed() / 1e6;
    Clock.restart();
    Model->SetSortBy(lcName);
    const double ByNameMs = Clock.nsecsElapsed() / 1e6;
    Clock.restart();
    Model->SetReverseSort(true);
    const double ReverseMs = Clock.nsecsElapsed() / 1e6;

    Model->CheckBoxes = true;
    Clock.restart();
    Model->SetAllChecked(true);
    const double CheckAllMs = Clock.nsecsElapsed() / 1e6;
    Model->CheckBoxes = false;
    Clock.restart();
    Selection.select(QItemSelection(Model->index(0, 0), Model->index(Rows - 1, Model->columnCount() - 1)),
                     QItemSelectionModel::Select);
    const double SelectAllMs = Clock.nsecsElapsed() / 1e6;

    std::printf("rows\t%d\nload_ms\t%.1f\nresort_size_ms\t%.1f\nresort_name_ms\t%.1f\nreverse_ms\t%.1f\n"
                "check_all_ms\t%.1f\nselect_all_ms\t%.1f\nbytes_per_row_beyond_names\t%.0f\n",
                Rows, LoadMs, BySizeMs, ByNameMs, ReverseMs, CheckAllMs, SelectAllMs,
                Rows ? ((After - Before) * 1024.0 - double(NameBytes)) / Rows : 0.0);
    return 0;
}

// Receives the watcher's events in the main thread and times the refresh they start.
class TRefreshProbe : public QObject {
public:
    TFileListModel Model;
    std::unique_ptr<TDirChangeNotify> Watcher;
    std::chrono::steady_clock::time_point LastChange{};
    std::atomic<bool> ChangesDone{false};
    int ExpectedRows = 0;
    double LongestMergeMs = 0;
    int Refreshes = 0;

    bool event(QEvent* Event) override
    {
        if (Event->type() != TDirChangeEvent::EventType)
            return QObject::event(Event);
        if (Watcher && Watcher->IsFrom(*static_cast<TDirChangeEvent*>(Event)))
            Model.StartBackgroundRefresh();
        return true;
    }
};

int RunRefresh(const std::vector<std::string>& Arguments)
{
    if (Arguments.size() != 2)
        throw Exception("usage: list-refresh DIR COUNT");
    const std::string Folder = Arguments[0];
    const int Changes = std::stoi(Arguments[1]);
    TRefreshProbe Probe;
    Probe.Watcher = std::make_unique<TDirChangeNotify>(&Probe, Folder, 1000);
    Probe.Model.LoadDirectory(Folder, true);
    const int Before = Probe.Model.Count();
    if (Before < Changes * 2 + 1)
        throw Exception("the folder needs at least " + std::to_string(Changes * 2) + " files");
    std::vector<std::string> Names;
    for (int Row = 1; Row <= Changes * 2; ++Row)
        Names.push_back(Probe.Model.Entry(Row)->Name);
    Probe.ExpectedRows = Before;

    QObject::connect(&Probe.Model, &TFileListModel::RefreshFinished, [&](const TRefreshResult& Result) {
        ++Probe.Refreshes;
        Probe.LongestMergeMs = std::max(Probe.LongestMergeMs, Result.MergeMilliseconds);
        if (Probe.ChangesDone && Probe.Model.Count() == Probe.ExpectedRows && Probe.Model.RowByName("bench-new-0", false) >= 0) {
            const double Latency =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Probe.LastChange).count();
            std::printf("refreshes\t%d\nlatency_after_last_change_ms\t%.0f\nlongest_merge_ms\t%.1f\n", Probe.Refreshes,
                        Latency, Probe.LongestMergeMs);
            QCoreApplication::quit();
        }
    });
    std::thread Changer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        for (int I = 0; I < Changes; ++I) {
            std::ofstream(Folder + "/" + Names[size_t(I)], std::ios::app) << "changed";
            std::ofstream(Folder + "/bench-new-" + std::to_string(I)) << "new";
            std::remove((Folder + "/" + Names[size_t(Changes + I)]).c_str());
        }
        Probe.LastChange = std::chrono::steady_clock::now();
        Probe.ChangesDone = true;
    });
    QTimer::singleShot(20000, [] {
        std::fprintf(stderr, "list-refresh: no complete refresh within 20 s\n");
        QCoreApplication::exit(1);
    });
    const int Result = QCoreApplication::exec();
    Changer.join();
    return Result;
}

const TBenchCommandRegistrar ListCommand("list", "DIR [--sort name|size|type|modified] [--reverse] [--hidden] [--filter TEXT]", RunList);
const TBenchCommandRegistrar TimingsCommand("list-timings", "DIR", RunTimings);
const TBenchCommandRegistrar RefreshCommand("list-refresh", "DIR COUNT", RunRefresh);

}  // namespace
}  // namespace tavrolin::bench
