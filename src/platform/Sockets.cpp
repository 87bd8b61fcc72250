#include "platform/Sockets.h"

#include "platform/TextTable.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

namespace tavrolin {

namespace {

constexpr int SliceMs = 50;

using TClock = std::chrono::steady_clock;

[[noreturn]] void RaiseSocketError(const std::string& What, int Error)
{
    throw ESocketError(What + ": " + SystemErrorText(Error));
}

int NewSocket(int Family)
{
    const int Handle = ::socket(Family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (Handle < 0)
        RaiseSocketError(ProgramMessage("SNoSocket"), errno);
    const int On = 1;
    ::setsockopt(Handle, IPPROTO_TCP, TCP_NODELAY, &On, sizeof On);
    return Handle;
}

std::string AddressText(const sockaddr_storage& Address)
{
    char Text[INET6_ADDRSTRLEN] = {};
    if (Address.ss_family == AF_INET6)
        ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(Address).sin6_addr, Text, sizeof Text);
    else
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(Address).sin_addr, Text, sizeof Text);
    return Text;
}

void SetPort(sockaddr_storage& Address, int Port)
{
    if (Address.ss_family == AF_INET6)
        reinterpret_cast<sockaddr_in6&>(Address).sin6_port = htons(std::uint16_t(Port));
    else
        reinterpret_cast<sockaddr_in&>(Address).sin_port = htons(std::uint16_t(Port));
}

int PortOf(const sockaddr_storage& Address)
{
    return Address.ss_family == AF_INET6 ? ntohs(reinterpret_cast<const sockaddr_in6&>(Address).sin6_port)
                                         : ntohs(reinterpret_cast<const sockaddr_in&>(Address).sin_port);
}

bool SameHost(const sockaddr_storage& A, const sockaddr_storage& B)
{
    if (A.ss_family != B.ss_family)
        return false;
    if (A.ss_family == AF_INET6)
        return std::memcmp(&reinterpret_cast<const sockaddr_in6&>(A).sin6_addr,
                           &reinterpret_cast<const sockaddr_in6&>(B).sin6_addr, sizeof(in6_addr)) == 0;
    return reinterpret_cast<const sockaddr_in&>(A).sin_addr.s_addr ==
           reinterpret_cast<const sockaddr_in&>(B).sin_addr.s_addr;
}

sockaddr_storage PeerOf(int Handle)
{
    sockaddr_storage Address{};
    socklen_t Length = sizeof Address;
    if (::getpeername(Handle, reinterpret_cast<sockaddr*>(&Address), &Length) != 0)
        RaiseSocketError(ProgramMessage("SNotConnected"), errno);
    return Address;
}

sockaddr_storage LocalOf(int Handle)
{
    sockaddr_storage Address{};
    socklen_t Length = sizeof Address;
    if (::getsockname(Handle, reinterpret_cast<sockaddr*>(&Address), &Length) != 0)
        RaiseSocketError(ProgramMessage("SNoSocketAddress"), errno);
    return Address;
}

// Polls one descriptor in slices, calling Hook between them; false on time-out.
bool PollFor(int Handle, short Events, int TimeoutMs, const TSocketWaitHook& Hook)
{
    const auto Deadline = TClock::now() + std::chrono::milliseconds(TimeoutMs);
    for (;;) {
        pollfd Entry{Handle, Events, 0};
        const int Ready = ::poll(&Entry, 1, SliceMs);
        if (Ready > 0)
            return true;
        if (Ready < 0 && errno != EINTR)
            RaiseSocketError(ProgramMessage("SWaitFailed"), errno);
        if (Hook)
            Hook();
        if (TClock::now() >= Deadline)
            return false;
    }
}

int ConnectAddress(const sockaddr* Address, socklen_t Length, int TimeoutMs, const TSocketWaitHook& Hook, int& Error)
{
    const int Handle = NewSocket(Address->sa_family);
    if (::connect(Handle, Address, Length) == 0)
        return Handle;
    Error = errno;
    if (Error == EINPROGRESS) {
        try {
            if (!PollFor(Handle, POLLOUT, TimeoutMs, Hook)) {
                Error = ETIMEDOUT;
            } else {
                socklen_t Size = sizeof Error;
                ::getsockopt(Handle, SOL_SOCKET, SO_ERROR, &Error, &Size);
                if (Error == 0)
                    return Handle;
            }
        } catch (...) {
            ::close(Handle);
            throw;
        }
    }
    ::close(Handle);
    return -1;
}

using TAddressList = std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)>;

