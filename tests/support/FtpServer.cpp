#include "support/FtpServer.h"

#include <stdexcept>

namespace tavrolin::test {

TFtpServer::TFtpServer(const std::filesystem::path& Root, std::string User, std::string Password, double IdleSeconds)
    : UserName(std::move(User)), PasswordText(std::move(Password))
{
    Process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Process.start(QStringLiteral("/usr/bin/python3"),
                  {QStringLiteral(TAVROLIN_SOURCE_DIR "/tests/support/ftp_server.py"), QString::fromStdString(Root.string()),
                   QString::fromStdString(UserName), QString::fromStdString(PasswordText), QString::number(IdleSeconds)});
    if (!Process.waitForStarted(10000))
        throw std::runtime_error("the FTP server did not start");
    while (!Process.canReadLine())
        if (!Process.waitForReadyRead(10000))
            throw std::runtime_error("the FTP server did not say its port");
    ServerPort = Process.readLine().trimmed().toInt();
    if (ServerPort <= 0)
        throw std::runtime_error("the FTP server gave no port");
}

TFtpServer::~TFtpServer()
{
    Process.closeWriteChannel();
    if (!Process.waitForFinished(3000)) {
        Process.kill();
        Process.waitForFinished(3000);
    }
}

std::string TFtpServer::Location(const std::string& Path, bool WithPassword, const std::string& Flags) const
{
    return "ftp://" + UserName + (WithPassword ? ":" + PasswordText : std::string()) + "@127.0.0.1:" +
           std::to_string(ServerPort) + Flags + Path;
}

}  // namespace tavrolin::test
