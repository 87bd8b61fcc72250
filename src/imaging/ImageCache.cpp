#include "imaging/ImageCache.h"

#include "platform/FileSystem.h"

#include <algorithm>

namespace tavrolin {

TFileStamp ReadFileStamp(const std::string& FileName)
{
    TFileStamp Stamp;
    try {
        const TFileStatus Status = ReadFileStatus(FileName);
        if (Status.Exists()) {
            Stamp.Valid = true;
            Stamp.ModifiedNs = Status.ModifiedNs;
            Stamp.Size = Status.Size;
        }
    } catch (const Exception&) {
    }
    return Stamp;
}

bool TImageCache::Lookup(const TImageKey& Key, TCachedImage& Found)
{
    const auto Entry = std::find_if(Entries.begin(), Entries.end(), [&Key](const TEntry& E) { return E.Key == Key; });
    if (Entry == Entries.end())
        return false;
    const TFileStamp Stamp = ReadFileStamp(Key.FileName);
    if (!Stamp.Valid || !(Stamp == Entry->Stamp)) {
        Entries.erase(Entry);
        return false;
    }
    Found = Entry->Image;
    return true;
}

void TImageCache::Add(const TImageKey& Key, const TCachedImage& Image, const TFileStamp& Stamp)
{
    const auto Entry = std::find_if(Entries.begin(), Entries.end(), [&Key](const TEntry& E) { return E.Key == Key; });
    if (Entry != Entries.end()) {
        TEntry Kept = std::move(*Entry);
        Entries.erase(Entry);
        Entries.push_back(std::move(Kept));
        return;
    }
    if (Entries.size() >= Capacity)
        Entries.pop_front();
    Entries.push_back({Key, Image, Stamp});
}

}  // namespace tavrolin
