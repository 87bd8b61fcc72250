#include "app/DirectorySync.h"

#include "panels/CopyJob.h"
#include "panels/PerformanceTimer.h"
#include "platform/DirectoryListing.h"
#include "platform/FileCopy.h"
#include "platform/FileSystem.h"
#include "platform/TextTable.h"

#include <algorithm>

namespace tavrolin {

namespace {

constexpr std::size_t ReportedErrors = 20;

// One entry of a synchronisation listing.
struct TSyncEntry {
    std::string Name;
    bool Directory = false;  // a real folder; a link to one is an entry like a file
    std::uint64_t Size = 0;
    std::int64_t ModifiedSeconds = 0;
};

std::string WithSlash(std::string Path)
{
    if (Path.empty() || Path.back() != '/')
        Path += '/';
    return Path;
}

std::string WithoutSlash(const std::string& Path)
{
    return Path.size() > 1 && Path.back() == '/' ? Path.substr(0, Path.size() - 1) : Path;
}

class TDirectorySync {
public:
    TDirectorySync(const std::string& TopDestination, bool IncludeSubdirectories, TSyncEvents& Events,
                   TSyncOutcome& Outcome)
        : TopDestination(TopDestination), IncludeSubdirectories(IncludeSubdirectories), Events(Events), Outcome(Outcome)
    {
    }

    void SyncDirectory(const std::string& Source, const std::string& Destination);

private:
    std::vector<TSyncEntry> List(const std::string& Folder) const;
    void MakeFolder(const std::string& Folder);
    bool Delete(const std::string& Path);
    void Copy(const std::string& Source, const std::string& Destination, std::uint64_t Size, bool Replace);
    void Fail(std::string Error)
    {
        Events.LogLine(ProgramMessage("SSyncFailed"));
        Outcome.Errors.push_back(std::move(Error));
    }

