// tavrolin-bench auto-rename DIR MASK [NAME...]
// tavrolin-bench move-to-subfolders DIR MASK [NAME...]
// tavrolin-bench sync SOURCE DESTINATION [--top-level]
// tavrolin-bench compare-files A B
// The batch commands without windows: the renames print their undo script, the
// synchronisation its log (the summary line last). Failures go to standard error and
// make the exit code 1.
#include "BenchCommand.h"

#include "app/DirectoryCompare.h"
#include "app/DirectorySync.h"
#include "panels/BatchRename.h"
#include "panels/NameMask.h"
#include "panels/NaturalOrder.h"
#include "platform/DirectoryListing.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cstdio>

namespace tavrolin::bench {

namespace {

std::string FolderArgument(const std::string& Argument)
{
    std::string Folder = AbsolutePath(Argument, CurrentDirectory());
    if (Folder.empty() || Folder.back() != '/')
        Folder += '/';
    return Folder;
}

std::uint32_t DosTimeOf(std::int64_t UnixSeconds)
{
    return LocalSecondsToDosTime(UnixSeconds + LocalTimeOffsetSeconds(UnixSeconds));
}

// The named files of Folder, or all its files in the list's order (by name, numbers in
// natural order).
std::vector<TBatchFile> BatchFiles(const std::string& Folder, const std::vector<std::string>& Names)
{
    std::vector<TBatchFile> Files;
    if (!Names.empty()) {
        for (const std::string& Name : Names) {
            const TFileStatus Status = ReadFileStatus(Folder + Name);
            if (!Status.Exists())
                throw Exception("File not found: " + Folder + Name);
            const std::int64_t Seconds = Status.ModifiedNs / 1000000000;
            Files.push_back({Name, DosTimeOf(Seconds)});
        }
        return Files;
    }
    ListDirectoryItems(Folder, true, [&](const TDirectoryItem& Item) {
        if (!(Item.Attributes & faDirectory))
            Files.push_back({Item.Name, DosTimeOf(Item.ModifiedSeconds)});
    });
    std::sort(Files.begin(), Files.end(),
              [](const TBatchFile& A, const TBatchFile& B) { return NaturalCompare(A.Name, B.Name) < 0; });
    return Files;
}

int RunBatch(TBatchMode Mode, const std::vector<std::string>& Arguments)
{
    if (Arguments.size() < 2)
        throw Exception("expected DIR MASK [NAME...]");
    const std::string Folder = FolderArgument(Arguments[0]);
    const std::vector<TBatchFile> Files =
        BatchFiles(Folder, std::vector<std::string>(Arguments.begin() + 2, Arguments.end()));
    const TBatchResult Result = RunBatchRename(Mode, Folder, Files, Arguments[1]);
    std::fputs(BatchUndoScript(Mode, Folder, Arguments[1], Result).c_str(), stdout);
    if (Result.Failures == 0)
        return 0;
    std::fprintf(stderr, "%s\n", BatchFailureMessage(Mode, Result).c_str());
    return 1;
}

class TPrintedSync : public TSyncEvents {
public:
    void LogLine(const std::string& Line) override
    {
        std::fwrite(Line.data(), 1, Line.size(), stdout);
        std::fputc('\n', stdout);
    }
};

int RunSync(const std::vector<std::string>& Arguments)
{
    std::vector<std::string> Folders;
    bool TopLevel = false;
    for (const std::string& Argument : Arguments) {
        if (Argument == "--top-level")
            TopLevel = true;
        else if (Argument.rfind("--", 0) == 0)
            throw Exception("unknown option " + Argument);
        else
            Folders.push_back(Argument);
    }
    if (Folders.size() != 2)
        throw Exception("expected SOURCE DESTINATION [--top-level]");
    TPrintedSync Events;
    const TSyncOutcome Outcome =
        SynchronizeDirectories(FolderArgument(Folders[0]), FolderArgument(Folders[1]), !TopLevel, Events);
    std::fflush(stdout);
    if (Outcome.Errors.empty())
        return 0;
    for (const std::string& Error : Outcome.Errors)
        std::fprintf(stderr, "%s\n", Error.c_str());
    return 1;
}

const TBenchCommandRegistrar AutoRenameCommand("auto-rename", "DIR MASK [NAME...]", [](const std::vector<std::string>& Arguments) {
    return RunBatch(TBatchMode::bmAutoRename, Arguments);
});
const TBenchCommandRegistrar MoveToSubfoldersCommand("move-to-subfolders", "DIR MASK [NAME...]",
                                                     [](const std::vector<std::string>& Arguments) {
                                                         return RunBatch(TBatchMode::bmMoveToSubfolders, Arguments);
                                                     });
int RunCompareFiles(const std::vector<std::string>& Arguments)
{
    if (Arguments.size() != 2)
        throw Exception("expected A B");
    std::printf("%s\n", CompareFilesMessage(Arguments[0], Arguments[1]).c_str());
    return 0;
}

const TBenchCommandRegistrar CompareFilesCommand("compare-files", "A B", RunCompareFiles);
const TBenchCommandRegistrar SyncCommand("sync", "SOURCE DESTINATION [--top-level]", RunSync);

}  // namespace

}  // namespace tavrolin::bench
