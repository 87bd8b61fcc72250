#pragma once
// The record behind every row of a file list, and the find record that containers and
// result lists describe a new row with.

#include "platform/DirectoryListing.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tavrolin {

enum TFileEntryKind : uint8_t { ekParent = 0, ekDirectory = 1, ekSpecialFolder = 2, ekFile = 3 };

// Row states kept beside the entry's data (bits of TFileEntry::Flags).
enum : uint8_t {
    efChecked = 0x01,   // the row's check box is set
    efResolved = 0x02,  // type text and icon are known
    efQueued = 0x04,    // waiting for the idle resolver
    efLink = 0x08,      // a symbolic link (never followed when sizes are counted)
    efBrokenLink = 0x10 // a symbolic link whose target does not exist
};

struct TFileEntry {
    std::string Name;            // the row's caption as raw bytes
    uint64_t Size = 0;           // bytes; free space for a drive row; counted size of a directory
    double Modified = 0;         // local time, days since 1899-12-30; 0 when unknown
    uint32_t FileTime = 0;       // DOS packed date-time; 0 when unknown or out of the DOS range
    uint32_t Attributes = 0;
    uint32_t SpecialFolder = 0;  // folder identifier of an ekSpecialFolder row
    uint32_t FilterKey = 0;      // 0: name does not hold the name filter; else 1 + the character after the match's first
    uint32_t Group = 0;          // duplicate group of a result row (the "ID" column); 0 otherwise
    uint16_t TypeIndex = 0;      // into the list's table of type texts, valid with efResolved
    TFileEntryKind Kind = ekFile;
    uint8_t Mark = 0;            // scratch mark of the incremental refresh and of result lists
    uint8_t Flags = 0;
    std::array<char, 7> Extension{};  // at most 6 upper-case characters and a terminating zero

    std::string_view ExtensionText() const { return Extension.data(); }
    bool IsFolderLike() const { return Kind < ekFile; }
};

// How a caller describes a new row (containers, result lists, special folders).
struct TFindRecord {
    std::string Name;
    uint32_t Attributes = 0;
    uint32_t DosTime = 0;
    int64_t Size = 0;             // -1 marks a special folder, identified by SpecialFolder
    uint32_t SpecialFolder = 0;
    double Modified = 0;          // takes the place of DosTime when not 0 (full precision)
};

// The extension rule: text after the last "." (after any "\", "/" or ":"), first six
// characters, upper case; "." for a directory; empty for ".." and special folders.
std::array<char, 7> ExtensionOf(std::string_view Name, TFileEntryKind Kind);

TFileEntry EntryFromFindRecord(const TFindRecord& Record);
TFileEntry EntryFromDirectoryItem(const TDirectoryItem& Item);
TFileEntry ParentEntry();

// Date-time conversions. Modified values are local days since 1899-12-30.
double ModifiedFromUnix(int64_t UnixSeconds, int32_t Nanoseconds);
double ModifiedFromDos(uint32_t DosTime);      // 0 when not convertible
uint32_t DosFromModified(double Modified);     // 0 outside 1980..2107
double ModifiedFromCivil(int Year, int Month, int Day, int Hour, int Minute, double Second);
struct TCivilTime {
    int Year, Month, Day, Hour, Minute, Second, Millisecond;
};
TCivilTime CivilFromModified(double Modified);

}  // namespace tavrolin
