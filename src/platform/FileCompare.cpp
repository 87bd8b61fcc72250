#include "platform/FileCompare.h"

#include "platform/FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

namespace tavrolin {

namespace {

constexpr size_t PageBytes = 4096;

}  // namespace

TAlignedBuffer::TAlignedBuffer(size_t Bytes) : Length(Bytes)
{
    const size_t Rounded = (Bytes + PageBytes - 1) / PageBytes * PageBytes;
    this->Bytes = static_cast<std::byte*>(std::aligned_alloc(PageBytes, Rounded ? Rounded : PageBytes));
    if (!this->Bytes)
        throw std::bad_alloc();
}

TAlignedBuffer::~TAlignedBuffer()
{
    std::free(Bytes);
}

TSequentialFile::TSequentialFile(const std::string& Path)
{
    // Pipes and devices are never opened: opening one has effects of its own (a pipe's
    // waiting writer is released). The check after opening covers a swap in between.
    struct stat Before;
    if (stat(Path.c_str(), &Before) != 0)
        RaiseSystemError(errno);
    if (!S_ISREG(Before.st_mode))
        RaiseSystemError(S_ISDIR(Before.st_mode) ? EISDIR : EINVAL);
    // O_NONBLOCK: opening a FIFO must not wait for a writer; no effect on regular files.
    Handle = open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (Handle < 0)
        RaiseSystemError(errno);
    struct stat Info;
    if (fstat(Handle, &Info) != 0) {
        const int Saved = errno;
        close(Handle);
        RaiseSystemError(Saved);
    }
    if (!S_ISREG(Info.st_mode)) {
        close(Handle);
        RaiseSystemError(S_ISDIR(Info.st_mode) ? EISDIR : EINVAL);
    }
    OpenedSize = uint64_t(Info.st_size);
    posix_fadvise(Handle, 0, 0, POSIX_FADV_SEQUENTIAL);
}

TSequentialFile::~TSequentialFile()
{
    close(Handle);
}

size_t TSequentialFile::Read(void* Buffer, size_t Count)
{
    auto* Target = static_cast<std::byte*>(Buffer);
    size_t Done = 0;
    while (Done < Count) {
        const ssize_t Got = read(Handle, Target + Done, Count - Done);
        if (Got < 0) {
            if (errno == EINTR)
                continue;
            RaiseSystemError(errno);
        }
        if (Got == 0)
            break;
        Done += size_t(Got);
        Position += uint64_t(Got);
        // A short read at the size seen when opening is the end; asking again would
        // only cost a system call (a file that grew is read on at the next call).
        if (Position >= OpenedSize && Done < Count)
            break;
    }
    return Done;
}

bool RestEqual(TSequentialFile& File1, TSequentialFile& File2, const std::atomic<bool>* Cancel)
{
    // thread_local: comparisons run on several worker threads at once.
    thread_local TAlignedBuffer Buffer1(SequentialBlockBytes), Buffer2(SequentialBlockBytes);
    // One page first: most files that differ do so early, and reading no more of them
    // than that is what makes a large duplicate search fast (bench-search.sh, "dupes").
    size_t Want = 4096;
    for (;;) {
        if (Cancel && Cancel->load(std::memory_order_relaxed))
            return false;
        const size_t Got1 = File1.Read(Buffer1.Data(), Want);
        Want = Buffer1.Size();
        if (Got1 == 0) {
            // The first file is at its end: equal only when the second is too.
            return File2.Read(Buffer2.Data(), 1) == 0;
        }
        const size_t Got2 = File2.Read(Buffer2.Data(), Got1);
        if (Got2 != Got1 || std::memcmp(Buffer1.Data(), Buffer2.Data(), Got1) != 0)
            return false;
    }
}

bool FilesEqual(const std::string& Path1, const std::string& Path2, const std::atomic<bool>* Cancel)
{
    TSequentialFile File1(Path1);
    TSequentialFile File2(Path2);
    if (File1.Size() != File2.Size())
        return false;
    return RestEqual(File1, File2, Cancel);
}

}  // namespace tavrolin
