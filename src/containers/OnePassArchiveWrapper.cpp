#include "containers/OnePassArchiveWrapper.h"

#include "platform/Exceptions.h"

namespace tavrolin {

void TOnePassArchiveWrapper::ListDirectory(const std::string& PathInside, TFileListModel& List)
{
    ListDirectoryFromEntries(PathInside, List);
}

void TOnePassArchiveWrapper::BeginOperation(const TProgressCallback& Progress)
{
    TArchiveWrapper::BeginOperation(Progress);
    EndOperation();
}

void TOnePassArchiveWrapper::EndOperation()
{
    Targets.clear();
    Folder.reset();
}

bool TOnePassArchiveWrapper::ExtractEntry(const std::string& PathInside, const std::string& LocalDestination,
                                          const TConfirmEntryEvent& Confirm, int Kind)
{
    return PlanExtraction(PathInside, LocalDestination, Confirm, Kind,
                          [this](auto Entry, const std::string& Root, const std::string& Relative) {
                              Targets[Entry->first].push_back({Root, Relative});
                          });
}

int TOnePassArchiveWrapper::ExecuteOperation(const TProgressCallback& Progress)
{
    ErrorText.clear();
    if (PendingCount() == 0)
        return 0;
    // Folders, made ones included, need no data: they are made first, so an empty one
    // appears even when the archive holds no record of it.
    const int Failures = MakeQueuedFolders();
    if (PendingCount() == 0)
        return Failures;
    return Failures + ExtractQueuedMembers(Progress);
}

int TOnePassArchiveWrapper::MakeQueuedFolders()
{
    int Failures = 0;
    for (auto It = Targets.begin(); It != Targets.end();) {
        if (It->first.back() != '/') {
            ++It;
            continue;
        }
        for (const TTarget& Target : It->second) {
            try {
                FolderFor(Target.Root).MakeFolders(Target.Relative);
            } catch (const Exception& Error) {
                ++Failures;
                ErrorText = Error.Message();
            }
        }
        It = Targets.erase(It);
    }
    return Failures;
}

std::vector<TOnePassArchiveWrapper::TTarget> TOnePassArchiveWrapper::TakeQueued(const std::string& Key)
{
    const auto Queued = Targets.find(Key);
    if (Queued == Targets.end())
        return {};
    std::vector<TTarget> Wanted = std::move(Queued->second);
    Targets.erase(Queued);
    return Wanted;
}

TConfinedFolder& TOnePassArchiveWrapper::FolderFor(const std::string& Root)
{
    if (!Folder || Folder->Root() != Root)
        Folder = std::make_unique<TConfinedFolder>(Root);
    return *Folder;
}

}  // namespace tavrolin
