#include "search/DirectoryWalk.h"

#include "platform/Exceptions.h"
#include "platform/TextTable.h"

#include <algorithm>

namespace tavrolin {

std::string FolderWithSlash(std::string Path)
{
    while (Path.size() > 1 && Path.back() == '/')
        Path.pop_back();
    if (Path.empty() || Path.back() != '/')
        Path += '/';
    return Path;
}

bool TDirectoryWalk::FirstVisit(uint64_t Device, uint64_t Inode)
{
    return Visited.emplace(Device, Inode).second;
}

void TDirectoryWalk::Walk(const std::vector<std::string>& Roots, bool Subdirectories,
                          const std::atomic<bool>& Cancel, const TFolderSink& Sink)
{
    // Depth first with an explicit stack, so deep trees cannot exhaust the thread's stack.
    std::vector<std::string> Pending;
    std::vector<TDirectoryItem> Files;
    std::vector<TDirectoryItem> Folders;
    for (const std::string& Root : Roots) {
        uint64_t Device = 0, Inode = 0;
        const std::string RootFolder = FolderWithSlash(Root);
        if (!ReadDirectoryIdentity(RootFolder, Device, Inode)) {
            Unreadable.emplace_back(RootFolder, ProgramMessage("SDirectoryNotFound"));
            continue;
        }
        if (!FirstVisit(Device, Inode))
            continue;
        Pending.push_back(RootFolder);
        while (!Pending.empty()) {
            if (Cancel.load(std::memory_order_relaxed))
                return;
            const std::string Folder = std::move(Pending.back());
            Pending.pop_back();
            Files.clear();
            Folders.clear();
            try {
                ListDirectoryItems(Folder, true, [&](const TDirectoryItem& Item) {
                    const bool RealFolder = (Item.Attributes & faDirectory) && !(Item.Attributes & faReparsePoint);
                    (RealFolder ? Folders : Files).push_back(Item);
                });
            } catch (const Exception& Error) {
                Unreadable.emplace_back(Folder, Error.Message());
                continue;
            }
            const auto ByName = [](const TDirectoryItem& A, const TDirectoryItem& B) { return A.Name < B.Name; };
            std::sort(Files.begin(), Files.end(), ByName);
            const uint32_t Index = uint32_t(Directories.size());
            Directories.push_back(Folder);
            Sink(Index, Files);
            if (!Subdirectories)
                continue;
            std::sort(Folders.begin(), Folders.end(), ByName);
            for (auto Sub = Folders.rbegin(); Sub != Folders.rend(); ++Sub)
                if (FirstVisit(Sub->Device, Sub->Inode))
                    Pending.push_back(Folder + Sub->Name + "/");
        }
    }
}

}  // namespace tavrolin
