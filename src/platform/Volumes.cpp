#include "platform/Volumes.h"

#include <QStorageInfo>

#include <sys/statfs.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace tavrolin {

namespace {

bool IsPseudoFileSystem(const QByteArray& Type, const QString& Root, const QByteArray& Device)
{
    static const char* const Pseudo[] = {
        "proc", "sysfs", "devtmpfs", "devpts", "cgroup", "cgroup2", "securityfs", "pstore",
        "debugfs", "tracefs", "configfs", "fusectl", "mqueue", "hugetlbfs", "bpf", "autofs",
        "binfmt_misc", "efivarfs", "rpc_pipefs", "nsfs", "overlay", "squashfs", "ramfs"};
    for (const char* Name : Pseudo)
        if (Type == Name)
            return true;
    if (Type == "tmpfs")
        return Root.startsWith("/run") || Root.startsWith("/sys") || Root.startsWith("/dev");
    return Root.startsWith("/proc") || Root.startsWith("/sys") || Device == "none";
}

bool IsNetworkType(const QByteArray& Type)
{
    return Type.startsWith("nfs") || Type == "cifs" || Type == "smb3" || Type == "smbfs" ||
           Type.startsWith("fuse") || Type == "9p" || Type == "afs" || Type == "ceph" ||
           Type == "sshfs" || Type == "davfs" || Type == "glusterfs";
}

// One free-space query; the thread that runs it may outlive the caller when the
// volume hangs, so it only touches this shared record.
struct TSpaceQuery {
    std::mutex Lock;
    std::condition_variable Done;
    bool Finished = false;
    std::optional<uint64_t> Bytes;
};

std::mutex HungLock;
std::set<std::string> HungPaths;  // guarded by HungLock

}  // namespace

std::vector<TVolumeInfo> MountedVolumes()
{
    std::vector<TVolumeInfo> Volumes;
    for (const QStorageInfo& Storage : QStorageInfo::mountedVolumes()) {
        const QString Root = Storage.rootPath();
        const QByteArray Type = Storage.fileSystemType();
        if (IsPseudoFileSystem(Type, Root, Storage.device()))
            continue;
        TVolumeInfo Volume;
        Volume.RootPath = Root.toStdString();
        Volume.Label = Storage.name().toStdString();
        Volume.FileSystem = Type.toStdString();
        Volume.IsNetwork = IsNetworkType(Type);
        Volumes.push_back(std::move(Volume));
    }
    std::sort(Volumes.begin(), Volumes.end(),
              [](const TVolumeInfo& A, const TVolumeInfo& B) { return A.RootPath < B.RootPath; });
    Volumes.erase(std::unique(Volumes.begin(), Volumes.end(),
                              [](const TVolumeInfo& A, const TVolumeInfo& B) { return A.RootPath == B.RootPath; }),
                  Volumes.end());
    return Volumes;
}

std::vector<std::optional<uint64_t>> AvailableBytesWithin(const std::vector<std::string>& Paths,
                                                         std::chrono::milliseconds Limit)
{
    std::vector<std::shared_ptr<TSpaceQuery>> Queries;
    for (const std::string& Path : Paths) {
        auto Query = std::make_shared<TSpaceQuery>();
        Queries.push_back(Query);
        {
            std::lock_guard Guard(HungLock);
            if (HungPaths.count(Path)) {
                Query->Finished = true;
                continue;
            }
            HungPaths.insert(Path);
        }
        std::thread([Query, Path] {
            struct statvfs Info;
            std::optional<uint64_t> Bytes;
            if (statvfs(Path.c_str(), &Info) == 0)
                Bytes = uint64_t(Info.f_bavail) * uint64_t(Info.f_frsize);
            {
                std::lock_guard Guard(HungLock);
                HungPaths.erase(Path);
            }
            std::lock_guard Guard(Query->Lock);
            Query->Bytes = Bytes;
            Query->Finished = true;
            Query->Done.notify_all();
        }).detach();
    }
    const auto Deadline = std::chrono::steady_clock::now() + Limit;
    std::vector<std::optional<uint64_t>> Results;
    for (const auto& Query : Queries) {
        std::unique_lock Guard(Query->Lock);
        Query->Done.wait_until(Guard, Deadline, [&] { return Query->Finished; });
        Results.push_back(Query->Finished ? Query->Bytes : std::nullopt);
    }
    return Results;
}

bool IsNetworkOrFuseFileSystem(const std::string& Path)
{
    struct statfs Info;
    if (statfs(Path.c_str(), &Info) != 0)
        return false;
    switch (static_cast<unsigned long>(Info.f_type)) {
    case 0x6969:       // NFS
    case 0x517B:       // SMB
    case 0xFF534D42:   // CIFS
    case 0xFE534D42:   // SMB2
    case 0x65735546:   // FUSE
    case 0x01021997:   // 9p
    case 0x5346414F:   // AFS
    case 0x00C36400:   // Ceph
    case 0x73757245:   // Coda
    case 0x564C:       // NCP
        return true;
    default:
        return false;
    }
}

}  // namespace tavrolin
