#pragma once
// A container row made into a local file: extracted into the program's private folder
// so that it can be opened with its program or shown in the viewer. The file replaces
// the one extracted before.

#include "containers/ArchiveWrapper.h"

#include <string>

namespace tavrolin {

// Extracts the file PathInside of Container into Folder (made when missing), after
// removing LastFile, which then names the new file. Returns its path; raises when the
// row is not there or could not be extracted (LastFile is then empty).
std::string ExtractContainerRow(TArchiveWrapper& Container, const std::string& PathInside, const std::string& Folder,
                                std::string& LastFile, const TProgressCallback& Progress = {});

}  // namespace tavrolin
