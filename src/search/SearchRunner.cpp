#include "search/SearchRunner.h"

#include "platform/Exceptions.h"

#include "platform/Processors.h"

#include <chrono>

namespace tavrolin {

TSearchRunner::TSearchRunner(std::unique_ptr<TFileSearch> Search) : Searched(std::move(Search))
{
    Thread = std::thread([this] { Execute(); });
}

TSearchRunner::~TSearchRunner()
{
    CancelFlag = true;
    if (Thread.joinable())
        Thread.join();
}

void TSearchRunner::Execute()
{
    SetCurrentThreadName("Search");
    std::string Failure;
    try {
        Searched->Run(
            CancelFlag,
            [this](std::vector<TResultRow>& Batch) {
                Sent += Batch.size();
                std::lock_guard Guard(Lock);
                for (TResultRow& Row : Batch)
                    Rows.push_back(std::move(Row));
                Arrived.notify_all();
            },
            [this](const std::string& Label) {
                std::lock_guard Guard(Lock);
                StatusText = Label;
            });
    } catch (const EAbort&) {
    } catch (const std::exception& Error) {
        Failure = Error.what();
    }
    std::lock_guard Guard(Lock);
    ErrorText = Failure;
    Ended = true;
    Arrived.notify_all();
}

bool TSearchRunner::Finished()
{
    std::lock_guard Guard(Lock);
    return Ended && Rows.empty();
}

void TSearchRunner::WaitForRows(int Milliseconds)
{
    std::unique_lock Guard(Lock);
    Arrived.wait_for(Guard, std::chrono::milliseconds(Milliseconds), [this] { return Ended || !Rows.empty(); });
}

std::vector<TResultRow> TSearchRunner::TakeRows()
{
    std::lock_guard Guard(Lock);
    std::vector<TResultRow> Taken;
    Taken.swap(Rows);
    return Taken;
}

std::string TSearchRunner::Status()
{
    std::lock_guard Guard(Lock);
    return StatusText;
}

std::string TSearchRunner::Error()
{
    std::lock_guard Guard(Lock);
    return ErrorText;
}

}  // namespace tavrolin
