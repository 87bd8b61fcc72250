#pragma once
// TOnePassArchiveWrapper: the base of the read-only archives whose data is read in one
// pass per batch (RAR, and the libarchive formats). ExtractEntry queues where each member
// goes; ExecuteOperation makes the queued folders first, then the derived class's pass
// takes each member's targets as it reaches the member.

#include "containers/ArchiveWrapper.h"
#include "platform/ConfinedFolder.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tavrolin {

class TOnePassArchiveWrapper : public TArchiveWrapper {
public:
    using TArchiveWrapper::TArchiveWrapper;

    void ListDirectory(const std::string& PathInside, TFileListModel& List) override;
    void BeginOperation(const TProgressCallback& Progress) override;
    void EndOperation() override;
    bool ExtractEntry(const std::string& PathInside, const std::string& LocalDestination,
                      const TConfirmEntryEvent& Confirm, int Kind) override;
    int ExecuteOperation(const TProgressCallback& Progress) final;

protected:
    struct TTarget {
        std::string Root;      // the folder that holds the confirmed target
        std::string Relative;  // below Root
    };

    // The one pass over the archive for the queued members (the folders are made); gives
    // the number of targets that failed, the last error in ErrorText.
    virtual int ExtractQueuedMembers(const TProgressCallback& Progress) = 0;
    // Makes every queued folder (a key ending in "/") and takes it off the queue; gives
    // the number that failed, the last error in ErrorText.
    int MakeQueuedFolders();
    // The targets of Key, taken off the queue; empty when Key was not queued.
    std::vector<TTarget> TakeQueued(const std::string& Key);
    // Keys still queued.
    int PendingCount() const { return static_cast<int>(Targets.size()); }
    // Confined writes below Root; the folder stays open while the batch writes there.
    TConfinedFolder& FolderFor(const std::string& Root);

private:
    std::map<std::string, std::vector<TTarget>> Targets;  // queued keys and where they go
    std::unique_ptr<TConfinedFolder> Folder;               // the last root written below
};

}  // namespace tavrolin
