#pragma once
// Names for open files: an unnamed file (O_TMPFILE) or a descriptor kept from an earlier
// copy gets a name through its entry under /proc/self/fd, whatever its path.

#include <string>

namespace tavrolin {

// Whether /proc/self/fd is there to link through.
bool OpenFileLinksWork();
// Links the open file Fd as Name in the folder FolderFd, never replacing what has the
// name; 0, or the error number.
int LinkOpenFile(int Fd, int FolderFd, const std::string& Name);

}  // namespace tavrolin
