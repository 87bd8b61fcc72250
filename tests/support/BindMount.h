#pragma once
// A bind mount for the length of one test, for the cases only a mount shows (a folder
// reached a second way, another file system inside a tree). Bind mounts need the
// superuser; Mounted() is false where the test cannot make one and the test skips.

#include <filesystem>
#include <sys/mount.h>
#include <unistd.h>

namespace tavrolin::test {

class TBindMount {
public:
    TBindMount(const std::filesystem::path& Folder, const std::filesystem::path& MountPoint) : Point(MountPoint)
    {
        Active = geteuid() == 0 && mount(Folder.c_str(), MountPoint.c_str(), nullptr, MS_BIND, nullptr) == 0;
    }
    ~TBindMount()
    {
        // Detached so the temporary folder's removal never reaches into the mounted folder.
        if (Active)
            umount2(Point.c_str(), MNT_DETACH);
    }
    TBindMount(const TBindMount&) = delete;
    TBindMount& operator=(const TBindMount&) = delete;
    bool Mounted() const { return Active; }

private:
    std::filesystem::path Point;
    bool Active = false;
};

}  // namespace tavrolin::test
