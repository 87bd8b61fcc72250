#include "platform/TerminationSignals.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

using namespace tavrolin;

// Each termination signal leaves the event loop through exec() with 128 + its number,
// instead of killing the process on the spot.
TEST(TerminationSignals, EachSignalEndsTheEventLoopWithItsExitCode)
{
    for (const int Signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(Signal);
        QuitOnTerminationSignals();
        QTimer::singleShot(0, [Signal] { kill(getpid(), Signal); });
        QTimer Guard;
        Guard.setSingleShot(true);
        QObject::connect(&Guard, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
        Guard.start(10000);
        EXPECT_EQ(QCoreApplication::exec(), 128 + Signal);
        RestoreTerminationSignals();
    }
}

// A signal that arrives before the loop runs is kept and ends the loop once it starts.
TEST(TerminationSignals, SignalBeforeTheLoopStartsIsNotLost)
{
    QuitOnTerminationSignals();
    kill(getpid(), SIGTERM);
    QTimer Guard;
    Guard.setSingleShot(true);
    QObject::connect(&Guard, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
    Guard.start(10000);
    EXPECT_EQ(QCoreApplication::exec(), 128 + SIGTERM);
    RestoreTerminationSignals();
}

// A signal during a nested loop (a modal dialog) leaves that loop and the main one.
TEST(TerminationSignals, SignalInANestedLoopEndsBothLoops)
{
    QuitOnTerminationSignals();
    bool NestedEnded = false;
    QTimer::singleShot(0, [&NestedEnded] {
        QEventLoop Nested;
        QTimer::singleShot(0, [] { kill(getpid(), SIGTERM); });
        Nested.exec();
        NestedEnded = true;
    });
    QTimer Guard;
    Guard.setSingleShot(true);
    QObject::connect(&Guard, &QTimer::timeout, [] { QCoreApplication::exit(-1); });
    Guard.start(10000);
    EXPECT_EQ(QCoreApplication::exec(), 128 + SIGTERM);
    EXPECT_TRUE(NestedEnded);
    RestoreTerminationSignals();
}

// Read while no exec() runs (a dialog before the main loop), the request is kept for the
// caller to see instead of being lost.
TEST(TerminationSignals, RequestReadOutsideTheMainLoopIsKept)
{
    QuitOnTerminationSignals();
    EXPECT_EQ(TerminationExitCode(), 0);
    kill(getpid(), SIGHUP);
    QEventLoop Dialog;
    QTimer::singleShot(50, &Dialog, &QEventLoop::quit);
    Dialog.exec();
    EXPECT_EQ(TerminationExitCode(), 128 + SIGHUP);
    RestoreTerminationSignals();
    EXPECT_EQ(TerminationExitCode(), 0);
}
