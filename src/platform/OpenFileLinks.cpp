#include "platform/OpenFileLinks.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace tavrolin {

bool OpenFileLinksWork()
{
    static const bool Available = ::access("/proc/self/fd", X_OK) == 0;
    return Available;
}

int LinkOpenFile(int Fd, int FolderFd, const std::string& Name)
{
    const std::string Self = "/proc/self/fd/" + std::to_string(Fd);
    return ::linkat(AT_FDCWD, Self.c_str(), FolderFd, Name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

}  // namespace tavrolin
