#pragma once
// One copy or move of a panel's marked rows to a local destination, and one delete.
// Plain C++ on the file system: questions and progress go through the interfaces of
// OperationQuestions.h, so the same code runs in the panel, the tests and the bench tool.
//
// States of a copy (TCopyJob::Run with jkCopy):
//   jsCounting  sum the sizes below the marked directories (links are not followed), so
//               progress can run in kilobytes plus one unit per row
//   jsCopying   rows in list order; each row goes through CopyEntry:
//                 file       conflict? -> policy/question -> overwrite | skip | rename,
//                            then one copy (blocks of ChunkSize with their own progress
//                            and estimate when the file is that large)
//                 directory  merge into an existing one or create it, read the source
//                            folder completely, copy each entry, then give the created
//                            folder the source's time and mode
//   jsDone      stopwatch stopped; failures and the last error text are in the outcome
// States of a move (jkMove): jsMoving, rows in reverse list order through MoveEntry
// (one rename where possible, else copy, then remove the source once the copy is
// complete and closed), then jsDone.
// States of a delete (TDeleteJob): jsConfirming the directory and file questions,
// jsDeleting each row in reverse order, then jsDone.
// A cancel (EAbort) may come from any question or any progress check; the file being
// written is removed and the abort passes on. Finished files stay.
// Folders are walked by descriptor (platform/DirectoryWalk), so depth has no limit; the
// copy's rules (same file, temporary files, what is kept) are in docs/ARCHITECTURE.md,
// "Copy rules". Before anything is touched: a move whose source folder is the
// destination, and a folder row whose identity is the destination or above it, raise.

#include "panels/OperationQuestions.h"
#include "panels/OverwritePolicy.h"
#include "panels/PerformanceTimer.h"
#include "platform/DirectoryWalk.h"
#include "platform/Exceptions.h"
#include "platform/FileCopy.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace tavrolin {

constexpr std::uint64_t ChunkSize = 16 * 1024 * 1024;

struct TOperationItem {
    std::string Caption;          // the row's name, or its whole path in a full-path list
    bool IsDirectory = false;
    std::uint64_t Size = 0;       // of a file; directories are counted by the copy
    std::uint32_t FileTime = 0;   // DOS date-time, handed to the name mask
};

struct TOperationRequest {
    std::vector<TOperationItem> Items;  // in list order
    std::string SourceDirectory;        // ends with "/"; empty when captions are full paths
    std::string DestinationDirectory;   // ends with "/"
    std::string NameMask;               // empty for none
};

struct TOperationOutcome {
    std::vector<bool> Succeeded;  // per item: unmark the row (copy) or remove it (move, delete)
    int Failures = 0;
    std::string LastErrorText;    // delete: every failure's text, each after a line break
    std::uint64_t BytesCopied = 0;
    std::int64_t ElapsedMs = 0;
    bool MaskedNames = false;     // some row got a new name from the mask
};

// Calls the progress window at most about five times a second for the per-file
// steps; the large-file blocks report every time.
class TProgressGate {
public:
    explicit TProgressGate(TOperationProgress& Progress) : Progress(Progress) {}
    // Label and position, then the cancel check; EAbort when the user cancelled.
    void Step(const std::string& Label, std::int64_t Position, bool Force = false);
    void CheckAbort();
    TOperationProgress& Window() { return Progress; }

private:
    TOperationProgress& Progress;
    std::chrono::steady_clock::time_point LastReport{};
};

// Status label line after a copy: "%.0n KB copied in %s, %.0n KB/s", or empty when the
// copy took 400 ms or less or copied 1024 bytes or less.
std::string SpeedSummary(std::uint64_t BytesCopied, std::int64_t ElapsedMs);

// "%d file%s could not be <Verb>" + line break + error text.
std::string FailureReport(int Failures, const std::string& Verb, const std::string& ErrorText);
// "<n> file<s> could not be <Verb>" for Verb "copied", "moved", "deleted" or "renamed".
std::string FailedFilesText(int Failures, const std::string& Verb);

