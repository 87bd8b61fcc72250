#include "platform/FileHandle.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrolin::platform {

int FileOpen(const std::string& Utf8Path, bool ForRead, bool ForWrite, bool Create, int& Error)
{
    int Flags = O_CLOEXEC;
    if (ForRead && ForWrite)
        Flags |= O_RDWR;
    else if (ForWrite)
        Flags |= O_WRONLY;
    else
        Flags |= O_RDONLY;
    if (Create)
        Flags |= O_CREAT | O_TRUNC;
    int Handle;
    do
        Handle = ::open(Utf8Path.c_str(), Flags, 0666);
    while (Handle < 0 && errno == EINTR);
    Error = Handle < 0 ? errno : 0;
    return Handle;
}

bool FileHandleValid(int Handle, int& Error)
{
    if (::fcntl(Handle, F_GETFD) < 0) {
        Error = errno;
        return false;
    }
    Error = 0;
    return true;
}

int64_t FileRead(int Handle, void* Buffer, size_t Count, int& Error)
{
    ssize_t Got;
    do
        Got = ::read(Handle, Buffer, Count);
    while (Got < 0 && errno == EINTR);
    Error = Got < 0 ? errno : 0;
    return Got;
}

int64_t FileWrite(int Handle, const void* Buffer, size_t Count, int& Error)
{
    const char* Next = static_cast<const char*>(Buffer);
    size_t Left = Count;
    Error = 0;
    while (Left > 0) {
        ssize_t Put = ::write(Handle, Next, Left);
        if (Put < 0) {
            if (errno == EINTR)
                continue;
            Error = errno;
            return -1;
        }
        if (Put == 0) {
            Error = ENOSPC;
            return -1;
        }
        Next += Put;
        Left -= size_t(Put);
    }
    return int64_t(Count);
}

int64_t FileSeek(int Handle, int64_t Position, int& Error)
{
    off_t Result = ::lseek(Handle, off_t(Position), SEEK_SET);
    Error = Result < 0 ? errno : 0;
    return Result;
}

int64_t FileTell(int Handle, int& Error)
{
    off_t Result = ::lseek(Handle, 0, SEEK_CUR);
    Error = Result < 0 ? errno : 0;
    return Result;
}

int64_t FileSize(int Handle, int& Error)
{
    struct stat Status;
    if (::fstat(Handle, &Status) < 0) {
        Error = errno;
        return -1;
    }
    Error = 0;
    return Status.st_size;
}

int FileTruncate(int Handle, int64_t Size, int& Error)
{
    int Result = ::ftruncate(Handle, off_t(Size));
    Error = Result < 0 ? errno : 0;
    return Result;
}

int FileSync(int Handle, int& Error)
{
    int Result = ::fsync(Handle);
    // Pipes and terminals cannot be synced; that is not a failure of the data.
    if (Result < 0 && (errno == EINVAL || errno == EROFS))
        Result = 0;
    Error = Result < 0 ? errno : 0;
    return Result;
}

int FileClose(int Handle, int& Error)
{
    // Linux releases the descriptor even when close reports EINTR; never retry.
    int Result = ::close(Handle);
    Error = Result < 0 && errno != EINTR ? errno : 0;
    return Error ? -1 : 0;
}

int FileDelete(const std::string& Utf8Path, int& Error)
{
    int Result = ::unlink(Utf8Path.c_str());
    Error = Result < 0 ? errno : 0;
    return Result;
}

int FileGetModifiedTime(int Handle, int64_t& Nanoseconds, int& Error)
{
    struct stat Status;
    if (::fstat(Handle, &Status) < 0) {
        Error = errno;
        return -1;
    }
    Nanoseconds = int64_t(Status.st_mtim.tv_sec) * 1000000000 + Status.st_mtim.tv_nsec;
    Error = 0;
    return 0;
}

int FileSetModifiedTime(int Handle, int64_t Nanoseconds, int& Error)
{
    struct timespec Times[2];
    Times[0].tv_sec = 0;
    Times[0].tv_nsec = UTIME_OMIT;
    int64_t Seconds = Nanoseconds / 1000000000;
    int64_t Rest = Nanoseconds % 1000000000;
    if (Rest < 0) {
        Rest += 1000000000;
        --Seconds;
    }
    Times[1].tv_sec = time_t(Seconds);
    Times[1].tv_nsec = long(Rest);
    int Result = ::futimens(Handle, Times);
    Error = Result < 0 ? errno : 0;
    return Result;
}

}  // namespace tavrolin::platform
