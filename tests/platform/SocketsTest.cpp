#include "platform/Sockets.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tavrolin {
namespace {

// A listening socket on the loopback address; Port is the one the system chose.
struct TListener {
    int Handle = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int Port = 0;
    TListener()
    {
        sockaddr_in Address{};
        Address.sin_family = AF_INET;
        Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t Length = sizeof Address;
        if (::bind(Handle, reinterpret_cast<sockaddr*>(&Address), Length) == 0 && ::listen(Handle, 4) == 0 &&
            ::getsockname(Handle, reinterpret_cast<sockaddr*>(&Address), &Length) == 0)
            Port = ntohs(Address.sin_port);
    }
    ~TListener() { ::close(Handle); }
};

TEST(Sockets, ConnectResolvesNamesAndAddressesAndNamesAFailedLookup)
{
    TListener Listener;
    ASSERT_NE(Listener.Port, 0);
    for (const char* Host : {"127.0.0.1", "localhost"}) {
        int HookCalls = 0;
        const TSocket Connection = TSocket::Connect(Host, Listener.Port, 5000, [&] { ++HookCalls; });
        EXPECT_TRUE(Connection.Valid()) << Host;
        EXPECT_EQ(Connection.LocalAddressText().rfind("127.", 0) == 0 || Connection.LocalAddressText() == "::1", true)
            << Host;
    }
    try {
        TSocket::Connect("", Listener.Port, 5000, nullptr);
        ADD_FAILURE() << "an empty host name connected";
    } catch (const ESocketError& Error) {
        EXPECT_EQ(Error.Message().rfind("Cannot find host \"\": ", 0), 0u) << Error.Message();
    }
}

}  // namespace
}  // namespace tavrolin
