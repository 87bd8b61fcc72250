#pragma once
// TZipDirectory: our own reader of a ZIP file's central directory, for listing only (the
// library that extracts, adds and deletes takes a long time to open a large archive).
// It reads the end-of-central-directory record (and the ZIP64 locator and record when
// the locator precedes it), then every central header with its extra fields: ZIP64
// sizes and the Unicode path field. It gives the names exactly as the library reports
// them: UTF-8 when flagged or when the bytes form UTF-8, otherwise code page 437
// converted to UTF-8.
//
// It reads only what it is sure of. Anything else, a damaged file as well as an unusual
// but valid one (several disks, more than one end record in the last 64 KB, trailing
// bytes in the extra fields, encrypted headers), makes Read return false, and the caller
// asks the library, which lists the archive or reports its error. Every offset and
// length is checked against the file size and the bytes read before it is used.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrolin {

// Reads up to Count bytes at Offset; returns how many were there.
using TZipSource = std::function<std::size_t(std::uint64_t Offset, void* Buffer, std::size_t Count)>;

struct TZipMember {
    std::string_view Name;          // UTF-8, valid while its TZipDirectory lives; no NUL
    std::uint64_t Size = 0;         // uncompressed
    std::uint16_t DosTime = 0;      // as stored: hour, minute, second / 2
    std::uint16_t DosDate = 0;      // as stored: year - 1980, month, day
    std::uint8_t System = 0;        // the host system of "version made by" (3 is Unix)
    std::uint32_t External = 0;     // external attributes (Unix mode in the high half)
};

class TZipDirectory {
public:
    // Reads the directory of a file of FileSize bytes; false when not sure (see above),
    // with Members() then empty.
    bool Read(std::uint64_t FileSize, const TZipSource& Source);
    const std::vector<TZipMember>& Members() const { return List; }

private:
    struct TEnd {
        std::uint64_t Count = 0;
        std::uint64_t Size = 0;      // of the central directory
        std::uint64_t Offset = 0;    // of the central directory
    };
    bool ReadEnd(std::uint64_t FileSize, const TZipSource& Source, TEnd& End);
    bool ReadMembers(const TEnd& End);
    bool ReadMember(std::size_t& Position);
    std::string_view NameOf(std::string_view Raw, bool Utf8Flag, std::string_view Extras);

    std::vector<unsigned char> Tail;     // the last bytes of the file, where the end records are
    std::vector<unsigned char> Central;  // the whole central directory
    std::deque<std::string> Converted;   // names that differ from their stored bytes
    std::vector<TZipMember> List;
};

// True when the bytes form UTF-8 by the library's test (lead and continuation bytes only;
// tab, CR and LF count as plain text, other control bytes do not).
bool LooksLikeZipUtf8(std::string_view Bytes);
// Code page 437 to UTF-8, every byte converted (also those below 0x20 and 0x7f).
std::string ZipCp437ToUtf8(std::string_view Bytes);

}  // namespace tavrolin
