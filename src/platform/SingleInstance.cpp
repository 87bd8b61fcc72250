#include "platform/SingleInstance.h"

#include "platform/Folders.h"

#include <QLocalServer>
#include <QLocalSocket>

#include <sys/socket.h>
#include <unistd.h>

namespace tavrolin {

namespace {

constexpr int HeaderBytes = 4;

std::uint32_t ReadLength(const QByteArray& Data)
{
    const auto* Bytes = reinterpret_cast<const unsigned char*>(Data.constData());
    return Bytes[0] | (Bytes[1] << 8) | (Bytes[2] << 16) | (std::uint32_t(Bytes[3]) << 24);
}

void Answer(QLocalSocket* Socket, bool Taken)
{
    Socket->write(Taken ? "\1" : "\0", 1);
    Socket->flush();
    Socket->disconnectFromServer();
}

}  // namespace

std::string DefaultInstanceSocketPath()
{
    const std::string Folder = PrivateSocketFolder();
    return Folder.empty() ? std::string() : Folder + "Tavrolin.instance";
}

long PeerUserId(qintptr SocketDescriptor)
{
    ucred Credentials {};
    socklen_t Size = sizeof(Credentials);
    if (getsockopt(static_cast<int>(SocketDescriptor), SOL_SOCKET, SO_PEERCRED, &Credentials, &Size) != 0)
        return -1;
    return static_cast<long>(Credentials.uid);
}

TSingleInstance::TSingleInstance(std::string SocketPath, QObject* Parent)
    : QObject(Parent), Path(std::move(SocketPath))
{
}

TSingleInstance::~TSingleInstance()
{
    if (Server)
        Server->close();
}

bool TSingleInstance::IsListening() const
{
    return Server && Server->isListening();
}

bool TSingleInstance::Listen()
{
    if (Path.empty())
        return false;
    const QString Name = QString::fromStdString(Path);
    auto* Candidate = new QLocalServer(this);
    // No access options: with them the socket is bound elsewhere and renamed into
    // place, which would silently replace a running copy's socket. The folder is the
    // user's own, so nobody else can reach the socket anyway.
    if (!Candidate->listen(Name)) {
        if (Candidate->serverError() != QAbstractSocket::AddressInUseError) {
            delete Candidate;
            return false;
        }
        QLocalSocket Probe;
        Probe.connectToServer(Name);
        if (Probe.waitForConnected(1000)) {
            Probe.abort();
            delete Candidate;
            return false;
        }
        // Nobody answers: a copy that ended without cleaning up left the socket file.
        QLocalServer::removeServer(Name);
        if (!Candidate->listen(Name)) {
            delete Candidate;
            return false;
        }
    }
    Server = Candidate;
    connect(Server, &QLocalServer::newConnection, this, &TSingleInstance::AcceptConnection);
    return true;
}

void TSingleInstance::AcceptConnection()
{
    while (QLocalSocket* Socket = Server->nextPendingConnection()) {
        connect(Socket, &QLocalSocket::disconnected, Socket, &QObject::deleteLater);
        if (PeerUserId(Socket->socketDescriptor()) != static_cast<long>(CurrentUserId())) {
            Socket->abort();
            Socket->deleteLater();
            continue;
        }
        connect(Socket, &QLocalSocket::readyRead, this, [this, Socket] { ReadMessage(Socket); });
        if (Socket->bytesAvailable() > 0)
            ReadMessage(Socket);
    }
}

void TSingleInstance::ReadMessage(QLocalSocket* Socket)
{
    if (Socket->bytesAvailable() < HeaderBytes)
        return;
    const std::uint32_t Length = ReadLength(Socket->peek(HeaderBytes));
    if (Length == 0 || Length > MaxHandOverBytes) {
        Socket->abort();
        return;
    }
    if (Socket->bytesAvailable() < HeaderBytes + static_cast<qint64>(Length))
        return;
    Socket->read(HeaderBytes);
    const QByteArray Data = Socket->read(Length);
    const std::string Received(Data.constData(), static_cast<std::size_t>(Data.size()));
    bool Taken = false;
    if (Received[0] == '/' && Received.find('\0') == std::string::npos && OnReceive) {
        try {
            Taken = OnReceive(Received);
        } catch (...) {
            Taken = false;
        }
    }
    Answer(Socket, Taken);
}

bool HandOverPath(const std::string& SocketPath, const std::string& AbsolutePath, int TimeoutMs)
{
    if (SocketPath.empty() || AbsolutePath.empty() || AbsolutePath[0] != '/' ||
        AbsolutePath.size() > MaxHandOverBytes)
        return false;
    QLocalSocket Socket;
    Socket.connectToServer(QString::fromStdString(SocketPath));
    if (!Socket.waitForConnected(TimeoutMs))
        return false;
    const auto Length = static_cast<std::uint32_t>(AbsolutePath.size());
    const char Header[HeaderBytes] = {char(Length & 0xFF), char((Length >> 8) & 0xFF),
                                      char((Length >> 16) & 0xFF), char((Length >> 24) & 0xFF)};
    Socket.write(Header, HeaderBytes);
    Socket.write(AbsolutePath.data(), static_cast<qint64>(AbsolutePath.size()));
    if (!Socket.waitForBytesWritten(TimeoutMs))
        return false;
    while (Socket.bytesAvailable() < 1) {
        if (!Socket.waitForReadyRead(TimeoutMs))
            return false;
    }
    char Reply = 0;
    Socket.read(&Reply, 1);
    return Reply == 1;
}

}  // namespace tavrolin
