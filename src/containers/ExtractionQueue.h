#pragma once
// The batch of an archive read in one pass: ExtractEntry queues where each member goes,
// ExecuteOperation makes the folders first and then writes each file as the pass
// reaches its member.

#include "platform/ConfinedFolder.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tavrolin {

class TExtractionQueue {
public:
    struct TTarget {
        std::string Root;      // the folder that holds the confirmed target
        std::string Relative;  // below Root
    };

    void Queue(const std::string& Key, TTarget Target);
    // Makes every queued folder (a key ending in "/") and takes it off the queue; gives
    // the number that failed, the last error in ErrorText.
    int MakeFolders(std::string& ErrorText);
    // The targets of Key, taken off the queue; empty when Key was not queued.
    std::vector<TTarget> Take(const std::string& Key);
    // Keys still queued.
    int Pending() const { return static_cast<int>(Targets.size()); }
    // Confined writes below Root; the folder stays open while the batch writes there.
    TConfinedFolder& FolderFor(const std::string& Root);
    void Clear();

private:
    std::map<std::string, std::vector<TTarget>> Targets;  // queued keys and where they go
    std::unique_ptr<TConfinedFolder> Folder;               // the last root written below
};

}  // namespace tavrolin
