#pragma once
// One file that passed the search's tests, and one row of the results.

#include <cstdint>
#include <string>

namespace tavrolin {

struct TFoundFile {
    std::string Name;        // raw bytes
    uint32_t Directory = 0;  // index into the walk's folder list
    uint64_t Size = 0;
    int64_t ModifiedSeconds = 0;
    int32_t ModifiedNanoseconds = 0;
    uint32_t DosTime = 0;    // 2-second local time; 0 outside 1980..2107
    uint32_t Attributes = 0;
};

struct TResultRow {
    std::string Path;  // the folder and the name
    uint64_t Size = 0;
    int64_t ModifiedSeconds = 0;
    int32_t ModifiedNanoseconds = 0;
    uint32_t Attributes = 0;
    int Group = 0;            // 1, 2, ... in a duplicate search; 0 otherwise
    double Difference = -1;   // image difference in percent; negative when none
};

}  // namespace tavrolin
