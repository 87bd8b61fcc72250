#include "platform/CrashReport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TAVROLIN_CRASH_HANDLER 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVROLIN_CRASH_HANDLER 0
#endif
#endif
#ifndef TAVROLIN_CRASH_HANDLER
#define TAVROLIN_CRASH_HANDLER 1
#endif

namespace tavrolin {

namespace {

constexpr int CrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
char ReportPath[4096];
bool Installed = false;
std::vector<char> AlternateStack;

void WriteText(int File, const char* Text)
{
    ssize_t Ignored = write(File, Text, strlen(Text));
    (void)Ignored;
}

void WriteHex(int File, std::uintptr_t Value)
{
    char Text[2 + 2 * sizeof(Value) + 1];
    Text[0] = '0';
    Text[1] = 'x';
    for (size_t Index = 0; Index < 2 * sizeof(Value); ++Index)
        Text[2 + Index] = "0123456789abcdef"[(Value >> (4 * (2 * sizeof(Value) - 1 - Index))) & 15];
    Text[sizeof(Text) - 1] = 0;
    WriteText(File, Text);
}

const char* SignalName(int Signal)
{
    switch (Signal) {
    case SIGSEGV: return "SIGSEGV (invalid memory access)";
    case SIGBUS: return "SIGBUS (bus error)";
    case SIGFPE: return "SIGFPE (arithmetic error)";
    case SIGILL: return "SIGILL (illegal instruction)";
    case SIGABRT: return "SIGABRT (aborted)";
    default: return "signal";
    }
}

std::uintptr_t CodeAddress(void* Context)
{
#if defined(__x86_64__)
    return std::uintptr_t(static_cast<ucontext_t*>(Context)->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return std::uintptr_t(static_cast<ucontext_t*>(Context)->uc_mcontext.pc);
#else
    (void)Context;
    return 0;
#endif
}

// Not installed in sanitizer builds, whose own handlers take these signals.
[[maybe_unused]] void CrashHandler(int Signal, siginfo_t* Info, void* Context)
{
    const int File = open(ReportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (File >= 0) {
        WriteText(File, "Signal: ");
        WriteText(File, SignalName(Signal));
        WriteText(File, "\nCode address: ");
        WriteHex(File, CodeAddress(Context));
        WriteText(File, "\nAccessed address: ");
        WriteHex(File, std::uintptr_t(Info ? Info->si_addr : nullptr));
#if defined(__x86_64__)
        // Bit 1 of the page-fault error code: the access was a write.
        const bool Write = Signal == SIGSEGV && (static_cast<ucontext_t*>(Context)->uc_mcontext.gregs[REG_ERR] & 2);
        WriteText(File, Write ? "\nAccess: Write" : "\nAccess: Read");
#endif
        WriteText(File, "\nStack trace:\n");
        void* Frames[64];
        const int Count = backtrace(Frames, 64);
        backtrace_symbols_fd(Frames, Count, File);
        close(File);
    }
    // SA_RESETHAND put the default action back: the signal ends the program as usual.
    raise(Signal);
}

QString Run(const QString& Program, const QStringList& Arguments)
{
    QProcess Process;
    Process.start(Program, Arguments, QIODevice::ReadOnly);
    if (!Process.waitForFinished(5000) || Process.exitCode() != 0)
        return QString();
    return QString::fromLocal8Bit(Process.readAllStandardOutput());
}

}  // namespace

void InstallCrashHandler(const std::string& ReportFile)
{
#if TAVROLIN_CRASH_HANDLER
    QDir().mkpath(QFileInfo(QString::fromLocal8Bit(ReportFile.c_str())).absolutePath());
    std::strncpy(ReportPath, ReportFile.c_str(), sizeof(ReportPath) - 1);
    if (Installed)
        return;
    // backtrace loads its unwinder on first use; that must not happen inside the handler.
    void* Warm[2];
    backtrace(Warm, 2);
    AlternateStack.resize(std::max<size_t>(SIGSTKSZ, 64 * 1024));
    stack_t Stack{};
    Stack.ss_sp = AlternateStack.data();
    Stack.ss_size = AlternateStack.size();
    sigaltstack(&Stack, nullptr);
    struct sigaction Action {};
    Action.sa_sigaction = CrashHandler;
    Action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&Action.sa_mask);
    for (const int Signal : CrashSignals)
        sigaction(Signal, &Action, nullptr);
    Installed = true;
#else
    (void)ReportFile;
#endif
}

void RemoveCrashHandler()
{
    if (!Installed)
        return;
    for (const int Signal : CrashSignals)
        signal(Signal, SIG_DFL);
    Installed = false;
}

std::string DefaultCrashReportFile()
{
    const char* State = std::getenv("XDG_STATE_HOME");
    std::string Folder = State && *State == '/' ? State : std::string(std::getenv("HOME") ? std::getenv("HOME") : "/tmp") + "/.local/state";
    return Folder + "/tavrolin/crash-report.txt";
}

std::string SymboliseTraceLine(const std::string& Line)
{
    static const QRegularExpression Pattern(QStringLiteral(R"(^(.+)\(([^)+]*)\+(0x[0-9a-fA-F]+)\)\s*\[(0x[0-9a-fA-F]+)\]\s*$)"));
    const QRegularExpressionMatch Match = Pattern.match(QString::fromLocal8Bit(Line.c_str()));
    if (!Match.hasMatch() || !Match.captured(2).isEmpty())
        return Line;  // named frames of shared libraries say enough as they are
    const QString Module = Match.captured(1);
    const QStringList Output =
        Run(QStringLiteral("addr2line"), {QStringLiteral("-e"), Module, QStringLiteral("-f"), QStringLiteral("-C"),
                                          QStringLiteral("-p"), Match.captured(3)})
            .split(u'\n', Qt::SkipEmptyParts);
    if (Output.isEmpty() || Output.front().startsWith(u"??"))
        return Line;
    return Output.front().toStdString() + " (" + Module.section(u'/', -1).toStdString() + ")";
}

std::string ReadCrashReport(const std::string& ReportFile)
{
    QFile File(QString::fromLocal8Bit(ReportFile.c_str()));
    if (!File.open(QIODevice::ReadOnly))
        return std::string();
    const QByteArray Text = File.read(1 << 20);
    std::string Result;
    bool InTrace = false;
    for (const QByteArray& Line : Text.split('\n')) {
        if (Line.isEmpty())
            continue;
        const std::string Each = Line.toStdString();
        Result += InTrace ? SymboliseTraceLine(Each) : Each;
        Result += '\n';
        InTrace = InTrace || Line == "Stack trace:";
    }
    return Result;
}

}  // namespace tavrolin
