#include "ui/EventUtils.h"

#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace tavrolin;

namespace {

// Lets the real event loop run; it becomes idle as soon as no event is pending.
void RunEventLoopFor(int Milliseconds)
{
    QEventLoop Loop;
    QTimer::singleShot(Milliseconds, &Loop, &QEventLoop::quit);
    Loop.exec();
}

// Runs until the next idle call is over.
void RunOneIdleCall()
{
    RunEventLoopFor(0);
}

class IdleTest : public testing::Test {
protected:
    void TearDown() override
    {
        Owners.clear();
        EXPECT_EQ(IdleHandlerCount(), 0);
    }
    QObject* NewOwner()
    {
        Owners.push_back(std::make_unique<QObject>());
        return Owners.back().get();
    }
    std::vector<std::unique_ptr<QObject>> Owners;
    std::vector<std::string> Calls;
};

}  // namespace

TEST_F(IdleTest, CallsNewestFirst)
{
    QObject* A = NewOwner();
    QObject* B = NewOwner();
    QObject* C = NewOwner();
    AddIdleHandler(A, [this](bool&) { Calls.push_back("A"); });
    AddIdleHandler(B, [this](bool&) { Calls.push_back("B"); });
    AddIdleHandler(C, [this](bool&) { Calls.push_back("C"); });
    RunOneIdleCall();
    ASSERT_GE(Calls.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(Calls.begin(), Calls.begin() + 3), (std::vector<std::string>{"C", "B", "A"}));
    RemoveIdleHandler(A);
    RemoveIdleHandler(B);
    RemoveIdleHandler(C);
}

// Cases of handlers removing entries while the idle call runs: which of the three
// handlers (registered A, B, C; called C, B, A) run in that call.
struct TRemovalCase {
    const char* Name;
    const char* Remover;              // the handler that removes
    std::vector<const char*> Removed; // owners whose handler it removes
    std::vector<std::string> Expected;
};

class IdleRemovalTest : public IdleTest, public testing::WithParamInterface<TRemovalCase> {};

TEST_P(IdleRemovalTest, RemovalDuringTheCall)
{
    const TRemovalCase& Case = GetParam();
    std::map<std::string, QObject*> ByName{{"A", NewOwner()}, {"B", NewOwner()}, {"C", NewOwner()}};
    for (const char* Name : {"A", "B", "C"}) {
        const std::string Self = Name;
        AddIdleHandler(ByName[Self], [this, Self, &Case, &ByName](bool&) {
            Calls.push_back(Self);
            if (Self == Case.Remover) {
                for (const char* Removed : Case.Removed)
                    RemoveIdleHandler(ByName[Removed]);
            }
        });
    }
    RunOneIdleCall();
    ASSERT_GE(Calls.size(), Case.Expected.size());
    EXPECT_EQ(std::vector<std::string>(Calls.begin(), Calls.begin() + Case.Expected.size()), Case.Expected);
    for (const char* Name : {"A", "B", "C"})
        RemoveIdleHandler(ByName[Name]);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IdleRemovalTest,
    testing::Values(TRemovalCase{"NewestRemovesItself", "C", {"C"}, {"C", "B", "A"}},
                    TRemovalCase{"MiddleRemovesItself", "B", {"B"}, {"C", "B", "A"}},
                    TRemovalCase{"OldestRemovesItself", "A", {"A"}, {"C", "B", "A"}},
                    TRemovalCase{"NewestRemovesAnOlderOne", "C", {"A"}, {"C", "B"}},
                    TRemovalCase{"RemovingAllStopsTheCall", "C", {"A", "B", "C"}, {"C"}}),
    [](const testing::TestParamInfo<TRemovalCase>& Info) { return std::string(Info.param.Name); });

TEST_F(IdleTest, LastRemovalFreesTheMulticastAndStopsTheOldCall)
{
    QObject* Old = NewOwner();
    QObject* Older = NewOwner();
    QObject* Fresh = NewOwner();
    int FreshCalls = 0, OlderCalls = 0;
    AddIdleHandler(Older, [&](bool&) { ++OlderCalls; });
    AddIdleHandler(Old, [&](bool&) {
        RemoveIdleHandler(Old);
        RemoveIdleHandler(Older);
        EXPECT_EQ(IdleHandlerCount(), 0);
        AddIdleHandler(Fresh, [&](bool&) { ++FreshCalls; });
    });
    RunOneIdleCall();
    EXPECT_EQ(OlderCalls, 0);
    EXPECT_EQ(IdleHandlerCount(), 1);
    RunOneIdleCall();
    EXPECT_GE(FreshCalls, 1);
    RemoveIdleHandler(Fresh);
}

