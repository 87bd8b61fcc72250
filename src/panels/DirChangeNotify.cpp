#include "panels/DirChangeNotify.h"

#include "platform/ChangeWatch.h"

#include <QCoreApplication>

namespace tavrolin {

const QEvent::Type TDirChangeEvent::EventType = QEvent::Type(QEvent::registerEventType(QEvent::User + 0x068E));

namespace {
std::atomic<uint64_t> NextSerial{0};
}

TDirChangeNotify::TDirChangeNotify(QObject* Target, const std::string& Path, int QuietPeriodMilliseconds)
    : SerialNumber(++NextSerial), WatchedPath(Path), QuietPeriod(QuietPeriodMilliseconds), Target(Target),
      Watch(std::make_unique<TChangeWatch>(Path))
{
    Worker = std::thread([this] { Run(); });
}

TDirChangeNotify::~TDirChangeNotify()
{
    Watch->Stop();
    Worker.join();
}

void TDirChangeNotify::Run()
{
    NameCurrentThread("tavrolin-watch");
    while (Watch->WaitForChange()) {
        if (QuietPeriod > 0 && !Watch->SleepUnlessStopped(QuietPeriod))
            return;
        Watch->DiscardChanges();
        {
            std::lock_guard Guard(StateLock);
            if (Suspended) {
                ChangedWhileSuspended = true;
                continue;
            }
        }
        Post();
    }
}

void TDirChangeNotify::Post()
{
    QCoreApplication::postEvent(Target, new TDirChangeEvent(this, SerialNumber));
}

void TDirChangeNotify::Suspend()
{
    std::lock_guard Guard(StateLock);
    Suspended = true;
}

void TDirChangeNotify::Resume()
{
    bool Changed;
    {
        std::lock_guard Guard(StateLock);
        Suspended = false;
        Changed = ChangedWhileSuspended;
        ChangedWhileSuspended = false;
    }
    if (Changed)
        Post();
}

bool TDirChangeNotify::IsSuspended() const
{
    std::lock_guard Guard(StateLock);
    return Suspended;
}

}  // namespace tavrolin
