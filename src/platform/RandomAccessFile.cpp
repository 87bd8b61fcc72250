#include "platform/RandomAccessFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tavrolin {

TRandomAccessFile::TRandomAccessFile(const std::string& Path)
{
    // Not blocking: a pipe put in the file's place must not stop the caller.
    int Opening;
    do
        Opening = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    while (Opening < 0 && errno == EINTR);
    if (Opening < 0)
        return;
    struct stat Info;
    if (::fstat(Opening, &Info) != 0 || !S_ISREG(Info.st_mode)) {
        ::close(Opening);
        return;
    }
    Handle = Opening;
    Opened.Type = TFileType::ftRegular;
    Opened.Device = Info.st_dev;
    Opened.Inode = Info.st_ino;
    Opened.Size = std::uint64_t(Info.st_size);
    Opened.Links = std::uint64_t(Info.st_nlink);
    Opened.Mode = Info.st_mode & 07777;
    Opened.AccessedNs = std::int64_t(Info.st_atim.tv_sec) * 1000000000 + Info.st_atim.tv_nsec;
    Opened.ModifiedNs = std::int64_t(Info.st_mtim.tv_sec) * 1000000000 + Info.st_mtim.tv_nsec;
}

TRandomAccessFile::~TRandomAccessFile()
{
    if (Handle >= 0)
        ::close(Handle);
}

std::size_t TRandomAccessFile::ReadAt(std::uint64_t Offset, void* Buffer, std::size_t Count)
{
    std::size_t Done = 0;
    while (Handle >= 0 && Done < Count) {
        const ssize_t Got = ::pread(Handle, static_cast<char*>(Buffer) + Done, Count - Done, off_t(Offset + Done));
        if (Got < 0 && errno == EINTR)
            continue;
        if (Got <= 0)
            break;
        Done += std::size_t(Got);
    }
    return Done;
}

}  // namespace tavrolin
