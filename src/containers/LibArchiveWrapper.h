#pragma once
// TLibArchiveWrapper: a read-only archive that libarchive reads (tar and its gzip,
// bzip2, xz and zstd forms, 7z, ISO 9660, cpio, a Debian package with its data member
// as a folder) browsed as a folder tree. The headers are read once per opening and kept sorted;
// a compressed archive is decompressed once for the listing and once per extraction
// batch. A link member is made only when its target stays inside the destination;
// devices, FIFOs, hard links and set-uid bits are never made.

#include "containers/OnePassArchiveWrapper.h"

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace tavrolin {

class TLibArchiveWrapper : public TOnePassArchiveWrapper {
public:
    // Raises with libarchive's text when the file is no readable archive or is damaged.
    TLibArchiveWrapper(const std::string& ArchivePath, const TProgressCallback& Progress);

protected:
    int ExtractQueuedMembers(const TProgressCallback& Progress) override;
};

// Whether a link at RelativeLink (below the destination) pointing to Target stays inside
// the destination: relative, and never climbing above it.
bool LinkStaysInside(const std::string& RelativeLink, const std::string& Target);

}  // namespace tavrolin
