#pragma once
// Name comparisons of the file list: natural number order ("file9" before "file10")
// and the case-insensitive file-name comparison it falls back to. Names are UTF-8 or
// raw bytes; invalid sequences compare by their byte values.

#include <string_view>

namespace tavrolin {

// <0, 0 or >0. Equal only for byte-identical names: names that differ only in case are
// ordered by their bytes afterwards, so the order is total.
int CompareFileNames(std::string_view A, std::string_view B);

// Natural order: the first difference inside a run of digits compares the numbers
// when both runs end within the first 16 characters of their names; otherwise, and
// when the numbers are equal, CompareFileNames decides.
int NaturalCompare(std::string_view A, std::string_view B);

}  // namespace tavrolin