// One name resolution on a thread of its own: getaddrinfo blocks for as long as the
// resolver takes, so the caller waits in slices with its hook (the window stays alive,
// Cancel works). A caller that stops waiting leaves the thread to finish and clean up.
class TResolution {
public:
    static std::shared_ptr<TResolution> Start(const std::string& Host, const std::string& Service)
    {
        auto Shared = std::make_shared<TResolution>();
        std::thread([Shared, Host, Service] {
            addrinfo Hints{};
            Hints.ai_family = AF_UNSPEC;
            Hints.ai_socktype = SOCK_STREAM;
            addrinfo* Found = nullptr;
            const int Result = ::getaddrinfo(Host.c_str(), Service.c_str(), &Hints, &Found);
            TAddressList Owned(Result == 0 ? Found : nullptr, &::freeaddrinfo);
            const std::lock_guard<std::mutex> Guard(Shared->Lock);
            Shared->Result = Result;
            Shared->Addresses = std::move(Owned);
            Shared->Finished = true;
            Shared->Done.notify_all();
        }).detach();
        return Shared;
    }

    // The addresses; raises on a failed lookup or when TimeoutMs passed first.
    TAddressList Wait(const std::string& Host, int TimeoutMs, const TSocketWaitHook& Hook)
    {
        const auto Deadline = TClock::now() + std::chrono::milliseconds(TimeoutMs);
        std::unique_lock<std::mutex> Guard(Lock);
        while (!Done.wait_for(Guard, std::chrono::milliseconds(SliceMs), [this] { return Finished; })) {
            if (TClock::now() >= Deadline)
                throw ESocketError(ProgramMessage("SHostNotFound", {Host, SystemErrorText(ETIMEDOUT)}));
            if (Hook) {
                Guard.unlock();
                Hook();
                Guard.lock();
            }
        }
        if (Result != 0)
            throw ESocketError(ProgramMessage("SHostNotFound", {Host, ::gai_strerror(Result)}));
        return std::move(Addresses);
    }

private:
    std::mutex Lock;
    std::condition_variable Done;
    bool Finished = false;
    int Result = 0;
    TAddressList Addresses{nullptr, &::freeaddrinfo};
};

}  // namespace

TSocket::~TSocket()
{
    Close();
}

TSocket::TSocket(TSocket&& Other) noexcept : Handle(Other.Handle)
{
    Other.Handle = -1;
}

TSocket& TSocket::operator=(TSocket&& Other) noexcept
{
    if (this != &Other) {
        Close();
        Handle = Other.Handle;
        Other.Handle = -1;
    }
    return *this;
}

void TSocket::Close()
{
    if (Handle >= 0)
        ::close(Handle);
    Handle = -1;
}

TSocket TSocket::Connect(const std::string& Host, int Port, int TimeoutMs, const TSocketWaitHook& Hook)
{
    const std::string Service = std::to_string(Port);
    const TAddressList Found = TResolution::Start(Host, Service)->Wait(Host, TimeoutMs, Hook);
    int Error = EHOSTUNREACH;
    int Handle = -1;
    for (const addrinfo* Item = Found.get(); Item && Handle < 0; Item = Item->ai_next)
        Handle = ConnectAddress(Item->ai_addr, Item->ai_addrlen, TimeoutMs, Hook, Error);
    if (Handle < 0)
        RaiseSocketError(ProgramMessage("SCannotConnect", {Host + ":" + Service}), Error);
    return TSocket(Handle);
}

