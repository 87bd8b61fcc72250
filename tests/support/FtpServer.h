#pragma once
// A real FTP server (pyftpdlib under Debian's /usr/bin/python3) on 127.0.0.1 at a random
// port, serving one folder for the life of the object.

#include <QProcess>

#include <filesystem>
#include <string>

namespace tavrolin::test {

class TFtpServer {
public:
    // User may read and write Root; anonymous may read it. IdleSeconds: the server drops
    // a silent connection after that long.
    TFtpServer(const std::filesystem::path& Root, std::string User = "tester", std::string Password = "s3cret pass",
               double IdleSeconds = 300);
    ~TFtpServer();
    TFtpServer(const TFtpServer&) = delete;
    TFtpServer& operator=(const TFtpServer&) = delete;

    int Port() const { return ServerPort; }
    const std::string& User() const { return UserName; }
    const std::string& Password() const { return PasswordText; }
    // "ftp://user:password@127.0.0.1:port" + Path (with the password), or without it.
    std::string Location(const std::string& Path = std::string(), bool WithPassword = true,
                         const std::string& Flags = std::string()) const;

private:
    QProcess Process;
    int ServerPort = 0;
    std::string UserName;
    std::string PasswordText;
};

}  // namespace tavrolin::test
