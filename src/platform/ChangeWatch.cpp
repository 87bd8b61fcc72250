#include "platform/ChangeWatch.h"

#include "platform/Exceptions.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace tavrolin {

TChangeWatch::TChangeWatch(const std::string& Path)
{
    InotifyFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (InotifyFd < 0)
        throw Exception(SystemErrorText(errno));
    constexpr uint32_t Mask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY |
                              IN_ATTRIB | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF;
    if (inotify_add_watch(InotifyFd, Path.c_str(), Mask | IN_ONLYDIR) < 0) {
        int Saved = errno;
        close(InotifyFd);
        throw Exception(SystemErrorText(Saved));
    }
    StopFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (StopFd < 0) {
        int Saved = errno;
        close(InotifyFd);
        throw Exception(SystemErrorText(Saved));
    }
}

TChangeWatch::~TChangeWatch()
{
    close(InotifyFd);
    close(StopFd);
}

int TChangeWatch::WaitFor(int TimeoutMilliseconds)
{
    pollfd Fds[2] = {{StopFd, POLLIN, 0}, {InotifyFd, POLLIN, 0}};
    for (;;) {
        int Count = poll(Fds, 2, TimeoutMilliseconds);
        if (Count < 0 && errno == EINTR)
            continue;
        if (Count < 0 || (Fds[0].revents & POLLIN))
            return -1;
        if (Count == 0)
            return 0;
        return 1;
    }
}

bool TChangeWatch::WaitForChange()
{
    return WaitFor(-1) > 0;
}

bool TChangeWatch::SleepUnlessStopped(int Milliseconds)
{
    pollfd Fd = {StopFd, POLLIN, 0};
    for (;;) {
        int Count = poll(&Fd, 1, Milliseconds);
        if (Count < 0 && errno == EINTR)
            continue;
        return Count == 0;
    }
}

void TChangeWatch::DiscardChanges()
{
    alignas(inotify_event) char Buffer[16384];
    while (read(InotifyFd, Buffer, sizeof Buffer) > 0) {
    }
}

void TChangeWatch::Stop()
{
    uint64_t One = 1;
    // The counter only has to become non-zero; a full counter is just as good.
    [[maybe_unused]] ssize_t Written = write(StopFd, &One, sizeof One);
}

void NameCurrentThread(const char* Name)
{
    pthread_setname_np(pthread_self(), Name);
}

}  // namespace tavrolin
