#include "platform/TerminationSignals.h"

#include <QCoreApplication>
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
