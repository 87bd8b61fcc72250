#pragma once
// Listing a folder the way the panels need it: names as the raw bytes the file system
// holds, the entry itself rather than the target of a link, and the full-precision
// modification time. Attribute bits follow the panel's attribute set.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrolin {

// Attribute bits of a listed entry.
enum : uint32_t {
    faReadOnly = 0x01,   // the owner may not write
    faHidden = 0x02,     // the name starts with "."
    faSystem = 0x04,     // never set by a listing here; container records may carry it
    faDirectory = 0x10,  // a directory, or a link whose target is one
    faArchive = 0x20,
    faReparsePoint = 0x400  // a symbolic link
};

struct TDirectoryItem {
    std::string Name;           // raw bytes, never re-encoded
    uint64_t Size = 0;          // a file's size; for a link, its target file's (0 for a folder or none)
    int64_t ModifiedSeconds = 0;  // st_mtim, seconds since 1970 UTC
    int32_t ModifiedNanoseconds = 0;
    uint32_t Attributes = 0;
    uint64_t Device = 0;
    uint64_t Inode = 0;         // with Device, names the entry itself (a link is not followed)
    bool BrokenLink = false;    // a symbolic link whose target does not exist
};

// Calls Sink for every entry of Path except "." and "..". Entries whose name starts
// with "." are skipped unless IncludeHidden. Raises Exception with the system's text
// when the folder cannot be opened; entries that vanish while listed are skipped.
void ListDirectoryItems(const std::string& Path, bool IncludeHidden,
                        const std::function<void(const TDirectoryItem&)>& Sink);

// Collects the listing into a vector (for a background thread that hands it over).
std::vector<TDirectoryItem> ReadDirectoryItems(const std::string& Path, bool IncludeHidden);

// Facts about one path; links are followed. False when the path does not exist.
// ReadDirectoryIdentity gives a folder's device and inode (false when Path is none).
bool ReadDirectoryIdentity(const std::string& Path, uint64_t& Device, uint64_t& Inode);
bool IsDirectoryPath(const std::string& Path);
bool IsExistingPath(const std::string& Path);

// The process's current directory, or "/" when it cannot be read.
std::string CurrentDirectory();

// Offset of local time from UTC in seconds at the given moment (daylight saving
// included). Cached by hour, so listing a folder asks the time zone rarely.
int64_t LocalTimeOffsetSeconds(int64_t UnixSeconds);

// Sum of the sizes of all files below Path (hidden ones included). Directory links are
// never followed; with StayOnDevice, mount points below Path are not entered. Poll is
// called now and then and may raise EAbort to stop.
uint64_t SumDirectoryTree(const std::string& Path, bool StayOnDevice,
                          const std::function<void()>& Poll);

// True when file permissions do not keep this process out (it runs as the superuser),
// so a folder of mode 000 still lists.
bool ProcessBypassesFilePermissions();

}  // namespace tavrolin
