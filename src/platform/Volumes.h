#pragma once
// The mounted volumes that stand for drives, their free space (read with a time limit,
// since a hung network mount blocks the call forever) and the kind of file system
// behind a path.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavrolin {

struct TVolumeInfo {
    std::string RootPath;    // mount point, "/" for the root file system
    std::string Label;       // volume label, empty when it has none
    std::string FileSystem;  // file system type as the kernel names it
    bool IsNetwork = false;  // network or FUSE file system
};

// Mounted volumes without pseudo file systems (proc, sysfs, cgroups, tmpfs below /run
// and /sys, snap squashfs images, ...), ordered by mount point.
std::vector<TVolumeInfo> MountedVolumes();

// Bytes available to this user on the volume holding each path; an element stays
// empty when the answer did not come within Limit (all paths share the one limit) or
// failed. A query that hangs is not repeated while it still hangs.
std::vector<std::optional<uint64_t>> AvailableBytesWithin(const std::vector<std::string>& Paths,
                                                         std::chrono::milliseconds Limit);

// True for network file systems (NFS, SMB, CIFS, 9p, AFS, Ceph, ...) and FUSE mounts,
// where change notifications do not report what other machines do.
bool IsNetworkOrFuseFileSystem(const std::string& Path);

}  // namespace tavrolin
