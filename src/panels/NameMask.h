#pragma once
// The name mask language: turns a file name into a new one by copying and dropping
// parts of it, inserting a running number, the file's date and capitals.
//
//   >x   skip the name up to and including the next x (">" last: skip the rest)
//   >:   skip to the last "." of the name (the extension remains to be copied)
//   |    skip one character            <   remove the last output character
//   *x   copy up to the next x, then x ("*" last: copy the rest)
//   ?    copy one character
//   :d   the number with at least d digits (":" last: unpadded)
//   :"f" the file's date and time in format f ("E" first: the picture's own date)
//   "    capitalise every word of the result
//   other characters are copied literally.

#include "platform/Exceptions.h"

#include <cstdint>
#include <functional>
#include <string>

namespace tavrolin {

// The picture's own recording date as a DOS date-time, 0 when it has none. Filled in by
// the program once the image readers are there; without it the file's time is used.
using TPictureDateReader = std::function<std::uint32_t(const std::string& FilePath)>;
void SetPictureDateReader(TPictureDateReader Reader);

// New name for Name (no folder part). SourceDirectory ends with "/" or is empty;
// DosTime is the file's packed DOS date-time (local time). Raises "Invalid file name
// mask" for a malformed mask and a conversion error for a non-digit after ":".
std::string ApplyNameMask(const std::string& Name, const std::string& Mask, int Counter,
                          const std::string& SourceDirectory, std::uint32_t DosTime);

// Date and time fields of a DOS date-time, and the reverse.
struct TDateTimeFields {
    int Year = 1980, Month = 1, Day = 1, Hour = 0, Minute = 0, Second = 0, Millisecond = 0;
};
TDateTimeFields DosTimeToFields(std::uint32_t DosTime);
std::uint32_t FieldsToDosTime(const TDateTimeFields& Fields);
// DOS date-time of a moment given as seconds since 1970 in local time.
std::uint32_t LocalSecondsToDosTime(std::int64_t LocalSeconds);
// Moves the date by Hours, carrying into days, months and years.
TDateTimeFields AddHours(const TDateTimeFields& Fields, std::int64_t Hours);

// Formats a date with the letters of the mask's timestamp element: y year (yy, yyyy),
// m month (m, mm, mmm, mmmm; minutes right after an hour), d day (d, dd, ddd, dddd,
// ddddd short date, dddddd long date), h hour, n minute, s second, z millisecond,
// am/pm, a/p and ampm for a 12-hour clock, t and tt short and long time, c date and
// time, '...' literal text; any other character is copied.
std::string FormatMaskDate(const std::string& Format, const TDateTimeFields& Fields);

}  // namespace tavrolin
