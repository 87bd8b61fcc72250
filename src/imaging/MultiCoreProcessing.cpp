#include "imaging/MultiCoreProcessing.h"

#include "platform/Exceptions.h"
#include "platform/Processors.h"
#include "platform/TextTable.h"

#include <algorithm>
#include <cfenv>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>

namespace tavrolin {

namespace {

std::atomic<int> RunningWorkers{0};
std::atomic<int> ProcessorCountOverride{0};

// The floating-point environment every chunk starts from: round to nearest, ties to even.
void SetDefaultFloatingPointMode()
{
    std::fesetround(FE_TONEAREST);
}

// One Run call with more than one chunk. Shared by the caller and the workers that took
// part, so the last worker to finish may still touch it after the caller has returned.
struct TJobRun {
    TJobRun(TMultiCoreProcess& Job, const TThreadDataArray& Chunks, int Helpers)
        : Job(Job), Chunks(Chunks), ChunkCount(static_cast<int>(Chunks.size())), Unfinished(ChunkCount - 1),
          HelperSlots(Helpers)
    {
    }

    TMultiCoreProcess& Job;
    const TThreadDataArray& Chunks;  // lives in the caller's frame until Unfinished is 0
    const int ChunkCount;
    std::atomic<int> NextChunk{1};   // chunk 0 belongs to the caller
    std::atomic<int> Unfinished;     // chunks 1.. not yet ended
    std::atomic<int> HelperSlots;    // workers that may still join the caller
};

// Runs chunk Index (> 0) of a job and records its failure as a worker does.
void RunOtherChunk(TJobRun& Run, int Index, TMultiCoreProcessThread* Thread)
{
    TMultiCoreProcess& Job = Run.Job;
    try {
        SetDefaultFloatingPointMode();
        Job.ProcessChunk(Thread, Run.Chunks[static_cast<std::size_t>(Index)]);
    } catch (const EAbort&) {
        // A failure outranks an abort: only a running job becomes aborted.
        std::int32_t Expected = TMultiCoreProcess::stRunning;
        Job.State.compare_exchange_strong(Expected, TMultiCoreProcess::stAborted);
    } catch (const std::exception& Error) {
        if (Job.State.exchange(TMultiCoreProcess::stFailed) != TMultiCoreProcess::stFailed)
            Job.ErrorMessage = Error.what();
    } catch (...) {
        if (Job.State.exchange(TMultiCoreProcess::stFailed) != TMultiCoreProcess::stFailed)
            Job.ErrorMessage = ProgramMessage("SWorkerError");
    }
    if (Run.Unfinished.fetch_sub(1) == 1)
        Run.Unfinished.notify_all();
}

// Busy-waits for at most SpinTime while Condition holds.
constexpr auto SpinTime = std::chrono::microseconds(50);

template <typename TCondition>
void SpinWhile(TCondition Condition)
{
    const auto End = std::chrono::steady_clock::now() + SpinTime;
    for (int Spin = 1; Condition(); ++Spin) {
        CpuRelax();
        if (Spin % 64 == 0 && std::chrono::steady_clock::now() > End)
            return;
    }
}

// Chunks that workers have claimed are already running, so they usually end soon: spin a
// little before sleeping, which saves the sleeping caller's wake-up (measured: an empty
// ParallelFor over 1000 rows on 8 threads, 39 us with a plain wait).
void WaitForChunks(TJobRun& Run)
{
    SpinWhile([&] { return Run.Unfinished.load(std::memory_order_acquire) != 0; });
    for (int Left; (Left = Run.Unfinished.load()) != 0;)
        Run.Unfinished.wait(Left);
}

// Named worker threads, made on demand and kept until the process ends. Jobs wait in a
// queue while they have chunks nobody has claimed. Workers spin a little after their last
// chunk before they sleep, so jobs that follow each other need no wake-ups.
class TWorkerPool {
public:
    ~TWorkerPool()
    {
        {
            std::lock_guard Lock(Mutex);
            Stopping = true;
        }
        WorkAvailable.notify_all();
        for (std::thread& Worker : Threads)
            Worker.join();
    }

