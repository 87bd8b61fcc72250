#pragma once
// The walk through the folder trees of a search. Links to folders are never entered,
// and a folder reached again (same device and inode: overlapping trees, bind mounts)
// is skipped, so every walk ends. Folders that cannot be listed are counted and passed
// over. Within a folder the entries come in byte order of their names, the files of a
// folder before its subfolders.

#include "platform/DirectoryListing.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tavrolin {

class TDirectoryWalk {
public:
    // Called once per folder with its index in Directories and the entries that are
    // not folders (links to folders among them, as the listing gives them).
    using TFolderSink = std::function<void(uint32_t Directory, std::vector<TDirectoryItem>& Files)>;

    // Walks each root in turn; Cancel is polled between folders and entries and ends
    // the walk (the caller decides what a cancel means).
    void Walk(const std::vector<std::string>& Roots, bool Subdirectories, const std::atomic<bool>& Cancel,
              const TFolderSink& Sink);

    // Every folder visited, each ending with "/"; files refer to them by index.
    std::vector<std::string> Directories;
    // Folders that could not be listed, with the system's reason.
    std::vector<std::pair<std::string, std::string>> Unreadable;

private:
    bool FirstVisit(uint64_t Device, uint64_t Inode);
    std::set<std::pair<uint64_t, uint64_t>> Visited;
};

// Path with exactly one trailing "/".
std::string FolderWithSlash(std::string Path);

}  // namespace tavrolin
