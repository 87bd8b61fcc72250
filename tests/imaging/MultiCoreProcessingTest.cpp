#include "imaging/MultiCoreProcessing.h"

#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace tavrolin {
namespace {

class MultiCoreProcessing : public testing::Test {
protected:
    void TearDown() override { SetProcessorCount(0); }
};

struct TSeenChunk {
    TThreadData Chunk;
    bool InCaller;
};

// Records every chunk it is given, and whether it ran in the calling thread.
class TRecordingProcess : public TMultiCoreProcess {
public:
    void ProcessChunk(TMultiCoreProcessThread* Thread, const TThreadData& Chunk) override
    {
        std::lock_guard Lock(Mutex);
        Seen.push_back({Chunk, Thread == nullptr});
    }
    std::vector<TSeenChunk> Sorted()
    {
        std::sort(Seen.begin(), Seen.end(),
                  [](const TSeenChunk& A, const TSeenChunk& B) { return A.Chunk.ChunkIndex < B.Chunk.ChunkIndex; });
        return Seen;
    }

    std::mutex Mutex;
    std::vector<TSeenChunk> Seen;
};

struct TChunkCase {
    const char* Name;
    int Processors;
    int First, Last;
    int Threads;  // 0: chosen by the processor count
    int MinChunk;
    int Size, Count;  // consecutive chunks of Size, the last one taking the remainder
};

TEST_F(MultiCoreProcessing, RunRangeCutsManyMoreChunksThanThreads)
{
    const TChunkCase Cases[] = {
        {"four processors, 1000 rows", 4, 0, 999, 0, 1, 31, 32},
        {"minimum chunk above the share", 4, 0, 999, 0, 64, 64, 15},
        {"minimum chunk above the range", 4, 0, 99, 0, 64, 100, 1},
        {"one processor runs one chunk", 1, 0, 999, 0, 1, 1000, 1},
        {"one thread asked for", 8, 0, 999, 1, 1, 1000, 1},
        {"fewer indexes than pieces", 8, 0, 9, 4, 1, 1, 10},
        {"offset range", 2, 10, 49, 0, 1, 2, 20},
        {"empty range", 4, 5, 4, 0, 1, 0, 1},
    };
    for (const TChunkCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        SetProcessorCount(Case.Processors);
        TRecordingProcess Job;
        RunRange(Job, Case.First, Case.Last, Case.Threads, Case.MinChunk);
        const std::vector<TSeenChunk> Seen = Job.Sorted();
        ASSERT_EQ(Seen.size(), static_cast<std::size_t>(Case.Count));
        for (std::size_t i = 0; i < Seen.size(); ++i) {
            EXPECT_EQ(Seen[i].Chunk.ChunkIndex, static_cast<int>(i));
            EXPECT_EQ(Seen[i].Chunk.First, Case.First + static_cast<int>(i) * Case.Size);
            EXPECT_EQ(Seen[i].Chunk.Last, i + 1 == Seen.size() ? Case.Last : Seen[i].Chunk.First + Case.Size - 1);
        }
        EXPECT_TRUE(Seen[0].InCaller) << "chunk 0 runs in the calling thread";
    }
}

TEST(MultiCoreChunks, TaperedChunksCoverTheRangeAndShrinkTowardsItsEnd)
{
    struct TCase {
        const char* Name;
        int First, Last, Threads, MinChunk;
        int FirstSize, LastSize;  // the first and the last chunk's size (the last one takes
                                  // what would leave less than the minimum)
    };
    const TCase Cases[] = {
        {"1000 rows, 8 threads", 0, 999, 8, 1, 15, 1},
        {"offset range, 3 threads", 100, 4099, 3, 1, 166, 1},
        {"minimum chunk", 0, 999, 8, 16, 16, 24},
        {"one thread", 0, 999, 1, 1, 1000, 1000},
        {"minimum above the range", 0, 9, 4, 64, 10, 10},
        {"empty range", 5, 4, 4, 1, 0, 0},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const TThreadDataArray Chunks = SplitRangeTapered(Case.First, Case.Last, Case.Threads, Case.MinChunk);
        ASSERT_FALSE(Chunks.empty());
        const auto SizeOf = [](const TThreadData& Chunk) { return Chunk.Last - Chunk.First + 1; };
        EXPECT_EQ(SizeOf(Chunks.front()), Case.FirstSize);
        EXPECT_EQ(SizeOf(Chunks.back()), Case.LastSize);
        EXPECT_EQ(Chunks.front().First, Case.First);
        EXPECT_EQ(Chunks.back().Last, Case.Last);
        for (std::size_t i = 0; i < Chunks.size(); ++i) {
            EXPECT_EQ(Chunks[i].ChunkIndex, static_cast<int>(i));
            if (i == 0)
                continue;
            EXPECT_EQ(Chunks[i].First, Chunks[i - 1].Last + 1) << "chunk " << i;
            if (i + 1 < Chunks.size()) {
                EXPECT_LE(SizeOf(Chunks[i]), SizeOf(Chunks[i - 1])) << "chunk " << i;
            }
            EXPECT_GE(SizeOf(Chunks[i]), Case.MinChunk) << "chunk " << i;
        }
    }
}

// Counts how many chunks run at the same time, and how often each index was visited.
class TCountingProcess : public TMultiCoreProcess {
public:
    explicit TCountingProcess(int Indexes) : Visits(static_cast<std::size_t>(Indexes)) {}
    void ProcessChunk(TMultiCoreProcessThread*, const TThreadData& Chunk) override
    {
        const int Now = Running.fetch_add(1) + 1;
        for (int Seen = MostRunning.load(); Now > Seen && !MostRunning.compare_exchange_weak(Seen, Now);)
            ;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
        for (int i = Chunk.First; i <= Chunk.Last; ++i)
            Visits[static_cast<std::size_t>(i)].fetch_add(1);
        Running.fetch_sub(1);
    }

