#include "platform/Processors.h"

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <cstring>

namespace tavrolin {

int AvailableProcessorCount()
{
    cpu_set_t Set;
    CPU_ZERO(&Set);
    if (sched_getaffinity(0, sizeof(Set), &Set) == 0) {
        const int Count = CPU_COUNT(&Set);
        if (Count > 0)
            return Count;
    }
    const long Online = sysconf(_SC_NPROCESSORS_ONLN);
    return Online > 0 ? static_cast<int>(Online) : 1;
}

void CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

void SetCurrentThreadName(const char* Name)
{
    char Short[16];
    std::strncpy(Short, Name, sizeof(Short) - 1);
    Short[sizeof(Short) - 1] = '\0';
    pthread_setname_np(pthread_self(), Short);
}

}  // namespace tavrolin
