#pragma once
// Work that waits for the user-interface thread to become idle.
//
// One application-wide idle multicast calls every registered handler each time the
// event loop is about to wait for new events (QAbstractEventDispatcher::aboutToBlock).
// A handler that leaves Done set costs nothing until the next event arrives; one that
// clears it is called again at once. One-shot actions run once at the next idle
// moment and die with their owner when it goes first.

#include <functional>

class QObject;
class QWidget;

namespace tavrolin {

// Done starts true; clearing it asks to be called again without waiting for an event.
using TIdleHandler = std::function<void(bool& Done)>;
using TIdleRoutine = std::function<void()>;

// Appends a handler owned by Owner. When Owner is destroyed, its handlers go with it.
void AddIdleHandler(QObject* Owner, TIdleHandler Handler);
// Removes the last registered handler of Owner; nothing when it has none.
void RemoveIdleHandler(QObject* Owner);
// Number of registered handlers; 0 means the multicast does not exist.
int IdleHandlerCount();

// Runs Routine once at the next idle moment, unless Owner is destroyed before.
void RunWhenIdle(QObject* Owner, TIdleRoutine Routine);
// Lays Control out again at the next idle moment.
void RelayoutWhenIdle(QWidget* Control);

}  // namespace tavrolin
