#include "containers/ExtractionQueue.h"

#include "platform/Exceptions.h"

namespace tavrolin {

void TExtractionQueue::Queue(const std::string& Key, TTarget Target)
{
    Targets[Key].push_back(std::move(Target));
}

int TExtractionQueue::MakeFolders(std::string& ErrorText)
{
    int Failures = 0;
    for (auto It = Targets.begin(); It != Targets.end();) {
        if (It->first.back() != '/') {
            ++It;
            continue;
        }
        for (const TTarget& Target : It->second) {
            try {
                FolderFor(Target.Root).MakeFolders(Target.Relative);
            } catch (const Exception& Error) {
                ++Failures;
                ErrorText = Error.Message();
            }
        }
        It = Targets.erase(It);
    }
    return Failures;
}

std::vector<TExtractionQueue::TTarget> TExtractionQueue::Take(const std::string& Key)
{
    const auto Queued = Targets.find(Key);
    if (Queued == Targets.end())
        return {};
    std::vector<TTarget> Wanted = std::move(Queued->second);
    Targets.erase(Queued);
    return Wanted;
}

TConfinedFolder& TExtractionQueue::FolderFor(const std::string& Root)
{
    if (!Folder || Folder->Root() != Root)
        Folder = std::make_unique<TConfinedFolder>(Root);
    return *Folder;
}

void TExtractionQueue::Clear()
{
    Targets.clear();
    Folder.reset();
}

}  // namespace tavrolin
