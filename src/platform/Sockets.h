#pragma once
// TCP connections on non-blocking sockets. Every wait goes through poll in short slices
// and calls the caller's hook between them (the window lets its events run there and a
// cancel raises EAbort out of the call), so a slow or silent peer never freezes the
// window. Failures raise ESocketError with a readable text.

#include "platform/Exceptions.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace tavrolin {

class ESocketError : public Exception {
public:
    using Exception::Exception;
};

// Called at least every 50 ms while a call waits or moves data; may raise.
using TSocketWaitHook = std::function<void()>;

class TSocket {
public:
    TSocket() = default;
    ~TSocket();
    TSocket(TSocket&& Other) noexcept;
    TSocket& operator=(TSocket&& Other) noexcept;
    TSocket(const TSocket&) = delete;
    TSocket& operator=(const TSocket&) = delete;

    // Connects to Host (name or address) at Port, trying each address it resolves to.
    static TSocket Connect(const std::string& Host, int Port, int TimeoutMs, const TSocketWaitHook& Hook);
    // Connects to the address this socket is connected to, at another port.
    TSocket ConnectToPeer(int Port, int TimeoutMs, const TSocketWaitHook& Hook) const;
    // Listens on this socket's local address at a port the system chooses.
    TSocket ListenBeside() const;
    // Waits for one connection on a listening socket; only the peer of Control is taken.
    TSocket Accept(const TSocket& Control, int TimeoutMs, const TSocketWaitHook& Hook);

    bool Valid() const { return Handle >= 0; }
    void Close();
    // Reads what is there, waiting for at least one byte; 0 when the peer closed.
    std::size_t Receive(void* Buffer, std::size_t Size, int TimeoutMs, const TSocketWaitHook& Hook);
    void SendAll(const void* Bytes, std::size_t Count, int TimeoutMs, const TSocketWaitHook& Hook);

    bool IsIPv6() const;
    // The local address as text ("127.0.0.1", "::1") and port.
    std::string LocalAddressText() const;
    int LocalPort() const;

private:
    explicit TSocket(int Handle) : Handle(Handle) {}
    void WaitFor(short Events, int TimeoutMs, const TSocketWaitHook& Hook, const char* TimedOutSymbol);

    int Handle = -1;
};

}  // namespace tavrolin