    void Post(const std::shared_ptr<TJobRun>& Run)
    {
        int Wake = 0;
        {
            std::lock_guard Lock(Mutex);
            const int Helpers = Run->HelperSlots.load(std::memory_order_relaxed);
            const std::size_t Wanted = std::min<std::size_t>(static_cast<std::size_t>(Helpers), MaxWorkers);
            while (Threads.size() < Wanted) {
                const int Index = static_cast<int>(Threads.size());
                Workers.push_back(std::make_unique<TMultiCoreProcessThread>(Index));
                Threads.emplace_back([this, Worker = Workers.back().get()] { WorkerLoop(*Worker); });
            }
            Queue.push_back(Run);
            QueuedJobs.store(static_cast<int>(Queue.size()), std::memory_order_relaxed);
            Wake = std::min(Sleepers, Helpers);
        }
        // Each woken worker wakes one more while chunks are left, but a sleeper takes long
        // to wake on a busy machine: wake as many as there are chunks now.
        for (int i = 0; i < Wake; ++i)
            WorkAvailable.notify_one();
    }

    void Withdraw(const std::shared_ptr<TJobRun>& Run)
    {
        std::lock_guard Lock(Mutex);
        const auto Found = std::find(Queue.begin(), Queue.end(), Run);
        if (Found != Queue.end()) {
            Queue.erase(Found);
            QueuedJobs.store(static_cast<int>(Queue.size()), std::memory_order_relaxed);
        }
    }

private:
    static constexpr std::size_t MaxWorkers = 64;
    // About a millisecond of yields on an idle machine. Measured with
    // BM_ImagingParallelForEmpty/8: 200 rounds let idle workers fall asleep between jobs
    // and waking them cost 41-47 us a job; 2000 rounds give 12.5 us.
    static constexpr int SpinRounds = 2000;

    void PopFront()
    {
        Queue.pop_front();
        QueuedJobs.store(static_cast<int>(Queue.size()), std::memory_order_relaxed);
    }

    void WorkerLoop(TMultiCoreProcessThread& Worker)
    {
        SetCurrentThreadName(("ImageWorker " + std::to_string(Worker.Index())).c_str());
        std::unique_lock Lock(Mutex);
        while (true) {
            if (Queue.empty() && !Stopping) {
                // Jobs often come in runs (one per pass of a filter): look out for the next
                // one for a while before sleeping, so posting it needs no wake-up.
                // Yields, not a busy wait: a busy spinner takes a processor from the threads
                // that run chunks when the machine is loaded. Only one spinner at a time
                // takes the lock (try_lock), so a job's caller never queues behind a herd.
                Lock.unlock();
                bool Locked = false;
                for (int Spin = 0; Spin < SpinRounds && !Locked; ++Spin) {
                    Locked = QueuedJobs.load(std::memory_order_relaxed) != 0 && Lock.try_lock();
                    if (!Locked)
                        std::this_thread::yield();
                }
                if (!Locked)
                    Lock.lock();
                if (Queue.empty() && !Stopping) {
                    ++Sleepers;
                    WorkAvailable.wait(Lock, [this] { return Stopping || !Queue.empty(); });
                    --Sleepers;
                }
            }
            if (Stopping)
                return;
            const std::shared_ptr<TJobRun> Run = Queue.front();
            // A worker joins a job while it has helper places and chunks left, and then
            // claims its chunks one by one until none is left.
            const int Slot = Run->HelperSlots.fetch_sub(1);
            if (Slot <= 1 || Run->NextChunk.load(std::memory_order_relaxed) >= Run->ChunkCount)
                PopFront();  // no place or nothing left for a later worker
            if (Slot <= 0)
                continue;
            const bool MoreWork = !Queue.empty() && Sleepers > 0;
            Lock.unlock();
            if (MoreWork)
                WorkAvailable.notify_one();
            for (int Index; (Index = Run->NextChunk.fetch_add(1)) < Run->ChunkCount;)
                RunOtherChunk(*Run, Index, &Worker);
            Lock.lock();
        }
    }