TSocket TSocket::ConnectToPeer(int Port, int TimeoutMs, const TSocketWaitHook& Hook) const
{
    sockaddr_storage Address = PeerOf(Handle);
    SetPort(Address, Port);
    int Error = 0;
    const int Data = ConnectAddress(reinterpret_cast<const sockaddr*>(&Address),
                                    Address.ss_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in),
                                    TimeoutMs, Hook, Error);
    if (Data < 0)
        RaiseSocketError(ProgramMessage("SDataConnectionTo", {AddressText(Address) + ":" + std::to_string(Port)}),
                         Error);
    return TSocket(Data);
}

TSocket TSocket::ListenBeside() const
{
    sockaddr_storage Address = LocalOf(Handle);
    SetPort(Address, 0);
    TSocket Listener(NewSocket(Address.ss_family));
    if (::bind(Listener.Handle, reinterpret_cast<const sockaddr*>(&Address),
               Address.ss_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in)) != 0 ||
        ::listen(Listener.Handle, 1) != 0)
        RaiseSocketError(ProgramMessage("SListenFailed"), errno);
    return Listener;
}

TSocket TSocket::Accept(const TSocket& Control, int TimeoutMs, const TSocketWaitHook& Hook)
{
    const sockaddr_storage Expected = PeerOf(Control.Handle);
    const auto Deadline = TClock::now() + std::chrono::milliseconds(TimeoutMs);
    for (;;) {
        const int Left = int(std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - TClock::now()).count());
        if (Left <= 0 || !PollFor(Handle, POLLIN, Left, Hook))
            throw ESocketError(ProgramMessage("SNoDataConnection"));
        sockaddr_storage Peer{};
        socklen_t Length = sizeof Peer;
        const int Data = ::accept4(Handle, reinterpret_cast<sockaddr*>(&Peer), &Length, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (Data < 0)
            continue;
        // A data connection from anywhere but the server is refused.
        if (!SameHost(Peer, Expected)) {
            ::close(Data);
            continue;
        }
        return TSocket(Data);
    }
}

void TSocket::WaitFor(short Events, int TimeoutMs, const TSocketWaitHook& Hook, const char* TimedOutSymbol)
{
    if (!PollFor(Handle, Events, TimeoutMs, Hook))
        throw ESocketError(ProgramMessage(TimedOutSymbol));
}

std::size_t TSocket::Receive(void* Buffer, std::size_t Size, int TimeoutMs, const TSocketWaitHook& Hook)
{
    if (Handle < 0)
        throw ESocketError(ProgramMessage("SNotConnected"));
    for (;;) {
        const ssize_t Got = ::recv(Handle, Buffer, Size, 0);
        if (Got >= 0)
            return std::size_t(Got);
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            RaiseSocketError(ProgramMessage("SReadFailed"), errno);
        WaitFor(POLLIN, TimeoutMs, Hook, "SReadTimedOut");
    }
}

void TSocket::SendAll(const void* Bytes, std::size_t Count, int TimeoutMs, const TSocketWaitHook& Hook)
{
    if (Handle < 0)
        throw ESocketError(ProgramMessage("SNotConnected"));
    const char* Next = static_cast<const char*>(Bytes);
    while (Count > 0) {
        const ssize_t Sent = ::send(Handle, Next, Count, MSG_NOSIGNAL);
        if (Sent >= 0) {
            Next += Sent;
            Count -= std::size_t(Sent);
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            RaiseSocketError(ProgramMessage("SWriteFailed"), errno);
        WaitFor(POLLOUT, TimeoutMs, Hook, "SWriteTimedOut");
    }
}

bool TSocket::IsIPv6() const
{
    return LocalOf(Handle).ss_family == AF_INET6;
}

std::string TSocket::LocalAddressText() const
{
    return AddressText(LocalOf(Handle));
}

int TSocket::LocalPort() const
{
    return PortOf(LocalOf(Handle));
}

}  // namespace tavrolin