TEST_F(IdleTest, RemoveTakesTheLastEntryOfTheOwner)
{
    QObject* Owner = NewOwner();
    AddIdleHandler(Owner, [this](bool&) { Calls.push_back("first"); });
    AddIdleHandler(Owner, [this](bool&) { Calls.push_back("second"); });
    RemoveIdleHandler(Owner);
    RunOneIdleCall();
    ASSERT_FALSE(Calls.empty());
    EXPECT_EQ(Calls.front(), "first");
    RemoveIdleHandler(Owner);
    EXPECT_EQ(IdleHandlerCount(), 0);
}

TEST_F(IdleTest, DestroyedOwnerTakesItsHandlersAlong)
{
    auto Owner = std::make_unique<QObject>();
    AddIdleHandler(Owner.get(), [this](bool&) { Calls.push_back("gone"); });
    AddIdleHandler(Owner.get(), [this](bool&) { Calls.push_back("gone"); });
    Owner.reset();
    EXPECT_EQ(IdleHandlerCount(), 0);
    RunOneIdleCall();
    EXPECT_TRUE(Calls.empty());
}

TEST_F(IdleTest, DoneHandlerCostsNothingWhileNoEventsArrive)
{
    QObject* Owner = NewOwner();
    int Calls = 0;
    AddIdleHandler(Owner, [&](bool&) { ++Calls; });
    RunEventLoopFor(200);
    // One call when the loop first waits, a few more around the quit timer; a polling
    // loop would call it thousands of times.
    EXPECT_GE(Calls, 1);
    EXPECT_LT(Calls, 20);
    RemoveIdleHandler(Owner);
}

TEST_F(IdleTest, ClearingDoneAsksForAnotherCallAtOnce)
{
    QObject* Owner = NewOwner();
    int Calls = 0;
    AddIdleHandler(Owner, [&](bool& Done) {
        ++Calls;
        Done = Calls >= 50;
    });
    RunEventLoopFor(200);
    EXPECT_GE(Calls, 50);
    RemoveIdleHandler(Owner);
}

TEST_F(IdleTest, RunWhenIdleRunsOnceAndFreesItself)
{
    QObject* Owner = NewOwner();
    int Runs = 0;
    RunWhenIdle(Owner, [&] { ++Runs; });
    EXPECT_EQ(Runs, 0);
    EXPECT_EQ(IdleHandlerCount(), 1);
    RunOneIdleCall();
    RunOneIdleCall();
    EXPECT_EQ(Runs, 1);
    EXPECT_EQ(IdleHandlerCount(), 0);
    EXPECT_TRUE(Owner->children().isEmpty());
}

TEST_F(IdleTest, PendingActionDiesWithItsOwner)
{
    auto Owner = std::make_unique<QObject>();
    int Runs = 0;
    RunWhenIdle(Owner.get(), [&] { ++Runs; });
    Owner.reset();
    RunOneIdleCall();
    EXPECT_EQ(Runs, 0);
}

TEST_F(IdleTest, ActionQueuedByAnActionWaitsForTheNextIdleCall)
{
    QObject* Owner = NewOwner();
    std::vector<int> Order;
    RunWhenIdle(Owner, [&] {
        Order.push_back(1);
        RunWhenIdle(Owner, [&] { Order.push_back(2); });
        EXPECT_EQ(Order.size(), 1u);
    });
    RunOneIdleCall();
    RunOneIdleCall();
    EXPECT_EQ(Order, (std::vector<int>{1, 2}));
}

TEST_F(IdleTest, RelayoutWhenIdleSendsTheLayoutRequest)
{
    struct TProbe : QWidget {
        int Requests = 0;
        bool event(QEvent* Event) override
        {
            if (Event->type() == QEvent::LayoutRequest)
                ++Requests;
            return QWidget::event(Event);
        }
    } Probe;
    RelayoutWhenIdle(&Probe);
    EXPECT_EQ(Probe.Requests, 0);
    RunOneIdleCall();
    RunOneIdleCall();
    EXPECT_GE(Probe.Requests, 1);
}
