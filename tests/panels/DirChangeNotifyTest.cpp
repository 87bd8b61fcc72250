#include "panels/DirChangeNotify.h"

#include "PanelTestSupport.h"
#include "platform/Exceptions.h"
#include "support/TempDir.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <memory>

namespace tavrolin {
namespace {

using test::TTempDir;

// Collects the change events that reach it and the ones a watcher of its own accepts.
class TReceiver : public QObject {
public:
    std::unique_ptr<TDirChangeNotify> Watcher;
    int Events = 0;
    int Accepted = 0;
    bool event(QEvent* Event) override
    {
        if (Event->type() != TDirChangeEvent::EventType)
            return QObject::event(Event);
        ++Events;
        if (Watcher && Watcher->IsFrom(*static_cast<TDirChangeEvent*>(Event)))
            ++Accepted;
        return true;
    }
};

TEST(DirChangeNotify, ReportsABurstOnceAfterTheQuietPeriod)
{
    TTempDir Dir;
    TReceiver Receiver;
    Receiver.Watcher = std::make_unique<TDirChangeNotify>(&Receiver, Dir.Path().string(), 1000);
    QElapsedTimer SinceChange;
    SinceChange.start();
    for (int I = 0; I < 20; ++I)
        Dir.WriteFile("burst" + std::to_string(I), "x");
    ASSERT_TRUE(test::WaitUntil([&] { return Receiver.Accepted > 0; }));
    EXPECT_GE(SinceChange.elapsed(), 1000);
    test::WaitUntil([] { return false; }, 300);
    EXPECT_EQ(Receiver.Accepted, 1);
}

TEST(DirChangeNotify, EventsOfAReplacedWatcherAreIgnored)
{
    TTempDir Old, New;
    TReceiver Receiver;
    Receiver.Watcher = std::make_unique<TDirChangeNotify>(&Receiver, Old.Path().string(), 0);
    const uint64_t OldSerial = Receiver.Watcher->Serial();
    Old.WriteFile("change", "x");
    // Wait until the old watcher has posted, but do not deliver the event yet.
    QElapsedTimer Clock;
    Clock.start();
    while (Clock.elapsed() < 200) {
    }
    Receiver.Watcher = std::make_unique<TDirChangeNotify>(&Receiver, New.Path().string(), 0);
    EXPECT_GT(Receiver.Watcher->Serial(), OldSerial);
    ASSERT_TRUE(test::WaitUntil([&] { return Receiver.Events > 0; }, 1000));
    EXPECT_EQ(Receiver.Accepted, 0);
    New.WriteFile("change", "x");  // without a quiet period one write may give more than one event
    EXPECT_TRUE(test::WaitUntil([&] { return Receiver.Accepted >= 1; }));
}

TEST(DirChangeNotify, SuspendCollectsChangesIntoOneEventOnResume)
{
    TTempDir Dir;
    TReceiver Receiver;
    Receiver.Watcher = std::make_unique<TDirChangeNotify>(&Receiver, Dir.Path().string(), 50);
    Receiver.Watcher->Suspend();
    for (int I = 0; I < 5; ++I)
        Dir.WriteFile("during" + std::to_string(I), "x");
    test::WaitUntil([] { return false; }, 400);
    EXPECT_EQ(Receiver.Events, 0);
    Receiver.Watcher->Resume();
    EXPECT_TRUE(test::WaitUntil([&] { return Receiver.Accepted == 1; }));
    // Resuming without changes posts nothing.
    Receiver.Watcher->Suspend();
    Receiver.Watcher->Resume();
    test::WaitUntil([] { return false; }, 200);
    EXPECT_EQ(Receiver.Accepted, 1);
}

TEST(DirChangeNotify, MissingFolderRaises)
{
    TTempDir Dir;
    QObject Target;
    EXPECT_THROW(TDirChangeNotify(&Target, (Dir / "missing").string(), 0), Exception);
}

}  // namespace
}  // namespace tavrolin
