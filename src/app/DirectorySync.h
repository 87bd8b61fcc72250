#pragma once
// Synchronising directories: makes the destination a copy of the source. Changed and
// new files are copied, entries that the source does not have go to the trash,
// optionally through all subdirectories. Every action is a log line; failures are
// collected and the run goes on.
//
// Safety: links are entries of their own and are never followed (a link to a folder is
// copied as a link); the destination may not be the source, lie inside it or hold it;
// a copy is written under a temporary name and renamed into place only when complete,
// keeping mode and times, so a second run finds nothing to do; nothing is deleted
// permanently: an entry the trash refuses stays and is reported.
//
// No windows here: the main window's command and the bench subcommand share this core.

#include <cstdint>
#include <string>
#include <vector>

namespace tavrolin {

// Receives the log and the progress of a synchronisation.
class TSyncEvents {
public:
    virtual ~TSyncEvents() = default;
    virtual void LogLine(const std::string& Line) = 0;
    // The folder pair in work; may raise EAbort to stop.
    virtual void Progress(const std::string& Label) { (void)Label; }
    // Called between entries; may raise EAbort.
    virtual void CheckAbort() {}
};

struct TSyncOutcome {
    int Updated = 0;
    int Deleted = 0;
    std::uint64_t BytesCopied = 0;
    std::int64_t ElapsedMs = 0;
    std::vector<std::string> Errors;
    std::string Summary;  // "%d file%s updated and %d deleted."
};

// Raises Exception when Destination is Source or either lies inside the other.
void CheckSyncFolders(const std::string& Source, const std::string& Destination);

// The whole run: the folder check, the synchronisation, an empty line, the speed line
// when it means something, and the summary line last. Source and Destination are
// absolute folders (a trailing "/" is optional).
TSyncOutcome SynchronizeDirectories(const std::string& Source, const std::string& Destination,
                                    bool IncludeSubdirectories, TSyncEvents& Events);

// The question before a run.
std::string SyncQuestion(const std::string& Source, const std::string& Destination);
// The closing message: the summary, then the first 20 errors and "..." when there were
// more.
std::string SyncReport(const TSyncOutcome& Outcome);

}  // namespace tavrolin
