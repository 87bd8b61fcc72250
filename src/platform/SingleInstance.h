#pragma once
// One running copy per user takes the paths handed to the program from outside.
//
// The first copy listens on a local socket in a folder of the user's own. A later copy
// started with a path connects, sends the absolute path and waits for the answer.
// Message on the wire: a 4-byte little-endian length, then that many bytes of the
// UTF-8 path (no terminating zero). Answer: one byte, 1 when the path was taken, else 0.
// The receiver refuses connections from other users (SO_PEERCRED), messages longer than
// MaxHandOverBytes and paths that are not absolute.

#include <QObject>

#include <functional>
#include <string>

class QLocalServer;
class QLocalSocket;

namespace tavrolin {

constexpr std::uint32_t MaxHandOverBytes = 16384;

// The socket of this user's running copy; empty when no private folder exists.
std::string DefaultInstanceSocketPath();

class TSingleInstance : public QObject {
    Q_OBJECT
public:
    // Gets the absolute path; returns true when it was taken. Exceptions count as false.
    using TReceiveHandler = std::function<bool(const std::string& AbsolutePath)>;

    explicit TSingleInstance(std::string SocketPath = DefaultInstanceSocketPath(), QObject* Parent = nullptr);
    ~TSingleInstance() override;

    // Tries to become the listening copy. False when another copy already listens (or
    // no private socket folder exists).
    bool Listen();
    bool IsListening() const;
    const std::string& SocketPath() const { return Path; }

    TReceiveHandler OnReceive;

private:
    void AcceptConnection();
    void ReadMessage(QLocalSocket* Socket);

    std::string Path;
    QLocalServer* Server = nullptr;
};

// Sends AbsolutePath to the copy listening on SocketPath and waits at most TimeoutMs
// for its answer. True only when that copy took the path.
bool HandOverPath(const std::string& SocketPath, const std::string& AbsolutePath, int TimeoutMs = 5000);

// User id of the process at the other end of a connected local socket; -1 when unknown.
long PeerUserId(qintptr SocketDescriptor);

}  // namespace tavrolin
