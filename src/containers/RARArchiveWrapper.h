#pragma once
// TRARArchiveWrapper: a RAR archive (versions 4 and 5) browsed as a folder tree,
// read-only. The table of contents comes from our own header reader; the data from
// libarchive, in one pass per batch in archive order, read only as far as the last
// queued member. Every extracted member is checked against its stored CRC-32.

#include "containers/OnePassArchiveWrapper.h"
#include "containers/RarHeaders.h"

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace tavrolin {

class TRARArchiveWrapper : public TOnePassArchiveWrapper {
public:
    // Raises "UNRAR: " + the reason ("Not RAR archive", "File header broken", ...).
    TRARArchiveWrapper(const std::string& ArchivePath, const TProgressCallback& Progress);

protected:
    int ExtractQueuedMembers(const TProgressCallback& Progress) override;

private:
    std::vector<TRarMember> Members;
    std::unordered_map<std::string, std::size_t> MemberOfKey;  // key in Entries -> index in Members
};

}  // namespace tavrolin