    std::string TopDestination;  // the chosen folder, which may be reached through a link
    bool IncludeSubdirectories;
    TSyncEvents& Events;
    TSyncOutcome& Outcome;
};

std::vector<TSyncEntry> TDirectorySync::List(const std::string& Folder) const
{
    std::vector<TSyncEntry> Entries;
    ListDirectoryItems(Folder, true, [&](const TDirectoryItem& Item) {
        const bool Directory = (Item.Attributes & faDirectory) && !(Item.Attributes & faReparsePoint);
        if (Directory && !IncludeSubdirectories)
            return;
        Entries.push_back({Item.Name, Directory, Item.Size, Item.ModifiedSeconds});
    });
    std::sort(Entries.begin(), Entries.end(),
              [](const TSyncEntry& A, const TSyncEntry& B) { return A.Name < B.Name; });
    return Entries;
}

void TDirectorySync::MakeFolder(const std::string& Folder)
{
    const TFileStatus Status = ReadFileStatus(WithoutSlash(Folder));
    // The folder the user chose may be reached through a link; below it none is followed.
    if (Status.IsDirectory() || (Folder == TopDestination && IsDirectoryPath(Folder)))
        return;
    if (Status.Exists())
        RaiseSystemError(ENOTDIR);
    const std::string Parent = WithoutSlash(Folder).substr(0, WithoutSlash(Folder).rfind('/') + 1);
    if (Parent.size() > 1)
        MakeFolder(Parent);
    CreateDirectory(WithoutSlash(Folder));
}

bool TDirectorySync::Delete(const std::string& Path)
{
    Events.LogLine(ProgramMessage("SSyncDelete", {Path}));
    try {
        MoveToTrash(Path);
        return true;
    } catch (const Exception&) {
        Fail(ProgramMessage("SUnableToDelete", {Path}));
        return false;
    }
}

void TDirectorySync::Copy(const std::string& Source, const std::string& Destination, std::uint64_t Size,
                          bool Replace)
{
    Events.LogLine(ProgramMessage("SSyncCopy", {Destination}));
    try {
        // Through a temporary name either way: a half-written file never shows under the
        // real name, and an old destination stays until the new one is complete. A new
        // file never replaces one that appeared meanwhile.
        CopyFileWithTimes(Source, Destination, Replace ? TCopyTarget::ctReplace : TCopyTarget::ctCreateNew, 0, {});
        ++Outcome.Updated;
        Outcome.BytesCopied += Size;
    } catch (const EFileSystem& Failure) {
        Fail(ProgramMessage("SUnableToUpdate", {Destination, Failure.Message()}));
    }
}

void TDirectorySync::SyncDirectory(const std::string& Source, const std::string& Destination)
{
    Events.Progress(Source + " -> \n" + Destination);
    std::vector<TSyncEntry> Sources, Destinations;
    try {
        MakeFolder(Destination);
        Sources = List(Source);
        Destinations = List(Destination);
    } catch (const Exception& Failure) {
        Events.LogLine(ProgramMessage("SSyncFolder", {Destination}));
        Fail(Failure.what());
        return;
    }
    Events.CheckAbort();

    std::vector<bool> Matched(Destinations.size(), false);
    auto Next = Destinations.begin();
    for (const TSyncEntry& Entry : Sources) {
        while (Next != Destinations.end() && Next->Name < Entry.Name)
            ++Next;
        const std::string Target = Destination + Entry.Name;
        bool Replace = false;
        if (Next != Destinations.end() && Next->Name == Entry.Name) {
            const TSyncEntry& Existing = *Next;
            Matched[std::size_t(Next - Destinations.begin())] = true;
            if (!Entry.Directory && !Existing.Directory && Entry.Size == Existing.Size &&
                Entry.ModifiedSeconds == Existing.ModifiedSeconds)
                continue;
            if (Entry.Directory != Existing.Directory) {
                if (!Delete(Target)) {
                    Events.CheckAbort();
                    continue;
                }
            } else {
                Replace = true;
            }
        }
        if (Entry.Directory)
            SyncDirectory(Source + Entry.Name + "/", Target + "/");
        else
            Copy(Source + Entry.Name, Target, Entry.Size, Replace);
        Events.CheckAbort();
    }
    for (std::size_t Index = 0; Index < Destinations.size(); ++Index) {
        if (Matched[Index])
            continue;
        if (Delete(Destination + Destinations[Index].Name))
            ++Outcome.Deleted;
        Events.CheckAbort();
    }
}

}  // namespace

void CheckSyncFolders(const std::string& Source, const std::string& Destination)
{
    const std::string RealSource = CanonicalPath(Source);
    if (RealSource.empty())
        throw Exception(ProgramMessage("SDirNotFoundPath", {Source}));
    // A destination the run would make: its nearest existing folder decides.
    std::string Existing = WithoutSlash(Destination), Missing;
    std::string RealDestination = CanonicalPath(Existing);
    while (RealDestination.empty() && Existing.size() > 1) {
        const std::size_t Slash = Existing.rfind('/');
        Missing = Existing.substr(Slash) + Missing;
        Existing = Slash == 0 ? "/" : Existing.substr(0, Slash);
        RealDestination = CanonicalPath(Existing);
    }
    RealDestination = WithoutSlash(RealDestination) + Missing;
    const std::string SourceFolder = WithSlash(RealSource);
    const std::string DestinationFolder = WithSlash(RealDestination);
    if (SourceFolder == DestinationFolder)
        throw Exception(ProgramMessage("SSyncSame"));
    if (DestinationFolder.rfind(SourceFolder, 0) == 0)
        throw Exception(ProgramMessage("SDestInsideSource"));
    if (SourceFolder.rfind(DestinationFolder, 0) == 0)
        throw Exception(ProgramMessage("SSourceInsideDest"));
}

TSyncOutcome SynchronizeDirectories(const std::string& Source, const std::string& Destination,
                                    bool IncludeSubdirectories, TSyncEvents& Events)
{
    CheckSyncFolders(Source, Destination);
    TSyncOutcome Outcome;
    TStopwatch Stopwatch;
    Stopwatch.StartStopwatch();
    TDirectorySync(WithSlash(Destination), IncludeSubdirectories, Events, Outcome)
        .SyncDirectory(WithSlash(Source), WithSlash(Destination));
    Outcome.ElapsedMs = Stopwatch.StopStopwatch();
    Events.LogLine("");
    const std::string Speed = SpeedSummary(Outcome.BytesCopied, Outcome.ElapsedMs);
    if (!Speed.empty())
        Events.LogLine(Speed);
    Outcome.Summary = ProgramMessage("SSyncSummary", {std::to_string(Outcome.Updated), PluralSuffix(Outcome.Updated),
                                                      std::to_string(Outcome.Deleted)});
    Events.LogLine(Outcome.Summary);
    return Outcome;
}

std::string SyncQuestion(const std::string& Source, const std::string& Destination)
{
    return ProgramMessage("SSyncQuestionTitle") + "\n\n" + ProgramMessage("SSyncSource", {Source}) + "\n" +
           ProgramMessage("SSyncDestination", {Destination}) + "\n\n" + ProgramMessage("SSyncCopiesChanged") + "\n" +
           ProgramMessage("SSyncDeletesMissing") + "\n\n" + ProgramMessage("SSyncSubdirectories");
}

std::string SyncReport(const TSyncOutcome& Outcome)
{
    if (Outcome.Errors.empty())
        return Outcome.Summary;
    std::string Report = Outcome.Summary + "\n";
    for (std::size_t Index = 0; Index < Outcome.Errors.size() && Index < ReportedErrors; ++Index)
        Report += "\n" + Outcome.Errors[Index];
    if (Outcome.Errors.size() > ReportedErrors)
        Report += "\n...";
    return Report;
}

}  // namespace tavrolin
