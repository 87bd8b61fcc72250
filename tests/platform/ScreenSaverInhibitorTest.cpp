#include "platform/ScreenSaverInhibitor.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QObject>
#include <QProcess>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace tavrolin {
namespace {

// The screen-saver service as the desktop offers it, on a private session bus.
class TScreenSaverService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    std::vector<QString> Calls;

public slots:
    uint Inhibit(const QString& Application, const QString& Reason)
    {
        Calls.push_back(QStringLiteral("Inhibit ") + Application + QStringLiteral(": ") + Reason);
        return 42;
    }
    void UnInhibit(uint Cookie) { Calls.push_back(QStringLiteral("UnInhibit ") + QString::number(Cookie)); }
};

bool WaitFor(const std::function<bool()>& Done)
{
    QElapsedTimer Clock;
    Clock.start();
    while (!Done() && Clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return Done();
}

class ScreenSaverInhibitor : public testing::Test {
protected:
    void SetUp() override
    {
        Daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                     QStringLiteral("--print-address=1")});
        ASSERT_TRUE(Daemon.waitForStarted(5000));
        ASSERT_TRUE(WaitFor([this] { return Daemon.canReadLine(); }));
        Address = QString::fromUtf8(Daemon.readLine()).trimmed();
    }
    void TearDown() override
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("desktop"));
        QDBusConnection::disconnectFromBus(QStringLiteral("program"));
        Daemon.kill();
        Daemon.waitForFinished(5000);
    }
    QDBusConnection Connect(const QString& Name) { return QDBusConnection::connectToBus(Address, Name); }

    QProcess Daemon;
    QString Address;
};

TEST_F(ScreenSaverInhibitor, InhibitsWhileItLivesAndReleasesItsOwnCookie)
{
    TScreenSaverService Service;
    QDBusConnection Desktop = Connect(QStringLiteral("desktop"));
    ASSERT_TRUE(Desktop.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
    ASSERT_TRUE(Desktop.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &Service,
                                       QDBusConnection::ExportAllSlots));
    const QDBusConnection Program = Connect(QStringLiteral("program"));
    {
        TScreenSaverInhibitor Inhibitor(QStringLiteral("Slide show"), Program);
        ASSERT_TRUE(WaitFor([&] { return Service.Calls.size() == 1; }));
        EXPECT_EQ(Service.Calls[0], QStringLiteral("Inhibit ") + QCoreApplication::applicationName() +
                                        QStringLiteral(": Slide show"));
        // Let the cookie come back before the inhibitor ends.
        for (int I = 0; I < 10; ++I)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    ASSERT_TRUE(WaitFor([&] { return Service.Calls.size() == 2; }));
    EXPECT_EQ(Service.Calls[1], QStringLiteral("UnInhibit 42"));

    // Ended before the service answered: the late cookie is still given back.
    Service.Calls.clear();
    { TScreenSaverInhibitor Brief(QStringLiteral("Slide show"), Program); }
    ASSERT_TRUE(WaitFor([&] { return Service.Calls.size() == 2; }));
    EXPECT_EQ(Service.Calls[1], QStringLiteral("UnInhibit 42"));
}

TEST_F(ScreenSaverInhibitor, NoServiceAndNoBusAreNoError)
{
    const QDBusConnection Program = Connect(QStringLiteral("program"));
    { TScreenSaverInhibitor Inhibitor(QStringLiteral("Slide show"), Program); }
    { TScreenSaverInhibitor Unconnected(QStringLiteral("Slide show"), QDBusConnection(QStringLiteral("none"))); }
    for (int I = 0; I < 5; ++I)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

}  // namespace
}  // namespace tavrolin

#include "ScreenSaverInhibitorTest.moc"
