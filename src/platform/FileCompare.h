#pragma once
// Reading whole files front to back as fast as the system allows, and the byte-wise
// comparison of two files built on it. Both tell the kernel that access is sequential
// (larger read-ahead) and read in large page-aligned blocks.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace tavrolin {

// Block size of the sequential reads. 256 KiB: two buffers stay in the L2 cache while
// the kernel's read-ahead keeps the disk busy (bench-search.sh, case "compare").
constexpr size_t SequentialBlockBytes = 256 * 1024;

// A page-aligned byte buffer of a fixed size.
class TAlignedBuffer {
public:
    explicit TAlignedBuffer(size_t Bytes);
    ~TAlignedBuffer();
    TAlignedBuffer(const TAlignedBuffer&) = delete;
    TAlignedBuffer& operator=(const TAlignedBuffer&) = delete;
    std::byte* Data() const { return Bytes; }
    size_t Size() const { return Length; }

private:
    std::byte* Bytes;
    size_t Length;
};

// A regular file opened read-only for one pass from its start. Every failure raises
// EFileSystem with the system's text; links are followed (the caller named the file).
class TSequentialFile {
public:
    explicit TSequentialFile(const std::string& Path);
    ~TSequentialFile();
    TSequentialFile(const TSequentialFile&) = delete;
    TSequentialFile& operator=(const TSequentialFile&) = delete;

    // The size when the file was opened.
    uint64_t Size() const { return OpenedSize; }
    // Reads up to Count bytes, retrying interrupted and partial reads, so fewer than
    // Count come back only at the end of the file. Only regular files open (a pipe or
    // device would block or never end): others raise EISDIR or EINVAL.
    size_t Read(void* Buffer, size_t Count);

private:
    int Handle;
    uint64_t OpenedSize;
    uint64_t Position = 0;
};

// True when both files hold the same bytes to the end of both. A file that ends
// before the other (a short read) is never equal, whatever the sizes said. Read and
// open errors raise EFileSystem. A set Cancel flag (polled between blocks) ends the
// comparison with false.
bool FilesEqual(const std::string& Path1, const std::string& Path2, const std::atomic<bool>* Cancel = nullptr);

// The same comparison on two files already opened and read up to the same position.
bool RestEqual(TSequentialFile& File1, TSequentialFile& File2, const std::atomic<bool>* Cancel = nullptr);

}  // namespace tavrolin
