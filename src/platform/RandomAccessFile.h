#pragma once
// TRandomAccessFile: a regular file opened read-only for reads at any offset, for the
// readers of archive directories. It never blocks on a pipe or device: only a regular
// file opens. Failures are no exceptions; the readers treat them as missing bytes.

#include "platform/FileSystem.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace tavrolin {

class TRandomAccessFile {
public:
    explicit TRandomAccessFile(const std::string& Path);
    ~TRandomAccessFile();
    TRandomAccessFile(const TRandomAccessFile&) = delete;
    TRandomAccessFile& operator=(const TRandomAccessFile&) = delete;

    bool IsOpen() const { return Handle >= 0; }
    // The opened file's type, device, inode, size and modification time.
    const TFileStatus& Status() const { return Opened; }
    // Reads up to Count bytes at Offset, retrying interrupted and partial reads; fewer come
    // back only at the end of the file or on an error.
    std::size_t ReadAt(std::uint64_t Offset, void* Buffer, std::size_t Count);

private:
    int Handle = -1;
    TFileStatus Opened;
};

}  // namespace tavrolin
