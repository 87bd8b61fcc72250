#pragma once
// Names that come from archives and servers, made safe before they name anything on
// disk: separators unified, drive letters, leading separators, "." and ".." parts
// dropped, control characters replaced. What is left is always a relative path below
// the destination, or empty when nothing usable was left.

#include <string>
#include <string_view>

namespace tavrolin {

// "C:\\a\\..\\b/./c" -> "a/b/c"; "../../etc/passwd" -> "etc/passwd"; "/" -> "".
// A trailing separator (a folder member) is dropped; the caller knows the kind.
std::string CleanEntryPath(std::string_view Raw);

// One name from a server listing: empty when it is "." or "..", empty, or holds a
// separator or a NUL; control characters are replaced.
std::string CleanEntryName(std::string_view Raw);

}  // namespace tavrolin
