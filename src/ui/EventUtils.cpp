#include "ui/EventUtils.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

namespace tavrolin {

namespace {

// The multicast exists exactly while a handler is registered. Generation changes every
// time it is freed, so an idle call still running for a freed multicast stops calling.
class TIdleEventMulticast {
public:
    struct TEntry {
        QObject* Owner;
        std::shared_ptr<TIdleHandler> Handler;
        QMetaObject::Connection OwnerGone;
    };

    explicit TIdleEventMulticast(unsigned Generation) : CreatedGeneration(Generation) {}

    std::vector<TEntry> Entries;
    const unsigned CreatedGeneration;
    QMetaObject::Connection IdleConnection;
};

std::unique_ptr<TIdleEventMulticast> Multicast;
unsigned MulticastGeneration = 0;

void FreeMulticastWhenEmpty()
{
    if (!Multicast || !Multicast->Entries.empty())
        return;
    QObject::disconnect(Multicast->IdleConnection);
    Multicast.reset();
    ++MulticastGeneration;
}

void RemoveEntryAt(std::size_t Index)
{
    auto& Entries = Multicast->Entries;
    QObject::disconnect(Entries[Index].OwnerGone);
    if (Index + 1 != Entries.size())
        Entries[Index] = std::move(Entries.back());
    Entries.pop_back();
    FreeMulticastWhenEmpty();
}

void RemoveAllOf(QObject* Owner)
{
    while (Multicast) {
        auto& Entries = Multicast->Entries;
        std::size_t Index = Entries.size();
        while (Index > 0 && Entries[Index - 1].Owner != Owner)
            --Index;
        if (Index == 0)
            return;
        RemoveEntryAt(Index - 1);
    }
}

// Newest first; an entry is called only while its index is inside the array and the
// multicast is still the one this call started with, so handlers may remove entries.
void CallIdleHandlers()
{
    if (!Multicast)
        return;
    const unsigned Generation = MulticastGeneration;
    bool AllDone = true;
    for (std::size_t Index = Multicast->Entries.size(); Index > 0; --Index) {
        if (!Multicast || MulticastGeneration != Generation)
            return;
        if (Index - 1 >= Multicast->Entries.size())
            continue;
        std::shared_ptr<TIdleHandler> Handler = Multicast->Entries[Index - 1].Handler;
        bool Done = true;
        (*Handler)(Done);
        AllDone = AllDone && Done;
    }
    if (!AllDone) {
        if (auto* Dispatcher = QAbstractEventDispatcher::instance())
            Dispatcher->wakeUp();
    }
}

// A one-shot action: registered with itself as owner; on the next idle call it frees
// itself (which unregisters it) and then runs. Parented to its owner, so it dies with it.
class TActionOnIdle : public QObject {
public:
    TActionOnIdle(QObject* Owner, TIdleRoutine Routine)
        : QObject(Owner), Routine(std::move(Routine))
    {
        AddIdleHandler(this, [this](bool&) { Fire(); });
    }
    ~TActionOnIdle() override { RemoveIdleHandler(this); }

private:
    void Fire()
    {
        TIdleRoutine Action = std::move(Routine);
        delete this;
        Action();
    }

    TIdleRoutine Routine;
};

}  // namespace

void AddIdleHandler(QObject* Owner, TIdleHandler Handler)
{
    if (!Multicast) {
        Multicast = std::make_unique<TIdleEventMulticast>(MulticastGeneration);
        if (auto* Dispatcher = QAbstractEventDispatcher::instance())
            Multicast->IdleConnection = QObject::connect(Dispatcher, &QAbstractEventDispatcher::aboutToBlock,
                                                         &CallIdleHandlers);
    }
    TIdleEventMulticast::TEntry Entry{Owner, std::make_shared<TIdleHandler>(std::move(Handler)), {}};
    if (Owner)
        Entry.OwnerGone = QObject::connect(Owner, &QObject::destroyed, [Owner] { RemoveAllOf(Owner); });
    Multicast->Entries.push_back(std::move(Entry));
}

void RemoveIdleHandler(QObject* Owner)
{
    if (!Multicast)
        return;
    auto& Entries = Multicast->Entries;
    for (std::size_t Index = Entries.size(); Index > 0; --Index) {
        if (Entries[Index - 1].Owner == Owner) {
            RemoveEntryAt(Index - 1);
            return;
        }
    }
}

int IdleHandlerCount()
{
    return Multicast ? static_cast<int>(Multicast->Entries.size()) : 0;
}

void RunWhenIdle(QObject* Owner, TIdleRoutine Routine)
{
    new TActionOnIdle(Owner, std::move(Routine));
}

void RelayoutWhenIdle(QWidget* Control)
{
    QPointer<QWidget> Target(Control);
    RunWhenIdle(Control, [Target] {
        if (!Target)
            return;
        Target->updateGeometry();
        QEvent Request(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(Target, &Request);
    });
}

}  // namespace tavrolin
