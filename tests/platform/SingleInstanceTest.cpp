#include "platform/SingleInstance.h"

#include "support/TempDir.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <unistd.h>

using namespace tavrolin;

namespace {

// Runs Sender on another thread while this thread serves the socket.
template <typename TSender>
auto WhileServing(TSender Sender)
{
    auto Result = std::async(std::launch::async, Sender);
    while (Result.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        QCoreApplication::processEvents();
    return Result.get();
}

// Sends raw bytes and gives the answer byte, or -1 when the connection closed without one.
int SendRaw(const std::string& SocketPath, const QByteArray& Bytes)
{
    QLocalSocket Socket;
    Socket.connectToServer(QString::fromStdString(SocketPath));
    if (!Socket.waitForConnected(2000))
        return -2;
    Socket.write(Bytes);
    Socket.waitForBytesWritten(2000);
    while (Socket.bytesAvailable() < 1) {
        if (!Socket.waitForReadyRead(2000))
            return -1;
    }
    char Reply = 0;
    Socket.read(&Reply, 1);
    return Reply;
}

QByteArray Message(std::uint32_t Length, const QByteArray& Data)
{
    QByteArray Bytes;
    for (int Shift = 0; Shift < 32; Shift += 8)
        Bytes.append(char((Length >> Shift) & 0xFF));
    return Bytes + Data;
}

}  // namespace

TEST(SingleInstance, OnlyTheFirstCopyListens)
{
    test::TTempDir Dir;
    const std::string Path = (Dir / "instance").string();
    TSingleInstance First(Path);
    EXPECT_TRUE(First.Listen());
    TSingleInstance Second(Path);
    EXPECT_FALSE(Second.Listen());
}

TEST(SingleInstance, ASocketLeftBehindIsTakenOver)
{
    test::TTempDir Dir;
    const std::string Path = (Dir / "instance").string();
    Dir.WriteFile("instance", "");
    TSingleInstance First(Path);
    EXPECT_TRUE(First.Listen());
}

TEST(SingleInstance, HandsTheAbsolutePathOver)
{
    test::TTempDir Dir;
    const std::string Path = (Dir / "instance").string();
    TSingleInstance Running(Path);
    ASSERT_TRUE(Running.Listen());
    std::vector<std::string> Received;
    Running.OnReceive = [&Received](const std::string& Given) {
        Received.push_back(Given);
        return Given != "/refused";
    };
    EXPECT_TRUE(WhileServing([&] { return HandOverPath(Path, "/home/user/photo \xC3\xA9.jpg"); }));
    EXPECT_FALSE(WhileServing([&] { return HandOverPath(Path, "/refused"); }));
    EXPECT_EQ(Received, (std::vector<std::string>{"/home/user/photo \xC3\xA9.jpg", "/refused"}));
}

TEST(SingleInstance, ReceiverRefusesBadMessages)
{
    test::TTempDir Dir;
    const std::string Path = (Dir / "instance").string();
    TSingleInstance Running(Path);
    ASSERT_TRUE(Running.Listen());
    int Calls = 0;
    Running.OnReceive = [&Calls](const std::string&) {
        ++Calls;
        return true;
    };
    struct TCase {
        const char* Name;
        QByteArray Bytes;
        int Answer;  // 0 refused, -1 connection dropped
    };
    const TCase Cases[] = {
        {"relative path", Message(8, "relative"), 0},
        {"embedded zero", Message(4, QByteArray("/a\0b", 4)), 0},
        {"too long", Message(MaxHandOverBytes + 1, QByteArray(64, '/')), -1},
        {"empty", Message(0, {}), -1},
    };
    for (const TCase& Case : Cases)
        EXPECT_EQ(WhileServing([&] { return SendRaw(Path, Case.Bytes); }), Case.Answer) << Case.Name;
    EXPECT_EQ(Calls, 0);
}

TEST(SingleInstance, AThrowingReceiverAnswersNo)
{
    test::TTempDir Dir;
    const std::string Path = (Dir / "instance").string();
    TSingleInstance Running(Path);
    ASSERT_TRUE(Running.Listen());
    Running.OnReceive = [](const std::string&) -> bool { throw std::runtime_error("broken"); };
    EXPECT_FALSE(WhileServing([&] { return HandOverPath(Path, "/tmp"); }));
}

TEST(SingleInstance, SenderWithoutReceiverGivesUp)
{
    test::TTempDir Dir;
    EXPECT_FALSE(HandOverPath((Dir / "nobody").string(), "/tmp", 200));
    EXPECT_FALSE(HandOverPath("", "/tmp", 200));
    EXPECT_FALSE(HandOverPath((Dir / "nobody").string(), "relative", 200));
}

TEST(SingleInstance, PeerIsThisUser)
{
    test::TTempDir Dir;
    const std::string Path = (Dir / "instance").string();
    TSingleInstance Running(Path);
    ASSERT_TRUE(Running.Listen());
    QLocalSocket Client;
    Client.connectToServer(QString::fromStdString(Path));
    ASSERT_TRUE(Client.waitForConnected(2000));
    EXPECT_EQ(PeerUserId(Client.socketDescriptor()), static_cast<long>(getuid()));
    EXPECT_EQ(PeerUserId(-1), -1);
}
