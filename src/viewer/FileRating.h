#pragma once
// Ratings kept in file names: " +N" (N 1..5) before the extension, as in
// "photo +3.jpg". Plain C++ for tests.

#include <string>

namespace tavrolin {

// The digit after the last "+" of the path when nothing but "+N" and what follows the
// digit's position in the name decides: the last "+" or "/" is a "+" followed by 1..5.
int ReadRating(const std::string& Path);
// The path with rating N (0 removes it).
std::string RatedPath(const std::string& Path, int Rating);
// Renames the file to RatedPath without ever replacing another file; returns the new
// path (the old one when the rating is unchanged). Raises the system error.
std::string SetFileRating(const std::string& Path, int Rating);

}  // namespace tavrolin
