#pragma once
// TFtpClient: one FTP session on a control connection (RFC 959 with EPSV/EPRT for
// IPv6): login, the commands the FTP container needs, raw commands with their reply
// lines, and transfers over passive or active data connections. Every wait lets the
// caller's hook run, so the window stays live and a cancel can end a transfer.

#include "platform/Sockets.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tavrolin {

struct TFtpReply {
    int Code = 0;
    std::vector<std::string> Lines;  // as received, without line ends
    // The text of the last line after the code ("550 No such file" -> "No such file").
    std::string Text() const;
};

// A reply the command did not expect; the message is the server's text.
class EFtpError : public Exception {
public:
    EFtpError(const std::string& Message, int Code) : Exception(Message), Code(Code) {}
    int Code;
};

class TFtpClient {
public:
    std::string Host;
    int Port = 21;
    std::string User = "anonymous";
    std::string Password;
    bool Passive = false;
    int ReadTimeoutMs = 20000;
    // Runs while a call waits and at least every 50 ms of a transfer; may raise EAbort.
    TSocketWaitHook KeepAlive;

    ~TFtpClient();

    // Connects and logs in; raises ESocketError or EFtpError.
    void Connect();
    bool Connected() const { return Control.Valid(); }
    // Sends QUIT when asked (errors ignored) and closes.
    void Disconnect(bool SendQuit = true);

    // The lines of the server's greeting, and its system description (SYST, else "Unknown").
    const std::vector<std::string>& Greeting() const { return GreetingLines; }
    std::string SystemDescription();

    // Sends one command line and returns the whole reply, whatever its code. A line with
    // CR, LF or NUL is refused; a lost connection raises.
    TFtpReply SendCommand(const std::string& Line);
    // The same, raising EFtpError unless the reply code's first digit is Expected.
    TFtpReply Command(const std::string& Line, int Expected = 2);

    void SetBinary(bool Binary);
    void ChangeDirectory(const std::string& Path) { Command("CWD " + Path); }
    void ChangeToParent() { Command("CDUP"); }
    void MakeDirectory(const std::string& Path) { Command("MKD " + Path); }
    void RemoveDirectory(const std::string& Path) { Command("RMD " + Path); }
    void Delete(const std::string& Name) { Command("DELE " + Name); }
    void Rename(const std::string& From, const std::string& To);
    void Noop() { Command("NOOP"); }

    // LIST (with Arguments, such as "-la") and NLST, in ASCII mode.
    std::string List(const std::string& Arguments = std::string());
    std::vector<std::string> NameList();
    // RETR into Sink and STOR from Source (which returns 0 at the end), in binary mode.
    void Retrieve(const std::string& Name, const std::function<void(const char*, std::size_t)>& Sink);
    void Store(const std::string& Name, const std::function<std::size_t(char*, std::size_t)>& Source);
    // Sends ABOR (errors ignored), for a transfer that is being cancelled.
    void Abort();

private:
    TFtpReply ReadReply();
    std::string ReadLine();
    void SendLine(const std::string& Line);
    TSocket OpenData(TSocket& Listener);
    // Sends Line for a transfer and returns the data connection; the caller reads or writes
    // it and then calls FinishTransfer.
    TSocket StartTransfer(const std::string& Line);
    void FinishTransfer();
    void Pulse();

    TSocket Control;
    std::string Pending;  // received control bytes not yet taken as lines
    std::vector<std::string> GreetingLines;
    std::string System;
    int TypeSent = 0;  // 0 unknown, 'A' or 'I'
    std::int64_t LastPulse = 0;
};

}  // namespace tavrolin
