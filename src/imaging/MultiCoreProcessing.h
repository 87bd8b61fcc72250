#pragma once
// Fork-join over an index range, usually the rows of an image. A job is cut into chunks
// of consecutive indexes, many more than threads; the calling thread runs chunk 0, then
// it and at most ThreadCount - 1 workers of a pool of named threads claim the other
// chunks one by one, so a thread that runs slower (a processor shared with other
// programs) takes fewer chunks instead of holding up the job. A job called from inside
// another job's chunk always finishes, as its caller claims chunks too. The call returns
// when every chunk is done. Chunk boundaries depend only on the range, the thread count
// and the minimum chunk, never on which thread runs a chunk; the operations that run on
// these jobs give the same result for any chunking, so for any thread count.
//
// Errors: a failure in chunk 0 is raised in the caller as it is, after every other chunk
// has ended; a failure in any other chunk is raised as an Exception with the message of
// the first failure; an EAbort in such a chunk becomes an EAbort in the caller unless a
// chunk failed.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tavrolin {

// One chunk: the inclusive index range First..Last (empty when Last < First).
struct TThreadData {
    int First = 0;
    int Last = -1;
    int ChunkIndex = 0;
};
using TThreadDataArray = std::vector<TThreadData>;

// A pool worker; passed to ProcessChunk so a chunk knows it runs off the calling thread.
class TMultiCoreProcessThread {
public:
    explicit TMultiCoreProcessThread(int Index) : FIndex(Index) {}
    int Index() const { return FIndex; }

private:
    int FIndex;
};

class TMultiCoreProcess {
public:
    // State values; changed only by atomic exchange.
    enum : std::int32_t { stRunning = 0, stFailed = 1, stAborted = 2 };

    virtual ~TMultiCoreProcess() = default;
    // Thread is nullptr when the chunk runs in the calling thread.
    virtual void ProcessChunk(TMultiCoreProcessThread* Thread, const TThreadData& Chunk) = 0;

    // Long chunk bodies poll this to stop once another chunk has failed or aborted.
    bool Failed() const { return State.load(std::memory_order_relaxed) != stRunning; }

    std::atomic<std::int32_t> State{stRunning};
    // The first failure's message; written only by the chunk whose exchange took State
    // from stRunning to stFailed, read by the caller after every chunk has ended.
    std::string ErrorMessage;
};

// Logical processors this process may run on (its CPU affinity), asked once; or the
// count set by SetProcessorCount.
int ProcessorCount();
// Replaces the processor count (tests check the chunking rules with it; the bench tool
// limits threads with it). 0 goes back to the system's count.
void SetProcessorCount(int Count);
// Worker chunks and simple threads running now; read without a lock.
int RunningWorkerThreads();

// Factor x ProcessorCount - RunningWorkerThreads, clamped to 1..Maximum; ProcessorCount
// itself when that is at most 1.
int ThreadCount(int Factor = 1, int Maximum = 16);

// Chunks per thread: a thread that runs at 60% of the others' speed then delays a job by
// at most an eighth of its share (measured with lanczos 6000x4000 to 1500x1000 on a
// shared 15-core host, bench-imaging.sh: one chunk per thread gave 3.2 times at 8 threads).
constexpr int ChunksPerThread = 8;

// The chunks RunRange makes: size = max(MinChunk, n div (ThreadCount x ChunksPerThread)),
// or n for one thread; count = max(1, n div size), the last chunk taking the remainder.
TThreadDataArray SplitRange(int First, int Last, int ThreadCount, int MinChunk);
// SplitRange's chunks, but the chunks that start when fewer than 2 x ThreadCount of them
// are left shrink with what is left (a 2 x ThreadCount-th of it, at least MinChunk), so the
// last ones to be claimed are small: a thread that loses its processor while it runs one
// holds the job up for less (measured with lanczos 6000x4000 to 1500x1000 on 8 threads of
// a loaded host: the last chunk claimed ended 6-12 ms after it began, a sixth of the job).
// Only worth it for jobs whose chunks cost nothing to start.
TThreadDataArray SplitRangeTapered(int First, int Last, int ThreadCount, int MinChunk);

// ThreadCount 0 means ThreadCount(1, 16): at most that many threads run the chunks.
void RunRange(TMultiCoreProcess& Job, int First, int Last, int ThreadCount = 0, int MinChunk = 1);
void Run(TMultiCoreProcess& Job, const TThreadDataArray& Chunks, int ThreadCount = 0);

using TParallelForBody = std::function<void(int Index)>;

class TParallelForProcess : public TMultiCoreProcess {
public:
    explicit TParallelForProcess(TParallelForBody Body) : Body(std::move(Body)) {}
    void ProcessChunk(TMultiCoreProcessThread* Thread, const TThreadData& Chunk) override;

private:
    TParallelForBody Body;
};

// Body(i) for every i in First..Last, in increasing order within each chunk.
void ParallelFor(int First, int Last, const TParallelForBody& Body, int Factor = 1, int MinChunk = 1);

using TParallelTask = std::function<void(int Index)>;

class TParallelRunProcess : public TMultiCoreProcess {
public:
    explicit TParallelRunProcess(std::vector<TParallelTask> Tasks) : Tasks(std::move(Tasks)) {}
    void ProcessChunk(TMultiCoreProcessThread* Thread, const TThreadData& Chunk) override;

private:
    std::vector<TParallelTask> Tasks;
};

// Runs a few different tasks side by side; task i gets its index i.
void ParallelRun(std::vector<TParallelTask> Tasks);

// A named thread that runs one body and hands its failure to whoever waits for it.
class TSimpleThread {
public:
    using TBody = std::function<void(TSimpleThread& Thread)>;

    // Starts the thread at once.
    explicit TSimpleThread(TBody Body, std::string Name = "Worker");
    TSimpleThread(const TSimpleThread&) = delete;
    TSimpleThread& operator=(const TSimpleThread&) = delete;
    // Waits for the thread to end; a failure nobody waited for is dropped.
    ~TSimpleThread();

    // Waits until the body has ended, then raises its failure: EAbort stays EAbort, any
    // other failure becomes an Exception with its message (moved out of the object).
    void WaitFor();
    bool Finished() const { return FFinished.load(std::memory_order_acquire); }
    const std::string& ErrorMessage() const { return FErrorMessage; }

private:
    void Execute();

    TBody FBody;
    std::string FName;
    // Written by the thread before FFinished is set; read by the waiter after join.
    std::string FErrorMessage;
    bool FAborted = false;
    bool FFailed = false;
    std::atomic<bool> FFinished{false};
    std::thread FThread;
};

// WaitFor, then frees the thread, also when WaitFor raises.
void WaitForAndFree(std::unique_ptr<TSimpleThread> Thread);
// Nothing for an empty reference; else clears it first, then WaitForAndFree.
void FreeAndWait(std::unique_ptr<TSimpleThread>& Thread);

}  // namespace tavrolin
