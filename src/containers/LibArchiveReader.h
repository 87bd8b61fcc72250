#pragma once
// One pass over an archive with libarchive: the entries in archive order and the data
// of the current one. Compressed tars are decompressed as they are read, once per pass.

#include "platform/Exceptions.h"

#include <cstdint>
#include <string>
#include <vector>

struct archive;
struct archive_entry;

namespace tavrolin {

enum class TArchiveEntryType : std::uint8_t { File, Directory, SymbolicLink, HardLink, Other };

struct TLibArchiveEntry {
    std::string Path;           // as stored
    TArchiveEntryType Type = TArchiveEntryType::File;
    std::uint64_t Size = 0;
    bool SizeKnown = false;
    std::int64_t ModifiedSeconds = 0;
    std::uint32_t Mode = 0;     // permission bits (07777)
    std::string LinkTarget;     // symbolic and hard links
    bool Encrypted = false;
};

// Raw: a compressed stream's decompressed bytes as one entry, whatever they hold.
enum class TArchiveFormats : std::uint8_t { Rar, Any, Raw };

class TLibArchiveReader {
public:
    // Raises Exception with libarchive's text when the file is no readable archive.
    TLibArchiveReader(const std::string& Path, TArchiveFormats Formats);
    // Reads the data of Outer's current entry as an archive of its own (the data member
    // of a Debian package); Outer must not move on while this one is read.
    TLibArchiveReader(TLibArchiveReader& Outer, const std::string& Name);
    ~TLibArchiveReader();
    TLibArchiveReader(const TLibArchiveReader&) = delete;
    TLibArchiveReader& operator=(const TLibArchiveReader&) = delete;

    // The next entry; false at the end. Raises on a damaged archive.
    bool Next(TLibArchiveEntry& Entry);
    // Data of the current entry; 0 at its end. Raises on damaged data.
    std::size_t Read(void* Buffer, std::size_t Size);
    // The name of the format libarchive found ("GNU tar format", "RAR5", ...).
    std::string FormatName() const;
    // Whether the archive is an ar archive (a Debian package is one).
    bool IsArArchive() const;

private:
    std::string ErrorText() const;

    archive* Handle = nullptr;
    std::string Path;
    TLibArchiveReader* Outer = nullptr;
    std::vector<char> Chunk;
};

}  // namespace tavrolin