class TCopyJob {
public:
    enum TJobKind : std::uint8_t { jkCopy, jkMove };

    TCopyJob(TJobKind Kind, TOperationRequest Request, TOperationQuestions& Questions, TOperationProgress& Progress);

    // Runs the whole operation. Errors that end it (a directory into itself, the same
    // folder) are raised; failures of single files are counted in the outcome.
    TOperationOutcome Run();

    // The answer mode at the end ("Yes to all" and the like), for the panel's field.
    TOverwriteMode OverwriteMode() const { return Policy.Mode; }

private:
    // An entry named within an open folder, with its path for texts.
    struct TSpot {
        const TDirectory& Folder;
        std::string Name;
        std::string Path;
        // Folder was made empty by this job and no mask can give two entries one name:
        // no name there is taken yet (one taken meanwhile still fails the no-replace link).
        bool InNewFolder = false;
        TSpot Inside(const TDirectory& Child, const std::string& ChildName, bool NewFolder) const
        {
            return {Child, ChildName, Path + "/" + ChildName, NewFolder};
        }
    };
    // Entries of a source folder with the target name each gets (mask counter per folder).
    struct TChild {
        std::string Source, Target;
        bool IsDirectory;
        bool Special;
        std::uint64_t Size;
    };

    std::string SourcePathOf(const TOperationItem& Item) const;
    std::string TargetNameOf(const TOperationItem& Item, int& MaskCounter);
    void CountDirectorySizes();
    void RunCopy();
    void RunMove();
    // Raises when a directory row would land inside itself or on itself.
    void CheckDirectoryRow(const TDirectory& SourceFolder, const std::string& Name) const;

    bool CopyEntry(const TSpot& Source, const TSpot& Target, bool IsDirectory, std::uint64_t Size);
    bool CopyDirectory(const TSpot& Source, const TSpot& Target);
    bool CopyFile(const TSpot& Source, const TSpot& Target, std::uint64_t Size);
    bool MoveEntry(const TSpot& Source, const TSpot& Target, bool IsDirectory);
    bool MoveDirectory(const TSpot& Source, const TSpot& Target);
    bool MoveFile(const TSpot& Source, const TSpot& Target);
    // Copies the data of one file, in blocks with their own progress when it is large.
    void CopyData(const TSpot& Source, const TDirectory& TargetFolder, const std::string& TargetName, bool Replace,
                  std::uint64_t Size);
    std::vector<TChild> ChildrenOf(const TDirectory& Source, const std::string& SourcePath);
    // Copies or moves each child through CopyEntry or MoveEntry; special files and
    // (for a move) mount points fail on their own. False when any child failed.
    bool TransferChildren(const TSpot& Source, const TSpot& Target, TJobKind Way, bool TargetIsNew);
    // True (after counting the failure) when Source is a folder already being copied
    // further up: a bind mount of a folder inside itself.
    bool EntersItself(const TFileStatus& Source, const std::string& Path);

    void Fail(const std::string& ErrorText, int Count = 1);
    void UpdateMainBar();

    TJobKind Kind;
    TOperationRequest Request;
    TOperationQuestions& Questions;
    TProgressGate Gate;
    TStopwatch Stopwatch;
    TOverwritePolicy Policy;
    TOperationOutcome Outcome;
    TDirectory Destination;
    TLinkedCopies Links;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> SourceChain;  // folders being copied
    bool SingleFile = false;
    bool CountShown = false;  // the label still says the sizes are being counted
    std::int64_t ItemsDone = 0;
    std::uint64_t BytesProcessed = 0;
};

class TDeleteJob {
public:
    // Recycle sends the rows to the trash; otherwise they are removed for good.
    TDeleteJob(TOperationRequest Request, bool Recycle, TOperationQuestions& Questions, TOperationProgress& Progress);
    TOperationOutcome Run();

private:
    TOperationRequest Request;
    bool Recycle;
    TOperationQuestions& Questions;
    TProgressGate Gate;
};

}  // namespace tavrolin
