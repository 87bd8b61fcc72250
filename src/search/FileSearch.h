#pragma once
// One find-or-compare run without windows: walks the folder trees, tests size, name
// and text, and in compare mode groups the found files. Runs on whatever thread calls
// Run (the window's search thread, the bench tool's main thread); results leave through
// the sinks in batches, in the order the window shows them.
//
// Text tests of the files of a batch of folders run on the parallel jobs; the results
// keep the walk's order.

#include "search/DirectoryWalk.h"
#include "search/FoundFile.h"
#include "search/SearchCriteria.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace tavrolin {

class TFileSearch {
public:
    // Raises "Text too long" before anything is searched.
    explicit TFileSearch(TSearchCriteria Criteria);

    using TRowSink = std::function<void(std::vector<TResultRow>& Rows)>;
    using TStatusSink = std::function<void(const std::string& Label)>;

    // Raises EAbort once Cancel is set (rows sent so far stay sent).
    void Run(const std::atomic<bool>& Cancel, const TRowSink& Rows, const TStatusSink& Status = {});

    const TDirectoryWalk& Walk() const { return Walker; }
    // Percent done of a step that knows its length (loading images); -1 otherwise.
    // Written by the searching thread, read by the window's.
    int Percent() const { return PercentDone.load(std::memory_order_relaxed); }
    size_t FoundCount() const { return Found.size(); }
    std::string PathOf(const TFoundFile& File) const { return Walker.Directories[File.Directory] + File.Name; }

private:
    void TestPending(const std::atomic<bool>& Cancel, const TRowSink& Rows);
    TResultRow RowOf(const TFoundFile& File) const;
    void FindDuplicates(const std::atomic<bool>& Cancel, const TRowSink& Rows, const TStatusSink& Status);

    TSearchCriteria Criteria;
    TSearchMask Mask;
    TDirectoryWalk Walker;
    std::vector<TFoundFile> Found;
    std::vector<TFoundFile> Pending;  // passed size and mask, text not yet tested
    uint64_t PendingBytes = 0;
    std::atomic<int> PercentDone{-1};
};

}  // namespace tavrolin