    std::mutex Mutex;
    std::condition_variable WorkAvailable;
    bool Stopping = false;                                     // guarded by Mutex
    int Sleepers = 0;                                          // guarded by Mutex
    std::atomic<int> QueuedJobs{0};                            // Queue.size(), for looking without the lock
    std::deque<std::shared_ptr<TJobRun>> Queue;                // guarded by Mutex
    std::vector<std::unique_ptr<TMultiCoreProcessThread>> Workers;  // guarded by Mutex
    std::vector<std::thread> Threads;                          // guarded by Mutex
};

TWorkerPool& WorkerPool()
{
    static TWorkerPool Pool;
    return Pool;
}

}  // namespace

int ProcessorCount()
{
    const int Override = ProcessorCountOverride.load(std::memory_order_relaxed);
    if (Override > 0)
        return Override;
    static const int SystemCount = AvailableProcessorCount();
    return SystemCount;
}

void SetProcessorCount(int Count)
{
    ProcessorCountOverride.store(std::max(0, Count));
}

int RunningWorkerThreads()
{
    return RunningWorkers.load(std::memory_order_relaxed);
}

int ThreadCount(int Factor, int Maximum)
{
    const int Processors = ProcessorCount();
    if (Processors <= 1)
        return Processors;
    return std::clamp(Factor * Processors - RunningWorkerThreads(), 1, std::max(1, Maximum));
}

TThreadDataArray SplitRange(int First, int Last, int Threads, int MinChunk)
{
    const std::int64_t Count = std::int64_t(Last) - First + 1;
    if (Count <= 0)
        return {TThreadData{First, Last, 0}};
    const std::int64_t Pieces = Threads <= 1 ? 1 : std::int64_t(Threads) * ChunksPerThread;
    const std::int64_t Size = std::max<std::int64_t>(std::max(1, MinChunk), Count / Pieces);
    const std::int64_t Chunks = std::max<std::int64_t>(1, Count / Size);
    TThreadDataArray Result(static_cast<std::size_t>(Chunks));
    for (std::int64_t i = 0; i < Chunks; ++i) {
        TThreadData& Chunk = Result[static_cast<std::size_t>(i)];
        Chunk.First = static_cast<int>(First + Size * i);
        Chunk.Last = static_cast<int>(First + Size * (i + 1) - 1);
        Chunk.ChunkIndex = static_cast<int>(i);
    }
    Result.back().Last = Last;
    return Result;
}

TThreadDataArray SplitRangeTapered(int First, int Last, int Threads, int MinChunk)
{
    const TThreadDataArray Even = SplitRange(First, Last, Threads, MinChunk);
    if (Even.size() <= 1)
        return Even;
    const std::int64_t Size = std::int64_t(Even[0].Last) - Even[0].First + 1;
    const std::int64_t Minimum = std::max(1, MinChunk);
    const std::int64_t Share = 2 * std::int64_t(Threads);
    TThreadDataArray Result;
    for (std::int64_t Next = First; Next <= Last;) {
        const std::int64_t Left = std::int64_t(Last) - Next + 1;
        std::int64_t Chunk = std::min(Size, std::max(Minimum, Left / Share));
        if (Left - Chunk < Minimum)
            Chunk = Left;  // no piece smaller than the minimum at the end
        TThreadData& Piece = Result.emplace_back();
        Piece.First = static_cast<int>(Next);
        Piece.Last = static_cast<int>(Next + Chunk - 1);
        Piece.ChunkIndex = static_cast<int>(Result.size() - 1);
        Next += Chunk;
    }
    return Result;
}

void RunRange(TMultiCoreProcess& Job, int First, int Last, int Threads, int MinChunk)
{
    if (Threads <= 0)
        Threads = ThreadCount(1, 16);
    Run(Job, SplitRange(First, Last, Threads, MinChunk), Threads);
}

void Run(TMultiCoreProcess& Job, const TThreadDataArray& Chunks, int Threads)
{
    if (Chunks.empty())
        return;
    SetDefaultFloatingPointMode();
    Job.State.store(TMultiCoreProcess::stRunning);
    Job.ErrorMessage.clear();
    if (Threads <= 0)
        Threads = ThreadCount(1, 16);
    const int Helpers = std::min(Threads, static_cast<int>(Chunks.size())) - 1;
    if (ProcessorCount() < 2 || Helpers < 1) {
        for (const TThreadData& Chunk : Chunks)
            Job.ProcessChunk(nullptr, Chunk);
        return;
    }

    const auto Shared = std::make_shared<TJobRun>(Job, Chunks, Helpers);
    RunningWorkers.fetch_add(Helpers);
    WorkerPool().Post(Shared);

    std::exception_ptr CallerFailure;
    try {
        Job.ProcessChunk(nullptr, Chunks[0]);
    } catch (...) {
        Job.State.store(TMultiCoreProcess::stFailed);
        CallerFailure = std::current_exception();
    }
    // The caller claims chunks as the workers do; this also keeps nested jobs moving when
    // every worker is busy.
    for (int Index; (Index = Shared->NextChunk.fetch_add(1)) < Shared->ChunkCount;)
        RunOtherChunk(*Shared, Index, nullptr);
    WorkerPool().Withdraw(Shared);
    WaitForChunks(*Shared);
    RunningWorkers.fetch_sub(Helpers);

    if (CallerFailure)
        std::rethrow_exception(CallerFailure);
    switch (Job.State.load()) {
    case TMultiCoreProcess::stFailed: throw Exception(Job.ErrorMessage);
    case TMultiCoreProcess::stAborted: throw EAbort();
    default: break;
    }
}

void TParallelForProcess::ProcessChunk(TMultiCoreProcessThread*, const TThreadData& Chunk)
{
    for (int i = Chunk.First; i <= Chunk.Last; ++i)
        Body(i);
}

void ParallelFor(int First, int Last, const TParallelForBody& Body, int Factor, int MinChunk)
{
    TParallelForProcess Job(Body);
    RunRange(Job, First, Last, ThreadCount(Factor, 16), MinChunk);
}

void TParallelRunProcess::ProcessChunk(TMultiCoreProcessThread*, const TThreadData& Chunk)
{
    for (int i = Chunk.First; i <= Chunk.Last; ++i)
        Tasks[static_cast<std::size_t>(i)](i);
}

void ParallelRun(std::vector<TParallelTask> Tasks)
{
    const int Count = static_cast<int>(Tasks.size());
    TParallelRunProcess Job(std::move(Tasks));
    RunRange(Job, 0, Count - 1, 0, 1);
}

TSimpleThread::TSimpleThread(TBody Body, std::string Name) : FBody(std::move(Body)), FName(std::move(Name))
{
    RunningWorkers.fetch_add(1);
    try {
        FThread = std::thread([this] { Execute(); });
    } catch (...) {
        RunningWorkers.fetch_sub(1);
        throw;
    }
}

TSimpleThread::~TSimpleThread()
{
    if (FThread.joinable())
        FThread.join();
}

void TSimpleThread::Execute()
{
    SetCurrentThreadName(FName.c_str());
    SetDefaultFloatingPointMode();
    try {
        FBody(*this);
    } catch (const EAbort&) {
        FAborted = true;
    } catch (const std::exception& Error) {
        FFailed = true;
        FErrorMessage = Error.what();
    } catch (...) {
        FFailed = true;
        FErrorMessage = ProgramMessage("SWorkerError");
    }
    FFinished.store(true, std::memory_order_release);
    RunningWorkers.fetch_sub(1);
}

void TSimpleThread::WaitFor()
{
    if (FThread.joinable())
        FThread.join();
    if (FAborted) {
        FAborted = false;
        throw EAbort();
    }
    if (FFailed) {
        FFailed = false;
        throw Exception(std::move(FErrorMessage));
    }
}

void WaitForAndFree(std::unique_ptr<TSimpleThread> Thread)
{
    if (Thread)
        Thread->WaitFor();
}

void FreeAndWait(std::unique_ptr<TSimpleThread>& Thread)
{
    if (!Thread)
        return;
    WaitForAndFree(std::move(Thread));
}

}  // namespace tavrolin
