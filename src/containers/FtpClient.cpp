#include "containers/FtpClient.h"

#include "platform/TextTable.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>

namespace tavrolin {

namespace {

constexpr std::size_t TransferBuffer = 256 * 1024;

std::int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool ReplyCode(const std::string& Line, int& Code)
{
    if (Line.size() < 3 || !std::isdigit(static_cast<unsigned char>(Line[0])) ||
        !std::isdigit(static_cast<unsigned char>(Line[1])) || !std::isdigit(static_cast<unsigned char>(Line[2])))
        return false;
    Code = (Line[0] - '0') * 100 + (Line[1] - '0') * 10 + (Line[2] - '0');
    return true;
}

// The port of a PASV reply "227 Entering Passive Mode (h1,h2,h3,h4,p1,p2)"; the address
// in it is never used.
int PassivePort(const std::string& Text)
{
    int Numbers[6];
    const size_t Open = Text.find('(');
    const std::string Inside = Text.substr(Open == std::string::npos ? 0 : Open + 1);
    size_t Start = Inside.find_first_of("0123456789");
    if (Start == std::string::npos ||
        std::sscanf(Inside.c_str() + Start, "%d,%d,%d,%d,%d,%d", &Numbers[0], &Numbers[1], &Numbers[2], &Numbers[3],
                    &Numbers[4], &Numbers[5]) != 6 ||
        Numbers[4] < 0 || Numbers[4] > 255 || Numbers[5] < 0 || Numbers[5] > 255)
        throw EFtpError(ProgramMessage("SPassiveReply", {Text}), 0);
    return Numbers[4] * 256 + Numbers[5];
}

// The port of an EPSV reply "229 Entering Extended Passive Mode (|||port|)".
int ExtendedPassivePort(const std::string& Text)
{
    const size_t Open = Text.find("(|||");
    int Port = 0;
    if (Open == std::string::npos || std::sscanf(Text.c_str() + Open + 4, "%d", &Port) != 1 || Port <= 0 ||
        Port > 65535)
        throw EFtpError(ProgramMessage("SPassiveReply", {Text}), 0);
    return Port;
}

}  // namespace

std::string TFtpReply::Text() const
{
    if (Lines.empty())
        return std::string();
    const std::string& Last = Lines.back();
    return Last.size() > 4 ? Last.substr(4) : Last;
}

TFtpClient::~TFtpClient()
{
    Control.Close();
}

void TFtpClient::Pulse()
{
    const std::int64_t Now = NowMs();
    if (KeepAlive && Now - LastPulse >= 50) {
        LastPulse = Now;
        KeepAlive();
    }
}

void TFtpClient::Connect()
{
    Disconnect(false);
    Control = TSocket::Connect(Host, Port, ReadTimeoutMs, KeepAlive);
    TypeSent = 0;
    System.clear();
    try {
        TFtpReply Reply = ReadReply();
        while (Reply.Code / 100 == 1)
            Reply = ReadReply();
        if (Reply.Code / 100 != 2)
            throw EFtpError(Reply.Text(), Reply.Code);
        GreetingLines = Reply.Lines;
        Reply = SendCommand("USER " + User);
        if (Reply.Code == 331 || Reply.Code == 332)
            Reply = SendCommand("PASS " + Password);
        if (Reply.Code / 100 != 2)
            throw EFtpError(ProgramMessage("SLoginFailed", {Reply.Text()}), Reply.Code);
    } catch (...) {
        Control.Close();
        throw;
    }
}

void TFtpClient::Disconnect(bool SendQuit)
{
    if (SendQuit && Control.Valid()) {
        try {
            const int Timeout = ReadTimeoutMs;
            ReadTimeoutMs = std::min(ReadTimeoutMs, 2000);
            struct TRestore {
                TFtpClient& Client;
                int Timeout;
                ~TRestore() { Client.ReadTimeoutMs = Timeout; }
            } Restore{*this, Timeout};
            SendCommand("QUIT");
        } catch (const Exception&) {
        }
    }
    Control.Close();
    Pending.clear();
}

std::string TFtpClient::SystemDescription()
{
    if (System.empty()) {
        try {
            const TFtpReply Reply = SendCommand("SYST");
            System = Reply.Code / 100 == 2 ? Reply.Text() : "Unknown";
        } catch (const EFtpError&) {
            System = "Unknown";
        }
    }
    return System;
}

std::string TFtpClient::ReadLine()
{
    for (;;) {
        const size_t End = Pending.find('\n');
        if (End != std::string::npos) {
            std::string Line = Pending.substr(0, End);
            Pending.erase(0, End + 1);
            if (!Line.empty() && Line.back() == '\r')
                Line.pop_back();
            return Line;
        }
        if (Pending.size() > 64 * 1024)
            throw ESocketError(ProgramMessage("SOverlongReply"));
        char Buffer[4096];
        const std::size_t Got = Control.Receive(Buffer, sizeof Buffer, ReadTimeoutMs, KeepAlive);
        if (Got == 0) {
            Control.Close();
            throw ESocketError(ProgramMessage("SServerClosed"));
        }
        Pending.append(Buffer, Got);
    }
}

TFtpReply TFtpClient::ReadReply()
{
    TFtpReply Reply;
    std::string Line = ReadLine();
    if (!ReplyCode(Line, Reply.Code))
        throw ESocketError(ProgramMessage("SBadReply", {Line}));
    Reply.Lines.push_back(Line);
    if (Line.size() > 3 && Line[3] == '-') {
        // A reply of several lines ends with a line that starts with the same code and a blank.
        const std::string End = Line.substr(0, 3) + " ";
        do {
            Line = ReadLine();
            Reply.Lines.push_back(Line);
            if (Reply.Lines.size() > 10000)
                throw ESocketError(ProgramMessage("SReplyNoEnd"));
        } while (Line.compare(0, 4, End) != 0 && Line != End.substr(0, 3));
    }
    return Reply;
}

void TFtpClient::SendLine(const std::string& Line)
{
    if (Line.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
        throw Exception(ProgramMessage("SCommandLineBreak"));
    if (!Control.Valid())
        throw ESocketError(ProgramMessage("SNotConnected"));
    const std::string Wire = Line + "\r\n";
    Control.SendAll(Wire.data(), Wire.size(), ReadTimeoutMs, KeepAlive);
}

TFtpReply TFtpClient::SendCommand(const std::string& Line)
{
    SendLine(Line);
    return ReadReply();
}

TFtpReply TFtpClient::Command(const std::string& Line, int Expected)
{
    TFtpReply Reply = SendCommand(Line);
    if (Reply.Code / 100 != Expected)
        throw EFtpError(Reply.Text(), Reply.Code);
    return Reply;
}

void TFtpClient::SetBinary(bool Binary)
{
    const int Wanted = Binary ? 'I' : 'A';
    if (TypeSent == Wanted)
        return;
    Command(Binary ? "TYPE I" : "TYPE A");
    TypeSent = Wanted;
}

void TFtpClient::Rename(const std::string& From, const std::string& To)
{
    Command("RNFR " + From, 3);
    Command("RNTO " + To);
}

TSocket TFtpClient::OpenData(TSocket& Listener)
{
    if (Passive) {
        // The data connection goes to the server of the control connection, whatever
        // address the reply names.
        int DataPort = 0;
        if (Control.IsIPv6()) {
            DataPort = ExtendedPassivePort(Command("EPSV").Text());
        } else {
            const TFtpReply Reply = SendCommand("PASV");
            DataPort = Reply.Code == 227 ? PassivePort(Reply.Text()) : ExtendedPassivePort(Command("EPSV").Text());
        }
        return Control.ConnectToPeer(DataPort, ReadTimeoutMs, KeepAlive);
    }
    Listener = Control.ListenBeside();
    const std::string Address = Listener.LocalAddressText();
    const int ListenPort = Listener.LocalPort();
    if (Listener.IsIPv6()) {
        Command("EPRT |2|" + Address + "|" + std::to_string(ListenPort) + "|");
    } else {
        std::string Commas = Address;
        std::replace(Commas.begin(), Commas.end(), '.', ',');
        Command("PORT " + Commas + "," + std::to_string(ListenPort / 256) + "," + std::to_string(ListenPort % 256));
    }
    return TSocket();
}

TSocket TFtpClient::StartTransfer(const std::string& Line)
{
    TSocket Listener;
    TSocket Data = OpenData(Listener);
    const TFtpReply Reply = SendCommand(Line);
    if (Reply.Code / 100 != 1)
        throw EFtpError(Reply.Text(), Reply.Code);
    if (!Passive)
        Data = Listener.Accept(Control, ReadTimeoutMs, KeepAlive);
    return Data;
}

void TFtpClient::FinishTransfer()
{
    const TFtpReply Reply = ReadReply();
    if (Reply.Code / 100 != 2)
        throw EFtpError(Reply.Text(), Reply.Code);
}

void TFtpClient::Abort()
{
    if (!Control.Valid())
        return;
    try {
        const int Timeout = ReadTimeoutMs;
        ReadTimeoutMs = std::min(ReadTimeoutMs, 2000);
        struct TRestore {
            TFtpClient& Client;
            int Timeout;
            ~TRestore() { Client.ReadTimeoutMs = Timeout; }
        } Restore{*this, Timeout};
        const TSocketWaitHook Hook = std::move(KeepAlive);
        KeepAlive = {};
        struct TRestoreHook {
            TFtpClient& Client;
            TSocketWaitHook Hook;
            ~TRestoreHook() { Client.KeepAlive = std::move(Hook); }
        } RestoreHook{*this, Hook};
        SendLine("ABOR");
        // "426 transfer aborted" may come before the reply to ABOR itself.
        for (int Replies = 0; Replies < 3; ++Replies)
            if (ReadReply().Code / 100 == 2)
                return;
    } catch (const Exception&) {
    }
    Disconnect(false);
}

std::string TFtpClient::List(const std::string& Arguments)
{
    SetBinary(false);
    std::string Text;
    {
        TSocket Data = StartTransfer(Arguments.empty() ? std::string("LIST") : "LIST " + Arguments);
        char Buffer[16384];
        for (;;) {
            const std::size_t Got = Data.Receive(Buffer, sizeof Buffer, ReadTimeoutMs, KeepAlive);
            if (Got == 0)
                break;
            Text.append(Buffer, Got);
            Pulse();
        }
    }
    FinishTransfer();
    return Text;
}

std::vector<std::string> TFtpClient::NameList()
{
    SetBinary(false);
    std::string Text;
    {
        TSocket Data = StartTransfer("NLST");
        char Buffer[16384];
        for (std::size_t Got; (Got = Data.Receive(Buffer, sizeof Buffer, ReadTimeoutMs, KeepAlive)) > 0;)
            Text.append(Buffer, Got);
    }
    FinishTransfer();
    std::vector<std::string> Names;
    size_t Start = 0;
    while (Start < Text.size()) {
        size_t End = Text.find('\n', Start);
        if (End == std::string::npos)
            End = Text.size();
        std::string Name = Text.substr(Start, End - Start);
        if (!Name.empty() && Name.back() == '\r')
            Name.pop_back();
        // Some servers give paths; the name is what follows the last separator.
        const size_t Slash = Name.find_last_of('/');
        if (Slash != std::string::npos)
            Name.erase(0, Slash + 1);
        if (!Name.empty())
            Names.push_back(Name);
        Start = End + 1;
    }
    return Names;
}

void TFtpClient::Retrieve(const std::string& Name, const std::function<void(const char*, std::size_t)>& Sink)
{
    SetBinary(true);
    TSocket Data = StartTransfer("RETR " + Name);
    try {
        std::vector<char> Buffer(TransferBuffer);
        for (;;) {
            const std::size_t Got = Data.Receive(Buffer.data(), Buffer.size(), ReadTimeoutMs, KeepAlive);
            if (Got == 0)
                break;
            Sink(Buffer.data(), Got);
            Pulse();
        }
    } catch (...) {
        Data.Close();
        Abort();
        throw;
    }
    Data.Close();
    FinishTransfer();
}

void TFtpClient::Store(const std::string& Name, const std::function<std::size_t(char*, std::size_t)>& Source)
{
    SetBinary(true);
    TSocket Data = StartTransfer("STOR " + Name);
    try {
        std::vector<char> Buffer(TransferBuffer);
        for (std::size_t Got; (Got = Source(Buffer.data(), Buffer.size())) > 0;) {
            Data.SendAll(Buffer.data(), Got, ReadTimeoutMs, KeepAlive);
            Pulse();
        }
    } catch (...) {
        Data.Close();
        Abort();
        throw;
    }
    Data.Close();
    FinishTransfer();
}

}  // namespace tavrolin