    std::atomic<int> Running{0}, MostRunning{0};
    std::vector<std::atomic<int>> Visits;
};

TEST_F(MultiCoreProcessing, AtMostThreadCountThreadsClaimTheChunks)
{
    SetProcessorCount(8);
    for (const int Threads : {2, 3, 8}) {
        SCOPED_TRACE(Threads);
        TCountingProcess Job(400);
        RunRange(Job, 0, 399, Threads, 1);
        EXPECT_LE(Job.MostRunning.load(), Threads);
        for (const auto& Count : Job.Visits)
            ASSERT_EQ(Count.load(), 1);
        EXPECT_EQ(RunningWorkerThreads(), 0);
    }
}

TEST_F(MultiCoreProcessing, OneProcessorRunsEveryChunkInOrderInTheCaller)
{
    SetProcessorCount(1);
    EXPECT_EQ(ThreadCount(1, 16), 1);
    TRecordingProcess Job;
    const TThreadDataArray Chunks = SplitRange(0, 99, 4, 1);
    ASSERT_GT(Chunks.size(), 4u);
    tavrolin::Run(Job, Chunks);
    ASSERT_EQ(Job.Seen.size(), Chunks.size());
    for (std::size_t i = 0; i < Job.Seen.size(); ++i) {
        EXPECT_EQ(Job.Seen[i].Chunk.ChunkIndex, static_cast<int>(i));
        EXPECT_TRUE(Job.Seen[i].InCaller);
    }
}

TEST_F(MultiCoreProcessing, ThreadCountSubtractsRunningWorkers)
{
    SetProcessorCount(4);
    EXPECT_EQ(ThreadCount(1, 16), 4);
    EXPECT_EQ(ThreadCount(2, 16), 8);
    EXPECT_EQ(ThreadCount(2, 6), 6);
    SetProcessorCount(40);
    EXPECT_EQ(ThreadCount(1, 16), 16);

    SetProcessorCount(4);
    std::atomic<bool> Release{false};
    std::vector<std::unique_ptr<TSimpleThread>> Busy;
    for (int i = 0; i < 3; ++i)
        Busy.push_back(std::make_unique<TSimpleThread>([&](TSimpleThread&) {
            while (!Release.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }));
    EXPECT_EQ(RunningWorkerThreads(), 3);
    EXPECT_EQ(ThreadCount(1, 16), 1);
    Release = true;
    for (auto& Thread : Busy)
        FreeAndWait(Thread);
    EXPECT_EQ(RunningWorkerThreads(), 0);
    EXPECT_EQ(ThreadCount(1, 16), 4);
}

TEST_F(MultiCoreProcessing, ParallelForVisitsEveryIndexOnce)
{
    for (const int Processors : {1, 2, 5, 8}) {
        SCOPED_TRACE(Processors);
        SetProcessorCount(Processors);
        std::vector<std::atomic<int>> Visits(1000);
        ParallelFor(0, 999, [&](int i) { Visits[static_cast<std::size_t>(i)].fetch_add(1); });
        for (const auto& Count : Visits)
            ASSERT_EQ(Count.load(), 1);
    }
    int Calls = 0;
    ParallelFor(0, -1, [&](int) { ++Calls; });
    EXPECT_EQ(Calls, 0);
}

TEST_F(MultiCoreProcessing, NestedJobsFinishWhenEveryWorkerIsBusy)
{
    SetProcessorCount(4);
    std::atomic<int> Total{0};
    ParallelFor(0, 15, [&](int) { ParallelFor(0, 99, [&](int) { Total.fetch_add(1); }); });
    EXPECT_EQ(Total.load(), 1600);
}

TEST_F(MultiCoreProcessing, ParallelRunGivesEachTaskItsIndex)
{
    SetProcessorCount(2);
    std::atomic<int> Seen[2] = {-1, -1};
    ParallelRun({[&](int i) { Seen[0] = i; }, [&](int i) { Seen[1] = i; }});
    EXPECT_EQ(Seen[0].load(), 0);
    EXPECT_EQ(Seen[1].load(), 1);
}

class ECallerFailure : public Exception {
public:
    using Exception::Exception;
};

enum TChunkAction { caNothing, caFail, caFailAfterOthers, caAbort, caStdError, caCallerFailure };

// Chunk i does Actions[i]; caFailAfterOthers first waits until the job has failed.
class TScriptedProcess : public TMultiCoreProcess {
public:
    explicit TScriptedProcess(std::vector<TChunkAction> Actions) : Actions(std::move(Actions)) {}

    void ProcessChunk(TMultiCoreProcessThread*, const TThreadData& Chunk) override
    {
        const std::string Name = "chunk " + std::to_string(Chunk.ChunkIndex) + " failed";
        switch (Actions[static_cast<std::size_t>(Chunk.ChunkIndex)]) {
        case caNothing: break;
        case caFail: Finish(); throw Exception(Name);
        case caFailAfterOthers:
            while (!Failed())
                std::this_thread::yield();
            Finish();
            throw Exception(Name);
        case caAbort: Finish(); throw EAbort();
        case caStdError: Finish(); throw std::runtime_error(Name);
        case caCallerFailure:
            // Give the workers time to be still running when this raises.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            throw ECallerFailure(Name);
        }
        Finish();
    }
    void Finish() { Ended.fetch_add(1); }

    std::vector<TChunkAction> Actions;
    std::atomic<int> Ended{0};
};

struct TErrorCase {
    const char* Name;
    std::vector<TChunkAction> Actions;
    const char* Expected;  // message of an Exception; "abort" for EAbort; "caller" for ECallerFailure
};

TEST_F(MultiCoreProcessing, WorkerFailuresReachTheCaller)
{
    const TErrorCase Cases[] = {
        {"first failure wins", {caNothing, caNothing, caFailAfterOthers, caFail}, "chunk 3 failed"},
        {"standard exceptions keep their message", {caNothing, caStdError}, "chunk 1 failed"},
        {"abort becomes the silent abort", {caNothing, caAbort, caNothing}, "abort"},
        {"failure outranks abort", {caNothing, caAbort, caFailAfterOthers}, "chunk 2 failed"},
        {"caller's failure keeps its class", {caCallerFailure, caNothing, caFail}, "caller"},
    };
    SetProcessorCount(4);
    for (const TErrorCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TScriptedProcess Job(Case.Actions);
        const int Count = static_cast<int>(Case.Actions.size());
        std::string Outcome;
        try {
            RunRange(Job, 0, Count - 1, Count, 1);
            Outcome = "no error";
        } catch (const ECallerFailure&) {
            Outcome = "caller";
        } catch (const EAbort&) {
            Outcome = "abort";
        } catch (const Exception& Error) {
            Outcome = Error.what();
        }
        EXPECT_EQ(Outcome, Case.Expected);
        const int CallerChunkEnds = Case.Actions[0] == caCallerFailure ? 0 : 1;
        EXPECT_EQ(Job.Ended.load(), Count - 1 + CallerChunkEnds) << "every other chunk ran to its end";
    }
}

TEST_F(MultiCoreProcessing, SimpleThreadHandsItsFailureToTheWaiter)
{
    std::unique_ptr<TSimpleThread> Thread =
        std::make_unique<TSimpleThread>([](TSimpleThread&) { throw Exception("rotation failed"); });
    try {
        FreeAndWait(Thread);
        FAIL() << "expected the thread's failure";
    } catch (const Exception& Error) {
        EXPECT_STREQ(Error.what(), "rotation failed");
    }
    EXPECT_EQ(Thread, nullptr);

    TSimpleThread Aborting([](TSimpleThread&) { throw EAbort(); });
    EXPECT_THROW(Aborting.WaitFor(), EAbort);
    EXPECT_NO_THROW(Aborting.WaitFor()) << "the failure is handed over once";

    int Result = 0;
    TSimpleThread Working([&](TSimpleThread&) { Result = 42; });
    Working.WaitFor();
    EXPECT_EQ(Result, 42);
    EXPECT_TRUE(Working.Finished());
}

}  // namespace
}  // namespace tavrolin
