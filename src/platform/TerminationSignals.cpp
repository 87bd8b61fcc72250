#include "platform/TerminationSignals.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace tavrolin {

namespace {

constexpr std::array<int, 3> TerminationSignals{SIGTERM, SIGINT, SIGHUP};

// Written by the handler, so a plain int rather than anything that could lock.
volatile sig_atomic_t WriteEnd = -1;
// A child between fork and exec shares the pipe; its signals must not end this process.
volatile pid_t InstallingProcess = 0;
int ReadEnd = -1;
// Owned by the application object, so it may be gone already.
QPointer<QSocketNotifier> Notifier;
// 128 + the number of the first signal read from the pipe; 0 while none came.
int RequestedExitCode = 0;

extern "C" void OnTerminationSignal(int Signal)
{
    const int SavedErrno = errno;
    if (getpid() != InstallingProcess) {
        signal(Signal, SIG_DFL);
        raise(Signal);
        errno = SavedErrno;
        return;
    }
    const unsigned char Number = static_cast<unsigned char>(Signal);
    if (WriteEnd >= 0) {
        // A full pipe already holds a request; losing this one changes nothing.
        [[maybe_unused]] const ssize_t Written = write(WriteEnd, &Number, 1);
    }
    errno = SavedErrno;
}

void OnPipeReadable()
{
    unsigned char Number = 0;
    if (read(ReadEnd, &Number, 1) != 1)
        return;
    if (RequestedExitCode == 0)
        RequestedExitCode = 128 + Number;
    // Before exec() runs (a dialog of the first show) this does nothing; main asks
    // TerminationExitCode() before it enters the loop.
    QCoreApplication::exit(RequestedExitCode);
}

}  // namespace

void QuitOnTerminationSignals()
{
    if (Notifier || !QCoreApplication::instance())
        return;
    int Ends[2];
    if (pipe2(Ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    InstallingProcess = getpid();
    ReadEnd = Ends[0];
    WriteEnd = Ends[1];
    Notifier = new QSocketNotifier(ReadEnd, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(Notifier, &QSocketNotifier::activated, Notifier, [] { OnPipeReadable(); });
    struct sigaction Action {};
    Action.sa_handler = &OnTerminationSignal;
    sigemptyset(&Action.sa_mask);
    // SA_RESETHAND: a second request while shutting down takes the default action.
    Action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (const int Signal : TerminationSignals)
        sigaction(Signal, &Action, nullptr);
}

int TerminationExitCode()
{
    return RequestedExitCode;
}

void RestoreTerminationSignals()
{
    RequestedExitCode = 0;
    struct sigaction Action {};
    Action.sa_handler = SIG_DFL;
    sigemptyset(&Action.sa_mask);
    for (const int Signal : TerminationSignals)
        sigaction(Signal, &Action, nullptr);
    delete Notifier;
    Notifier = nullptr;
    const int Write = WriteEnd;
    WriteEnd = -1;
    if (Write >= 0)
        close(Write);
    if (ReadEnd >= 0)
        close(ReadEnd);
    ReadEnd = -1;
}

}  // namespace tavrolin
