#pragma once
// Runs one TFileSearch on its own named thread and hands its rows over in batches.
// The window thread polls: TakeRows moves the rows that arrived since the last call,
// WaitForRows sleeps until rows arrive, the search ends or the time is up. Cancel sets
// the flag that the search checks between entries and blocks, so it ends within a few
// milliseconds.

#include "search/FileSearch.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavrolin {

class TSearchRunner {
public:
    explicit TSearchRunner(std::unique_ptr<TFileSearch> Search);
    ~TSearchRunner();  // cancels and joins
    TSearchRunner(const TSearchRunner&) = delete;
    TSearchRunner& operator=(const TSearchRunner&) = delete;

    void Cancel() { CancelFlag = true; }
    bool Cancelled() const { return CancelFlag.load(); }
    // The search has ended (completed, cancelled or failed) and every row is taken.
    bool Finished();
    void WaitForRows(int Milliseconds);
    std::vector<TResultRow> TakeRows();
    // The status text the search set last ("Comparing 12 files...").
    std::string Status();
    // Empty unless the search failed with an error other than a cancel.
    std::string Error();
    // Valid once Finished.
    const TFileSearch& Search() const { return *Searched; }
    int Percent() const { return Searched->Percent(); }
    size_t RowsSent() const { return Sent.load(); }

private:
    void Execute();

    std::unique_ptr<TFileSearch> Searched;
    std::atomic<bool> CancelFlag{false};
    std::atomic<size_t> Sent{0};
    std::mutex Lock;
    std::condition_variable Arrived;
    // Guarded by Lock.
    std::vector<TResultRow> Rows;
    std::string StatusText;
    std::string ErrorText;
    bool Ended = false;
    std::thread Thread;  // "Search"
};

}  // namespace tavrolin
